#include "batch/batch.h"
#include "tool/tool.h"
#include "zorv/seeds.hpp"

const char* const BATCH_EXIT_STATUSES =
    "Exit status: 0 on success, 1 if any seed or file failed (the others are\n"
    "still done), 2 on a usage error, 130 when stopped by Ctrl-C (the maps and\n"
    "rows already done are whole; no temporary file is left).\n";

bool is_seed_word(const OptionReader& options) {
  return !options.is_option() || zorv::looks_like_negative_seed_list(options.word());
}

bool parse_count(const std::string& text, int low, int high, int& value) {
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  const int parsed = std::stoi(text);
  if (parsed < low || parsed > high) return false;
  value = parsed;
  return true;
}

bool parse_job_count(const std::string& text, int& jobs) { return parse_count(text, 1, 1024, jobs); }

int interrupted_exit_status() { return 130; }
