// Replacing a file so that a failed run never leaves half a map behind: the
// bytes go to a temporary file beside the target, which is renamed over it only
// once everything was written and closed. Targets that cannot be replaced that
// way (links, pipes, devices, or a folder with no room for a temporary file)
// are written in place.
#pragma once

#include <cstddef>
#include <string>

struct OutputFile {
  int fd = -1;
  std::string target;
  std::string temporary;          // empty while writing in place
  bool created_in_place = false;  // the target did not exist before, so a failure removes it
};

// Each returns 0 or the errno value of the step that failed. After a failure
// of open_output_file nothing was created; after a failure of the others the
// file is already abandoned.
int open_output_file(OutputFile* file, const char* path);
int write_output_file(OutputFile* file, const void* data, size_t size);
int finish_output_file(OutputFile* file);

// Closes and removes whatever this run created; a target written in place that
// existed before stays as far as it got.
void abandon_output_file(OutputFile* file);
