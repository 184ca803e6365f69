// End-to-end runs of the zorvtool executable: option forms, exit statuses,
// messages, standard input and output.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "fixture.h"
#include "support/test_support.h"

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that the tool runs
// in the test's own environment.
extern char** environ;

namespace zorv {
namespace {

// The status stays -1 when the tool could not be started, which no test expects. The field out
// stays empty when standard output went to a named file or a descriptor.
struct ToolRun {
  int status = -1;
  std::string out, err;
};

// Puts a space before each word, the first included. The result is used only in failure messages,
// so the words are not quoted.
std::string joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += " " + word;
  return text;
}

// Where a run's standard streams come from and go to.
struct Streams {
  // A tool that reads standard input unasked meets the end of the file at once instead of waiting
  // on the terminal of the test run.
  std::string in = "/dev/null";
  std::string out;    // empty: a file the run's result reads back
  // A value of 0 or more wins over the path above, and the run then reads nothing back.
  int out_fd = -1;    // instead of `out`: an open descriptor, such as a pipe
};

// Leaving the second argument empty keeps the usual capture of standard output, so a test can feed
// a file in and still look at the text that comes out.
Streams reading(const std::string& in, const std::string& out = "") {
  Streams streams;
  streams.in = in;
  streams.out = out;
  return streams;
}

Streams writing_to(const std::string& out) { return reading("/dev/null", out); }

Streams writing_to_descriptor(int fd) {
  Streams streams;
  streams.out_fd = fd;
  return streams;
}

// The directory and the fixture bytes are made once and shared by the tests of the suite. Files
// one test leaves behind are visible to the next, so a test that damages or risks a map works on
// its own copy and leaves fixture.vxl as it is. Each run also reuses the names stdout and stderr
// in that directory, so runs must follow one another and not overlap.
class Zorvtool : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    // Keeps the bytes in memory as well as on disk, so tests can write altered copies or check
    // that a file is unchanged.
    fixture_ = new std::vector<uint8_t>(write_fixture_file(dir_->file("fixture.vxl")));
  }
  static void TearDownTestSuite() {
    delete fixture_;
    delete dir_;
  }

  static std::string path(const std::string& name) { return dir_->file(name); }

  // Runs zorvtool with the words, without a shell, capturing both streams.
  static ToolRun run(const std::vector<std::string>& words, const Streams& streams = {}) {
    // posix_spawn takes pointers to writable characters, so the words are copied here. The first
    // entry is the program's own path, as argv[0] is by convention.
    std::vector<std::string> argv_words{ZORVTOOL_PATH};
    argv_words.insert(argv_words.end(), words.begin(), words.end());
    std::vector<char*> argv;
    // The pointers are taken only once argv_words is complete: a later insertion could move the
    // strings and leave the pointers dangling.
    for (std::string& word : argv_words) argv.push_back(word.data());
    // The argument list ends at this null pointer; without it the call would read past the vector.
    argv.push_back(nullptr);
    const std::string out = streams.out.empty() ? path("stdout") : streams.out;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // These actions are carried out in the child, so the streams of the test process itself are
    // not touched.
    posix_spawn_file_actions_addopen(&actions, 0, streams.in.c_str(), O_RDONLY, 0);
    if (streams.out_fd >= 0)
      posix_spawn_file_actions_adddup2(&actions, streams.out_fd, 1);
    else
      posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // O_TRUNC drops the text of the previous run, which used the same file.
    posix_spawn_file_actions_addopen(&actions, 2, path("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    ToolRun result;
    // The call returns an error number instead of setting errno, so 0 means the child was started.
    if (posix_spawn(&pid, ZORVTOOL_PATH, &actions, nullptr, argv.data(), environ) == 0) {
      int status = 0;
      // The output files are complete only after the child has ended, so the wait has to come
      // before they are read.
      waitpid(pid, &status, 0);
      // A run ended by a signal is given the status a shell would show: SIGPIPE is 13, so it
      // becomes 128 + 13 = 141.
      result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    // Only the default capture file is read back. A test that named its own output reads that file
    // itself.
    if (streams.out_fd < 0 && streams.out.empty()) result.out = read_text(out);
    result.err = read_text(path("stderr"));
    return result;
  }

  static TempDir* dir_;
  static std::vector<uint8_t>* fixture_;
};

TempDir* Zorvtool::dir_ = nullptr;
std::vector<uint8_t>* Zorvtool::fixture_ = nullptr;

// One command line and what it must give. An empty out or err sets no condition on that stream's
// text, though UsageAndHelp separately wants standard output empty whenever the status is 2.
struct UsageCase {
  std::vector<std::string> words;
  int status;
  const char* out;  // a line that must be in standard output, or ""
  const char* err;  // a line that must be in standard error, or ""
};

// Status 2 marks a command line that is refused, and status 1 a file that cannot be read. The
// tests never create a.vxl, so the cases naming it also show that a bad option is reported ahead
// of the missing file. Help lines are matched with their padding, so a change of column width in
// the help text must be repeated here.
const std::vector<UsageCase> USAGE = {
    {{}, 2, "", "Usage: zorvtool COMMAND [OPTION...] [FILE...]"},
    {{"--help"}, 0, "Usage: zorvtool COMMAND [OPTION...] [FILE...]", ""},
    {{"-h"}, 0, "  render                      a top-down, height or isometric preview picture of a map", ""},
    {{"help"}, 0, "Usage: zorvtool COMMAND [OPTION...] [FILE...]", ""},
    {{"--version"}, 0, "zorvtool " ZORV_VERSION, ""},
    {{"fix"}, 2, "", "zorvtool: unknown command 'fix'"},
    {{"--frob"}, 2, "", "zorvtool: unknown option '--frob'"},
    {{"check", "--help"}, 0, "Usage: zorvtool check [OPTION...] FILE...", ""},
    // An operand is named once, with "..." when it takes several files.
    {{"check", "--help"}, 0, "  FILE...                     the maps to check; - reads one from standard input", ""},
    {{"sheet", "--help"}, 0, "  FILE...                     maps to show; - reads one from standard input", ""},
    {{"import", "--help"}, 0, "  FILE                        a heightmap PNG or a .vox world; - reads it from standard input", ""},
    {{"import", "x.png", "--colors", "c.png", "-o", "-"}, 1, "", "zorvtool: x.png: cannot read: No such file or directory"},
    {{"check", "-h"}, 0, "  -s,--strict                 warnings make the exit status 1 as well", ""},
    {{"info", "-h"}, 0, "Usage: zorvtool info [OPTION...] FILE", ""},
    {{"help", "render"}, 0, "Usage: zorvtool render [OPTION...] FILE", ""},
    {{"help", "atlas", "add"}, 0, "Usage: zorvtool atlas add [OPTION...] ATLAS", ""},
    {{"help", "fix"}, 2, "", "zorvtool: unknown command 'fix'"},
    {{"help", "atlas", "fix"}, 2, "", "Try 'zorvtool atlas --help'."},
    {{"help", "check", "add"}, 2, "", "Try 'zorvtool check --help'."},
    {{"render", "--help"}, 0, "  -o,--output PICTURE.png     the picture to write (required); - is standard output", ""},
    {{"check"}, 2, "", "zorvtool: FILE is required"},
    {{"check", "--", "-odd.vxl"}, 1, "-odd.vxl: cannot read: No such file or directory", ""},
    {{"check", "--frob", "a.vxl"}, 2, "", "zorvtool: unknown option '--frob'"},
    {{"check", "--frob", "a.vxl"}, 2, "", "Try 'zorvtool check --help'."},
    // Alone, the unknown option rather than the operand it took the place of.
    {{"check", "-odd.vxl"}, 2, "", "zorvtool: unknown option '-odd.vxl'"},
    {{"check"}, 2, "", "zorvtool: FILE is required"},
    {{"check", "-", "-"}, 2, "", "zorvtool: FILE: standard input (-) can be read only once"},
    {{"check", "--strict=yes", "a.vxl"}, 2, "", "zorvtool: --strict takes no value"},
    {{"info", "a.vxl", "b.vxl"}, 2, "", "zorvtool: unexpected operand 'b.vxl'"},
    {{"info", "--json=yes", "a.vxl"}, 2, "", "zorvtool: --json takes no value"},
    {{"render", "a.vxl"}, 2, "", "zorvtool: --output is required"},
    {{"render", "a.vxl", "-o"}, 2, "", "zorvtool: --output needs a value"},
    {{"render", "a.vxl", "-o", "a.png", "--view", "side"}, 2, "", "zorvtool: --view: must be top, height or iso, not 'side'"},
    {{"render", "a.vxl", "-o", "a.png", "--label", "bad \xff byte"}, 2, "", "zorvtool: --label: the text is not valid UTF-8"},
    {{"render", "a.vxl", "-o", "a.png", "--scale=0"},
     2,
     "",
     "zorvtool: --scale: must be a whole number from 1 to 4, not '0'"},
    {{"render", "a.vxl", "-o", "a.png", "-s", "12"},
     2,
     "",
     "zorvtool: --scale: must be a whole number from 1 to 4, not '12'"},
    {{"render", "a.vxl", "-o", "a.png", "--format", "jpg"}, 2, "", "zorvtool: --format: must be png, not 'jpg'"},
    {{"render", "a.vxl", "-o", "a.jpg"},
     2,
     "",
     "zorvtool: a.jpg: the picture is a PNG: name it *.png, or give --format png to keep this name"},
    {{"render", "a.vxl", "--output=picture"},
     2,
     "",
     "zorvtool: picture: the picture is a PNG: name it *.png, or give --format png to keep this name"},
};

TEST_F(Zorvtool, UsageAndHelp) {
  for (const UsageCase& c : USAGE) {
    const ToolRun result = run(c.words);
    const std::string words = joined(c.words);
    EXPECT_EQ(result.status, c.status) << words;
    // The newline is added only to a text that is not empty, so the match has to reach the end of
    // a line. For "" the search is for an empty string, which is found at position 0 in any output
    // and so passes.
    EXPECT_NE(result.out.find(std::string(c.out) + (*c.out ? "\n" : "")), std::string::npos) << words << "\n"
                                                                                             << result.out;
    EXPECT_NE(result.err.find(std::string(c.err) + (*c.err ? "\n" : "")), std::string::npos) << words << "\n"
                                                                                             << result.err;
    // Usage errors go to standard error alone, and no picture is made.
    EXPECT_TRUE(c.status != 2 || result.out.empty()) << words;
  }
  // The refused a.jpg case must not have left a file in the working directory; -1 is the size
  // given for a file that does not exist.
  EXPECT_EQ(file_size("a.jpg"), -1);
}

// Width and height of a PNG from its header chunk.
std::pair<int, int> png_size(const std::string& file) {
  std::vector<uint8_t> bytes = read_bytes(file);
  // The signature takes 8 bytes, the first chunk's length and type 8 more, and width and height 4
  // each: 24 in all. A missing or cut-off picture gives 0 by 0, which matches no expected size.
  if (bytes.size() < 24) return {0, 0};
  // PNG stores numbers with the high byte first: the bytes 0, 0, 2, 0 give 2 << 8 = 512.
  auto word = [&](size_t at) {
    return (bytes[at] << 24) | (bytes[at + 1] << 16) | (bytes[at + 2] << 8) | bytes[at + 3];
  };
  return {word(16), word(20)};
}

// One way of writing the render options, with the size the picture must have. The size is what
// shows that the view and scale were really understood, since a wrongly ignored option would still
// give a valid picture.
struct RenderCase {
  std::vector<std::string> words;  // MAP and PICTURE stand for the fixture and the picture's path
  const char* picture;
  std::pair<int, int> size;
};

// A top view is 512 pixels a side at scale 1, so --scale=2 gives 1024; the isometric view grows
// from 2048 x 1152 to 4096 x 2304 in the same way. In the later.png case the size is that of the
// top view, so the last --view given wins. Each case has a picture name of its own, so one left by
// another case cannot pass for its result.
const std::vector<RenderCase> RENDER_FORMS = {
    {{"MAP", "-o", "PICTURE"}, "top.png", {512, 512}},
    {{"MAP", "-oPICTURE"}, "attached.png", {512, 512}},
    {{"--output", "PICTURE", "MAP"}, "long.png", {512, 512}},
    {{"MAP", "--output=PICTURE", "--scale=2"}, "equals.png", {1024, 1024}},
    {{"--view=iso", "--scale", "2", "--output", "PICTURE", "MAP"}, "iso.png", {4096, 2304}},
    {{"-v", "iso", "-s1", "-oPICTURE", "--", "MAP"}, "dashes.png", {2048, 1152}},
    {{"MAP", "-o", "PICTURE", "--view", "iso", "--view", "top"}, "later.png", {512, 512}},
    {{"MAP", "-o", "PICTURE"}, "UPPER.PNG", {512, 512}},
    {{"MAP", "-o", "PICTURE", "--format", "png"}, "named.jpg", {512, 512}},
    {{"MAP", "-o", "PICTURE", "-f", "png"}, "no-extension", {512, 512}},
};

// Replaces the first occurrence of the name and keeps what stands around it, so attached forms
// work too: "--output=PICTURE" becomes "--output=" followed by the path. A word without the name
// comes back unchanged.
std::string filled_in(const std::string& word, const std::string& name, const std::string& value) {
  const size_t at = word.find(name);
  return at == std::string::npos ? word : word.substr(0, at) + value + word.substr(at + name.size());
}

TEST_F(Zorvtool, RenderAcceptsEveryOptionForm) {
  for (const RenderCase& c : RENDER_FORMS) {
    // MAP is filled in first and the result is then searched for PICTURE, so the path of the
    // temporary directory must not contain that word.
    std::vector<std::string> words{"render"};
    for (const std::string& word : c.words)
      words.push_back(filled_in(filled_in(word, "MAP", path("fixture.vxl")), "PICTURE", path(c.picture)));
    const ToolRun result = run(words);
    EXPECT_EQ(result.status, 0) << joined(words) << "\n" << result.err;
    EXPECT_EQ(png_size(path(c.picture)), c.size) << joined(words);
  }
}

// The strict flag is tried both before and after the file, since options may stand on either side
// of an operand.
TEST_F(Zorvtool, ShortAndLongFlagsAreTheSame) {
  const std::string file = path("fixture.vxl");
  EXPECT_EQ(run({"info", "-j", file}).out, run({"info", "--json", file}).out);
  EXPECT_EQ(run({"check", "-s", file}).status, 1);  // the fixture has warnings
  EXPECT_EQ(run({"check", file, "--strict"}).status, 1);
}

// Without --strict, warnings leave the status at 0. The whole output is compared, so the order is
// fixed too: the verdict first, then the warnings. The 216 voxels are the fixture's floating cube,
// 36 columns of 6 voxels each, so changing the fixture means changing these texts.
TEST_F(Zorvtool, CheckReportsOkAndWarnings) {
  const std::string file = path("fixture.vxl");
  const ToolRun result = run({"check", file});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, file + ": ok\n" + file +
                            ": warning: 1 column has no solid bottom voxel (the first is column (100, 50))\n" + file +
                            ": warning: 216 solid voxels in 1 piece are not connected to the bottom layer (the first "
                            "is column (300, 300), z = 28 counted from the top)\n" +
                            file + ": warning: the blue start region has no ground above the bottom layer\n");
  EXPECT_EQ(run({"check", "--strict", file}).status, 1);
}

TEST_F(Zorvtool, CheckGoesOnPastABadFileAndFails) {
  // A copy, because the fixture bytes are shared with the other tests.
  std::vector<uint8_t> broken = *fixture_;
  // The verdict names this very byte: offset 1, in column (0, 0), with the value 65.
  broken[1] = 65;  // the first column's top start
  write_bytes(path("broken.vxl"), broken);
  write_bytes(path("empty.vxl"), {});
  // The intact map comes last, so its verdict proves that three bad files of different kinds did
  // not stop the run.
  const ToolRun result =
      run({"check", path("broken.vxl"), path("empty.vxl"), path("missing.vxl"), path("fixture.vxl")});
  EXPECT_EQ(result.status, 1);
  std::istringstream lines(result.out);
  std::string line;
  std::vector<std::string> verdicts;
  // Dropping the warnings, of which the fixture alone has three, leaves one verdict for each file,
  // in the order of the command line.
  while (std::getline(lines, line))
    if (line.find(": warning: ") == std::string::npos) verdicts.push_back(line);
  EXPECT_EQ(verdicts,
            (std::vector<std::string>{
                path("broken.vxl") + ": malformed: offset 1, column (0, 0): top start S = 65 is above 64",
                path("empty.vxl") + ": the file is empty, not a VXL map",
                path("missing.vxl") + ": cannot read: No such file or directory",
                path("fixture.vxl") + ": ok",
            }));
}

// A name with control characters is shown with C escapes, so that it cannot
// end its line and forge a verdict for another file.
TEST_F(Zorvtool, NamesWithControlCharactersAreEscapedInTextOutput) {
  // Printed as it is, this name would put "other.vxl: ok" at the start of a line of its own. Linux
  // allows such names, as only a slash and a zero byte are barred.
  const std::string forged = path("x\nother.vxl: ok\t\x1b");
  // The doubled backslashes stand for single ones in the output: a backslash and the letter n in
  // place of the line break.
  const std::string shown = path("x\\nother.vxl: ok\\t\\x1b");
  write_bytes(forged, *fixture_);
  ToolRun result = run({"check", forged});
  // Only the first line is compared, because the fixture's warnings follow it.
  EXPECT_EQ(result.out.substr(0, result.out.find('\n')), shown + ": ok");
  EXPECT_EQ(result.out.find(path("x") + "\n"), std::string::npos) << result.out;
  EXPECT_NE(run({"info", forged}).out.find("file: " + shown + "\n"), std::string::npos);
  // No file has this longer name, so the same escaping is checked in an error message on standard
  // error.
  result = run({"info", forged + "\r"});
  EXPECT_EQ(result.err, "zorvtool: " + shown + "\\r: cannot read: No such file or directory\n");
}

// A stream without end (a device, a pipe, standard input) is refused at the
// reader's limit while holding no more than the limit: under an address-space
// limit well below twice the limit the refusal is the usual message, not
// "out of memory".
TEST_F(Zorvtool, EndlessStreamsAreRefusedAtTheLimitWithinIt) {
  if (ZORV_SANITIZED) GTEST_SKIP() << "memory limits break sanitizers";
  // The limit comes to 516 bytes for each of the 262144 columns.
  const std::string map_limit = "more than the 135266304 bytes any well-formed map of this size can take\n";
  const struct {
    // The unit of ulimit -v. 250000 KiB is 256000000 bytes, less than twice the map limit
    // (270532608); 420000 KiB is 430080000 bytes, less than twice 256 MiB (536870912). A reader
    // that held two copies of the data at its limit would therefore run out of memory.
    int kibibytes;
    const char* command;
    // Empty for check, which reports its verdict on standard output instead.
    std::string err;
  } cases[] = {
      {250000, "check /dev/zero", ""},
      {250000, "info - </dev/zero", "zorvtool: standard input: malformed: file is " + map_limit},
      {250000, "render /dev/zero -o out.png", "zorvtool: /dev/zero: malformed: file is " + map_limit},
      {420000, "import /dev/zero -o out.vxl",
       "zorvtool: /dev/zero: cannot read: the file is larger than the 256 MiB allowed here\n"},
  };
  for (const auto& c : cases) {
    // A shell is needed here because ulimit is built into it, and the limit passes on to the
    // program it starts. With exec the tool takes the shell's place, so the status is the tool's
    // own. The cd makes the relative output names land in the temporary directory.
    const std::string script = "cd '" + dir_->path() + "' && ulimit -v " + std::to_string(c.kibibytes) +
                               " && exec '" ZORVTOOL_PATH "' " + c.command + " >stream-out 2>stream-err";
    const int status = std::system(script.c_str());
    // A run killed by a signal fails here, even if its message was written first.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << c.command;
    if (c.err.empty())
      EXPECT_EQ(read_text(path("stream-out")), "/dev/zero: malformed: file is " + map_limit) << c.command;
    else
      EXPECT_EQ(read_text(path("stream-err")), c.err) << c.command;
  }
  // A refused input must leave no output file behind, not even an empty one.
  EXPECT_EQ(file_size(path("out.png")), -1);
  EXPECT_EQ(file_size(path("out.vxl")), -1);
}

TEST_F(Zorvtool, CheckRefusesASparseTwoGigabyteFileQuickly) {
  const std::string huge = path("huge.vxl");
  // Truncate only sets the length, so the file takes next to no space on a file system with sparse
  // files.
  ASSERT_EQ(std::system(("truncate -s 2G '" + huge + "'").c_str()), 0);
  const auto start = std::chrono::steady_clock::now();
  const ToolRun result = run({"check", huge});
  // The time limit guards against reading the two gigabytes through before refusing them.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_EQ(result.status, 1);
  // The exact size is named here, while the refusal of an endless stream can only give the limit.
  // 2147483648 is 2^31, one more than a signed 32-bit number holds, so a size kept in such a type
  // would show up wrong.
  EXPECT_EQ(result.out, huge +
                            ": malformed: file is 2147483648 bytes, more than the 135266304 bytes any well-formed "
                            "map of this size can take\n");
  std::remove(huge.c_str());
}

TEST_F(Zorvtool, InfoAsTextAndJson) {
  const std::string file = path("fixture.vxl");
  const ToolRun text = run({"info", file});
  EXPECT_EQ(text.status, 0);
  // The 262260 spans are one for each of the 262144 columns and 116 more, the same sum that the
  // statistics test spells out as 68 + 36 + 5 + 5 + 2. The line "  63: 2" says that two columns
  // reach the top layer.
  for (const std::string& line :
       {"file: " + file, std::string("size: 2127532 bytes"), std::string("columns: 262144 (512 x 512)"),
        std::string("spans: 262260"), std::string("empty columns: 0"), std::string("  63: 2")})
    EXPECT_NE(text.out.find(line + "\n"), std::string::npos) << line << "\n" << text.out;
  const ToolRun json = run({"info", "--json", file});
  EXPECT_EQ(json.status, 0);
  // Searching backwards from position 0 can match only at the start, so this is a test for a
  // prefix.
  EXPECT_EQ(json.out.rfind("{\"file\": \"" + file + "\", \"size_bytes\": 2127532, ", 0), 0u) << json.out;
  EXPECT_NE(json.out.find("\"spans\": 262260, "), std::string::npos);
  EXPECT_NE(json.out.find("\"height_histogram\": [29041, "), std::string::npos);
  // The last six characters close the histogram: its final entry, for height 63, is the same 2 as
  // in the text form.
  EXPECT_EQ(json.out.substr(json.out.size() - 6), ", 2]}\n");
}

// Every command names the file at fault in the same form: "zorvtool: FILE: message".
TEST_F(Zorvtool, FaultsNameTheFileAlike) {
  // These four bytes make up one whole column, so the fault is found at offset 4, where column (1,
  // 0) should begin.
  write_bytes(path("short.vxl"), {0, 64, 63, 0});
  const std::string malformed = ": malformed: offset 4, column (1, 0): file ends after 1 of 262144 columns\n";
  ToolRun result = run({"info", path("short.vxl")});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "zorvtool: " + path("short.vxl") + malformed);
  result = run({"render", path("short.vxl"), "-o", path("short.png")});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "zorvtool: " + path("short.vxl") + malformed);
  EXPECT_EQ(file_size(path("short.png")), -1);
  // Only the name changes for standard input; the rest of the message must be the same.
  result = run({"info", "-"}, reading(path("short.vxl")));
  EXPECT_EQ(result.err, "zorvtool: standard input" + malformed);
  result = run({"info", path("missing.vxl")});
  EXPECT_EQ(result.err, "zorvtool: " + path("missing.vxl") + ": cannot read: No such file or directory\n");
  result = run({"info", dir_->path()});
  EXPECT_EQ(result.err, "zorvtool: " + dir_->path() + ": cannot read: Is a directory\n");
  // An output that cannot be written gives status 1 like an unreadable input, not the 2 of a wrong
  // command line.
  result = run({"render", path("fixture.vxl"), "-o", path("no/such/folder.png")});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "zorvtool: " + path("no/such/folder.png") + ": cannot write: No such file or directory\n");
}

