// Where a command's one output goes (a file, or standard output for "-") and
// which names fit which format.
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cctype>

#include "export/export.h"
#include "picture/picture.h"
#include "text/printable_name.h"
#include "tool/tool.h"

namespace zorv {

namespace {

// The extensions of the files zorvtool writes that are not maps.
constexpr std::array<const char*, 6> OTHER_FORMATS_EXTENSIONS = {"png", "jpg", "jpeg", "vox", "glb", "txt"};

}  // namespace

// The result is in lower case and has no dot. A dot before the last slash belongs to a directory:
// "maps.d/zorv" has no extension, "maps.d/zorv.PNG" gives "png".
std::string extension_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string extension = path.substr(dot + 1);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

// Only binary output to a terminal is refused; text may go there, and a named file is not looked
// at.
std::string standard_output_problem(const std::string& path, bool binary) {
  if (path == STANDARD_STREAM && binary && isatty(STDOUT_FILENO))
    return "standard output is a terminal: redirect it to a file or a pipe";
  return "";
}

// Standard output has no name to judge, so only the terminal check applies to it. For a file, an
// explicit format lets any name through.
std::string picture_name_problem(const std::string& path, bool format_given) {
  if (path == STANDARD_STREAM) return standard_output_problem(path, true);
  if (!format_given && extension_of(path) != "png")
    return path + ": the picture is a PNG: name it *.png, or give --format png to keep this name";
  return "";
}

// Refuses only the listed extensions, so "zorv.vxl", "zorv" and "zorv.bak" all pass.
std::string map_name_problem(const std::string& path) {
  const std::string extension = extension_of(path);
  for (const char* other : OTHER_FORMATS_EXTENSIONS)
    if (extension == other)
      return path + ": a map is a VXL file, not ." + extension + ": name it *.vxl (or any name without ." +
             extension + ")";
  return "";
}

// Compares device and inode rather than names, so "./a.vox" and "a.vox", a link, or a file
// redirected to standard input are all recognised as the same file.
std::string output_replaces_input_problem(const std::string& path, const std::vector<std::string>& inputs) {
  struct stat output {};
  // An output that does not exist yet, or is not a regular file, such as /dev/null, has no
  // contents to lose.
  if (path == STANDARD_STREAM || ::stat(path.c_str(), &output) != 0 || !S_ISREG(output.st_mode)) return "";
  for (const std::string& input : inputs) {
    struct stat read {};
    const bool standard_input = input == STANDARD_STREAM;
    // An input that cannot be examined is passed over here, including the empty name of an option
    // not given; a real one fails later, when it is read.
    if ((standard_input ? ::fstat(STDIN_FILENO, &read) : ::stat(input.c_str(), &read)) != 0) continue;
    if (read.st_dev == output.st_dev && read.st_ino == output.st_ino)
      return printable_name(path) + ": the output would replace " +
             (standard_input ? std::string("standard input") : printable_name(input)) +
             ", which is being read: give the output another name";
  }
  return "";
}

// Either way a failure has been reported by the time this returns false, so callers only choose an
// exit status and must not report it again.
bool write_output(const std::string& path, const std::vector<uint8_t>& bytes) {
  if (path == STANDARD_STREAM) return write_standard_output(bytes);
  if (const std::error_code error = write_file_bytes(path, bytes)) {
    report_file_error(path, "cannot write: " + error.message());
    return false;
  }
  return true;
}

// The comparison is exact, so "PNG" in capitals is refused.
CLI::Validator png_format_only() {
  return CLI::Validator(
      [](const std::string& format) { return format == "png" ? "" : "must be png, not '" + format + "'"; }, "");
}

// For standard output the PNG is encoded whole in memory first; a named file is left to write_png.
// As in write_output, a false result has already been reported.
bool write_picture_output(const Picture& picture, const std::string& path) {
  if (path == STANDARD_STREAM) return write_standard_output(encode_png(picture));
  if (const std::error_code error = write_png(picture, path)) {
    report_file_error(path, "cannot write: " + error.message());
    return false;
  }
  return true;
}

}  // namespace zorv
