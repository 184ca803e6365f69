/*
 * Starts a program directly from a list of words, waits for it to end and hands back its status
 * and both output streams. The streams pass through two fixed file names in the scratch folder, so
 * runs that overlap in time need separate folders. A PATH search on the side lets a test find out
 * beforehand whether a program is there.
 */
#include "run_program.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/test_support.h"


extern char** environ;

namespace {

}  // namespace

std::string find_in_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    const std::string candidate = folder + "/" + name;
    // Empty PATH entries are passed over, so the current folder is not searched through them.
    if (!folder.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

ProgramRun run_program(const std::vector<std::string>& argv_words, const std::string& scratch_dir) {
  // The spawn call wants writable char pointers, so they point into this copy, which must not
  // change or go away before the call.
  std::vector<std::string> words = argv_words;
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const std::string out_path = scratch_dir + "/run.stdout", err_path = scratch_dir + "/run.stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  ProgramRun result;
  // When the spawn fails, status keeps its initial -1, which no finished child can give.
  if (posix_spawnp(&pid, words[0].c_str(), &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    // The files are complete only once the child has ended, so the wait must come before the
    // reads.
    waitpid(pid, &status, 0);
    // A child killed by signal 9 reports 137, as a shell would.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  result.out = read_text(out_path);
  result.err = read_text(err_path);
  unlink(out_path.c_str());
  unlink(err_path.c_str());
  return result;
}