// A file of another kind is named as such, with what to do about it.
TEST_F(Zorvtool, AFileOfAnotherKindIsToldWhatItIs) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* message;
  };
  // The binary samples are built with an explicit length, because a string made from the literal
  // alone would end at its first zero byte. The PNG sample, for one, needs its 16 bytes: 8 of
  // signature, 4 of length and 4 of chunk type.
  const auto bytes_of = [](const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); };
  const Case cases[] = {
      {"cone.png", bytes_of(std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)),
       "this is a PNG image, not a VXL map (zorvtool import makes a map from a heightmap)"},
      {"cone.vox", bytes_of(std::string("VOX \x96\0\0\0MAIN", 12)),
       "this is a MagicaVoxel .vox world, not a VXL map (zorvtool import makes a map from it)"},
      {"cone.vxl.gz", bytes_of(std::string("\x1f\x8b\x08\0\0\0\0\0", 8)),
       "this is gzip-compressed data, not a VXL map (gunzip it first)"},
      {"cone.txt", bytes_of("# -*- coding: utf-8 -*-\nname = 'cone'\n"), "this is a text file, not a VXL map"},
      {"cone.vxl", {}, "the file is empty, not a VXL map"},
  };
  for (const Case& c : cases) {
    write_bytes(path(c.name), c.bytes);
    // The same message is expected in two places: check gives it as a verdict on standard output,
    // info as an error on standard error with the tool's name in front.
    const ToolRun check = run({"check", path(c.name)});
    EXPECT_EQ(check.status, 1) << c.name;
    EXPECT_EQ(check.out, path(c.name) + ": " + c.message + "\n");
    const ToolRun info = run({"info", path(c.name)});
    EXPECT_EQ(info.status, 1) << c.name;
    EXPECT_EQ(info.err, "zorvtool: " + path(c.name) + ": " + c.message + "\n");
  }
}

