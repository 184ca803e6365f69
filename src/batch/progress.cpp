/*
 * Counts finished pieces of work and shows the count on standard error, as a bar rewritten on one
 * terminal line or as separate lines. advance() counts, and calls draw() only when enough time has
 * passed since the last drawing; draw() puts together status_text(), the note and, at the end, the
 * time taken. bar_shown_ remembers that an unfinished bar stands on the terminal's line, so that
 * message() and finish() erase it first. Nothing here takes a lock, so threads sharing an object
 * must take turns.
 */
#include "batch/progress.h"

#include <unistd.h>

#include <cstdio>

namespace zorv {

namespace {

constexpr int BAR_WIDTH = 24;
// A bar may move often; plain lines go to logs, where fewer are better.
constexpr double BAR_INTERVAL = 0.1;
constexpr double LINE_INTERVAL = 2.0;

// Rounds to the nearest second before splitting: 59.6 gives "1:00", 3725 gives "1:02:05".
std::string duration_text(double seconds) {
  const long long whole = static_cast<long long>(seconds + 0.5);
  char text[32];
  if (whole >= 3600)
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
  else
    std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
  return text;
}

}  // namespace

// The unit's pointer is kept, not its text, so the string must outlive this object.
Progress::Progress(std::string command, const char* unit, std::uint64_t total, Style style)
    : command_(std::move(command)), unit_(unit), total_(total), style_(style),
      start_(std::chrono::steady_clock::now()), last_drawn_(start_) {}

Progress::Style Progress::style_for_standard_error(bool quiet) {
  if (quiet) return Style::NONE;
  return isatty(STDERR_FILENO) ? Style::BAR : Style::LINES;
}

double Progress::seconds() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

std::string Progress::status_text(std::uint64_t done, std::uint64_t total, double seconds, const char* unit,
                                  bool ended) {
  std::string text;
  char numbers[160];
  std::snprintf(numbers, sizeof numbers, "%llu/%llu %s", static_cast<unsigned long long>(done),
                static_cast<unsigned long long>(total), unit);
  text += numbers;
  // Without a finished piece or elapsed time there is no rate to divide by. For 10 of 40 in 5
  // seconds the rate is 2.0, and the 30 left take "0:15".
  if (done > 0 && seconds > 0) {
    const double rate = done / seconds;
    std::snprintf(numbers, sizeof numbers, "  %.1f %s/s", rate, unit);
    text += numbers;
    if (done < total && !ended) text.append("  ").append(duration_text((total - done) / rate)).append(" left");
  }
  return text;
}

void Progress::advance() {
  ++done_;
  if (done_ == total_) return;  // the last state is finish()'s to show, or not
  const auto now = std::chrono::steady_clock::now();
  const double since = std::chrono::duration<double>(now - last_drawn_).count();
  if (since >= (style_ == Style::BAR ? BAR_INTERVAL : LINE_INTERVAL)) draw(false);
}

void Progress::draw(bool last) {
  last_drawn_ = std::chrono::steady_clock::now();
  if (style_ == Style::NONE) return;
  std::string text = status_text(done_, total_, seconds(), unit_, last);
  if (!note_.empty()) text.append("  ").append(note_);
  if (last) text.append("  in ").append(duration_text(seconds()));
  if (style_ == Style::BAR) {
    // Multiplied before dividing, as whole numbers: 12 of 64 fills 24 * 12 / 64 = 4 places. An
    // empty total shows a full bar.
    const int filled = total_ ? static_cast<int>(BAR_WIDTH * done_ / total_) : BAR_WIDTH;
    std::string bar(1, '[');
    bar.append(static_cast<size_t>(filled), '#').append(static_cast<size_t>(BAR_WIDTH - filled), '.').append("] ");
    text = bar + text;
    // \033[K clears what a longer earlier line left on the right.
    std::fprintf(stderr, "\r%s\033[K%s", text.c_str(), last ? "\n" : "");
    bar_shown_ = !last;
  } else {
    std::fprintf(stderr, "zorvtool %s: %s\n", command_.c_str(), text.c_str());
  }
  std::fflush(stderr);
}

void Progress::message(const std::string& line) {
  if (bar_shown_) std::fputs("\r\033[K", stderr);
  std::fprintf(stderr, "%s\n", line.c_str());
  bar_shown_ = false;
  // The message took the bar's line, so the bar is drawn again below it at once.
  if (style_ == Style::BAR) draw(false);
}

void Progress::finish(bool show_last) {
  if (show_last) return draw(true);
  if (bar_shown_) std::fputs("\r\033[K", stderr);
  bar_shown_ = false;
}

}  // namespace zorv
