// A batch's progress on standard error: a bar redrawn in place on a
// terminal, an occasional plain line otherwise, nothing when quiet.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace zorv {

class Progress {
 public:
  enum class Style { BAR, LINES, NONE };
  Progress(std::string command, const char* unit, std::uint64_t total, Style style);

  // Standard error's kind: a bar on a terminal, lines otherwise.
  static Style style_for_standard_error(bool quiet);

  // One more seed finished; redraws if it is time to.
  void advance();
  // Text shown after the counts ("3 matches").
  void set_note(std::string note) { note_ = std::move(note); }
  // A message that must not be mixed into the bar.
  void message(const std::string& line);
  // The last state (unless show_last is false), and the bar's line ended.
  void finish(bool show_last = true);

  // "12/64 maps  8.3 maps/s  0:05 left" for a given state (without the time
  // left for a run that has ended); the bar puts "[######..................] " before it.
  static std::string status_text(std::uint64_t done, std::uint64_t total, double seconds, const char* unit,
                                 bool ended = false);

 private:
  void draw(bool last);
  double seconds() const;

  std::string command_;
  const char* unit_;
  std::uint64_t total_;
  std::uint64_t done_ = 0;
  Style style_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point last_drawn_;
  bool bar_shown_ = false;
  std::string note_;
};

}  // namespace zorv