TEST_F(Zorvtool, DashReadsTheMapFromStandardInput) {
  const std::string file = path("fixture.vxl");
  const ToolRun from_file = run({"check", file});
  const ToolRun from_stdin = run({"check", "-"}, reading(file));
  EXPECT_EQ(from_stdin.status, 0);
  // The same verdict and warnings, each under the name "-".
  std::istringstream file_lines(from_file.out), stdin_lines(from_stdin.out);
  std::string file_line, stdin_line;
  int lines = 0;
  while (std::getline(file_lines, file_line) && std::getline(stdin_lines, stdin_line)) {
    EXPECT_EQ(stdin_line.substr(0, 1), "-");
    // Cutting the name off each line, one character for "-" and the whole path for the file,
    // leaves texts that must agree.
    EXPECT_EQ(stdin_line.substr(1), file_line.substr(file.size()));
    ++lines;
  }
  // One verdict and three warnings; without this count, two empty outputs would pass the loop.
  EXPECT_EQ(lines, 4);
  // The loop stops at the shorter output, so surplus lines would go unseen. Each of the four lines
  // differs in length by file.size() - 1, and the totals agree only if nothing else was printed.
  EXPECT_EQ(from_stdin.out.size() + 4 * (file.size() - 1), from_file.out.size());
  const ToolRun info = run({"info", "-"}, reading(file));
  EXPECT_EQ(info.status, 0);
  EXPECT_EQ(info.out.rfind("file: -\nsize: 2127532 bytes\n", 0), 0u) << info.out;
}

// import reads its heightmap, colour map or .vox from standard input for "-"
// as the other commands read a map, and makes the same map as from the file.
TEST_F(Zorvtool, ImportReadsDashFromStandardInput) {
  const std::string heights = path("import-heights.png"), colours = path("import-colours.png");
  // The inputs are exported from the fixture, so this test also depends on export working; the
  // ASSERTs stop it early if that fails.
  ASSERT_EQ(run({"export", path("fixture.vxl"), "-o", heights, "--format", "heightmap"}).status, 0);
  ASSERT_EQ(run({"export", path("fixture.vxl"), "-o", colours, "--format", "colourmap"}).status, 0);
  // The map made from two named files is the reference for both runs below. The usage cases spell
  // the same option --colors, so both spellings have to be accepted.
  ASSERT_EQ(run({"import", heights, "--colours", colours, "-o", path("from-files.vxl")}).status, 0);
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"import", "-", "--colours", colours, "-o", path("from-stdin.vxl")},
        {"import", heights, "--colours", "-", "-o", path("from-stdin.vxl")}}) {
    // Standard input carries whichever picture the dash stands for: the heights when it is the
    // first operand, otherwise the colours.
    const ToolRun result = run(words, reading(words[1] == "-" ? heights : colours));
    EXPECT_EQ(result.status, 0) << joined(words) << result.err;
    EXPECT_EQ(read_bytes(path("from-stdin.vxl")), read_bytes(path("from-files.vxl"))) << joined(words);
  }
  const ToolRun not_png = run({"import", "-", "-o", path("x.vxl")}, reading(path("fixture.vxl")));
  EXPECT_EQ(not_png.status, 1);
  EXPECT_EQ(not_png.err, "zorvtool: standard input: neither a PNG heightmap nor a .vox file\n");
  // One stream cannot supply two pictures, so this is refused as a wrong command line, with status
  // 2.
  const ToolRun twice = run({"import", "-", "--colours", "-", "-o", path("x.vxl")}, reading(heights));
  EXPECT_EQ(twice.status, 2);
  EXPECT_EQ(twice.err.substr(0, twice.err.find('\n')), "zorvtool: standard input (-) can be read only once");
}

TEST_F(Zorvtool, DashWritesThePictureToStandardOutput) {
  ASSERT_EQ(run({"render", path("fixture.vxl"), "-o", path("from-file.png")}).status, 0);
  // Standard output goes straight to a named file here, and the picture is then compared as bytes
  // instead of passing through the text capture.
  const ToolRun piped = run({"render", "-", "-o", "-"}, reading(path("fixture.vxl"), path("to-stdout.png")));
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.err, "");
  EXPECT_EQ(read_bytes(path("to-stdout.png")), read_bytes(path("from-file.png")));
}

// An output that is one of the inputs (by its own name, another link to it,
// or the file standard input reads) would replace a file being read: it is
// refused before anything is read or written, and the file stays as it was.
TEST_F(Zorvtool, AnOutputThatIsAnInputIsRefused) {
  // The second name ends in .png so that render accepts it without --format, and the refusal can
  // only come from the file being an input.
  const std::string map = path("kept.vxl"), other_name = path("kept-link.png"), heights = path("heights");
  write_bytes(map, *fixture_);
  // Making the link fails if the name already exists, so one left by an earlier pass is removed
  // first.
  std::remove(other_name.c_str());
  // A hard link has a different path but is the same file, so comparing names alone would miss it.
  ASSERT_EQ(link(map.c_str(), other_name.c_str()), 0);
  ASSERT_EQ(run({"export", map, "-o", heights, "--format", "heightmap"}).status, 0);
  const std::vector<uint8_t> height_bytes = read_bytes(heights);
  struct SameFileCase {
    std::vector<std::string> words;
    Streams streams;
    std::string output, input;  // as the message names them
  };
  // The cases cover the same path twice, a second link, and a map that reaches the tool only as an
  // open descriptor. In the sheet case the clash is with the second input, so looking at the first
  // one is not enough.
  const SameFileCase cases[] = {
      {{"render", map, "-o", map, "--format", "png"}, {}, map, map},
      {{"render", map, "-o", other_name}, {}, other_name, map},
      {{"render", "-", "-o", other_name}, reading(map), other_name, "standard input"},
      {{"export", map, "-o", map, "--format", "vox"}, {}, map, map},
      {{"sheet", path("fixture.vxl"), map, "-o", other_name}, {}, other_name, map},
      {{"import", heights, "-o", heights}, {}, heights, heights},
  };
  for (const SameFileCase& c : cases) {
    const ToolRun result = run(c.words, c.streams);
    EXPECT_EQ(result.status, 2) << joined(c.words);
    EXPECT_EQ(result.err.substr(0, result.err.find('\n')),
              "zorvtool: " + c.output + ": the output would replace " + c.input +
                  ", which is being read: give the output another name")
        << joined(c.words);
  }
  // The link shares its contents with this file, so the one comparison covers both names.
  EXPECT_EQ(read_bytes(map), *fixture_);
  EXPECT_EQ(read_bytes(heights), height_bytes);
}

// A write that fails says why in the system's words, wherever it goes.
TEST_F(Zorvtool, AFullDiskIsReportedAsSuch) {
  const std::string file = path("fixture.vxl");
  // Every write to /dev/full fails for lack of space, though opening it works. The three commands
  // cover text, verdicts and picture data.
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"info", file}, {"check", file}, {"render", file, "-o", "-"}}) {
    const ToolRun result = run(words, writing_to("/dev/full"));
    EXPECT_EQ(result.status, 1) << joined(words);
    EXPECT_EQ(result.err, "zorvtool: standard output: No space left on device\n") << joined(words);
  }
  // The survey command words its message differently, so it is checked apart from the others.
  const ToolRun survey = run({"survey", "1", "-q"}, writing_to("/dev/full"));
  EXPECT_EQ(survey.status, 1);
  EXPECT_EQ(survey.err, "zorvtool: cannot write the output: No space left on device\n");
}

// A reader that has gone (head, a closed pager) is no error: no message, and
// the status a shell shows for a program that SIGPIPE stopped.
TEST_F(Zorvtool, AClosedPipeEndsTheRunQuietly) {
  const std::string file = path("fixture.vxl");
  for (const std::vector<std::string>& words : {std::vector<std::string>{"info", file},
                                                {"info", "--json", file},
                                                {"check", file, file},
                                                {"render", file, "-o", "-"},
                                                {"export", file, "--format", "vox", "-o", "-"},
                                                {"export", file, "--format", "txt", "-o", "-"},
                                                {"sheet", file, "--tile", "32", "-o", "-"},
                                                {"survey", "1", "2", "-q", "--json"},
                                                {"survey", "1", "-q"},
                                                {"--help"}}) {
    // The reading end is closed before the tool starts, so the child cannot inherit it and the
    // first write already finds no reader. The outcome does not depend on timing.
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    close(ends[0]);  // nobody reads
    const ToolRun result = run(words, writing_to_descriptor(ends[1]));
    // The test's own copy has to be closed as well, or each turn of the loop would leave a
    // descriptor open.
    close(ends[1]);
    // Both ways of ending give 141: being stopped by SIGPIPE, which run turns into 128 + 13, and
    // exiting with that number.
    EXPECT_EQ(result.status, 141) << joined(words);
    EXPECT_EQ(result.err, "") << joined(words);
  }
}

// A device the picture is written through is not removed when the write fails.
TEST_F(Zorvtool, AFailedPictureLeavesADeviceInPlace) {
  const std::string full = path("full");
  // Making a device node usually needs privileges, so an ordinary user's run skips the test here.
  if (mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) GTEST_SKIP() << "cannot make a device node here";
  // The name has no .png ending, so --format is needed to get as far as the write.
  const ToolRun result = run({"render", path("fixture.vxl"), "-o", full, "--format", "png"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "zorvtool: " + full + ": cannot write: No space left on device\n");
  struct stat info {};
  // lstat does not follow links, so the check is on the very entry at this path: it must still
  // exist and still be a character device, not a regular file put in its place.
  EXPECT_EQ(lstat(full.c_str(), &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode));
  std::remove(full.c_str());
}

}  // namespace
}  // namespace zorv
