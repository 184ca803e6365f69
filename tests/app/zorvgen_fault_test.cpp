// Runs of the real zorvgen when things go wrong: full disks, memory limits,
// signals at the write, folders and files it may not write; and the two ways a
// new user was surprised: a map on standard output, words read unexpectedly.
// Every run is a process of its own, started through the shell.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

const std::string ZORVGEN = ZORVGEN_PATH;
const std::string FAULTS = FAULT_INJECTION_PATH;
// Root passes permission checks, so the cases about refused folders and files start zorvgen as
// user 65534, without extra groups.
constexpr char AS_NOBODY[] = "setpriv --reuid=65534 --regid=65534 --clear-groups";

struct RunResult {
  int status;
  std::string out;
  std::string err;
};

// The script runs in the folder with $ZORVGEN, $FAULTS and $NOBODY set, and
// two worker threads unless it says otherwise: the machine may be busy.
RunResult run_script(const std::string& folder, const std::string& script) {
  TempDir capture;
  // The script goes into a file, so it may use both kinds of quotes without clashing with those of
  // the command built below.
  const std::string script_file = capture.file("script");
  // The unnamed stream closes at the end of this statement, so the text is written out before bash
  // opens the file.
  std::ofstream(script_file) << script;
  const std::string command = "cd '" + folder + "' && ZORVGEN='" + ZORVGEN + "' FAULTS='" + FAULTS + "' NOBODY='" +
                              AS_NOBODY + "' OMP_NUM_THREADS=2 /bin/bash '" + script_file + "' >'" + capture.file("out") + "' 2>'" +
                              capture.file("err") + "' </dev/null";
  const int raw = std::system(command.c_str());
  const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  return {status, read_text(capture.file("out")), read_text(capture.file("err"))};
}

// Looks into subfolders too, since the map is written in out/. Gives whole paths, so a failed
// check shows where the leftover lies.
std::vector<std::string> hidden_temporaries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    const std::string name = entry.path().filename();
    if (name.rfind(".zorvgen-", 0) == 0) names.push_back(entry.path());
  }
  return names;
}

// Tries a real mount, because root in a container may still be refused one. The last step unmounts
// it, so that the probe folder can be removed.
bool can_mount_tmpfs() {
  if (geteuid() != 0) return false;
  TempDir probe;
  const std::string point = probe.file("mnt");
  const std::string script = "mkdir '" + point + "' && mount -t tmpfs -o size=64k tmpfs '" + point + "' && umount '" +
                             point + "'";
  return std::system((script + " 2>/dev/null").c_str()) == 0;
}

// The map the run is to write (seed 7) and the one already at the target (seed 2).
class Maps : public testing::Test {
 protected:
  // googletest calls this once for a suite and runs suites one after another, so those built on
  // Maps can share the static pointers: one suite's maps are deleted before the next suite makes
  // its own.
  static void SetUpTestSuite() {
    folder_ = new TempDir;
    run_script(folder_->path(), "\"$ZORVGEN\" -s 7 -o new.vxl && \"$ZORVGEN\" -s 2 -o old.vxl");
    new_map_ = new std::string(read_text(folder_->file("new.vxl")));
    old_map_ = new std::string(read_text(folder_->file("old.vxl")));
  }
  static void TearDownTestSuite() {
    delete folder_;
    delete new_map_;
    delete old_map_;
  }
  static std::string old_path() { return folder_->file("old.vxl"); }
  static TempDir* folder_;
  static std::string* new_map_;
  static std::string* old_map_;
};

TempDir* Maps::folder_ = nullptr;
std::string* Maps::new_map_ = nullptr;
std::string* Maps::old_map_ = nullptr;

enum class Needs { nothing, root, tmpfs, unsanitized };
enum class Outcome { old_map, new_map, either };

struct FaultCase {
  const char* name;
  Needs needs;
  std::string setup;    // run as this user in the run's folder; $OLD names the old map
  std::string command;  // writes out/map.vxl
  int status;           // for Outcome::either: the status when the old map stays
  std::string message;  // standard error when the old map stays; for a signal, only no word of zorvgen's
  Outcome outcome;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

const std::string RUN = "exec \"$ZORVGEN\" -s 7 -o out/map.vxl";
const std::string OLD_IN_PLACE = "mkdir -p out && cp \"$OLD\" out/map.vxl";
const std::string CANNOT = "zorvgen: cannot write 'out/map.vxl': ";

// signal_at(2, "rename", false) gives LD_PRELOAD="$FAULTS" ZORV_FAULT_SIGNAL=2
// ZORV_FAULT_SIGNAL_AT=rename exec ...: the variables stand before exec, so they go to zorvgen,
// and the bash that runs the script is not preloaded. named adds the switch for the cases without
// unnamed temporary files.
std::string signal_at(int number, const char* point, bool named) {
  return std::string(named ? "ZORV_FAULT_NO_TMPFILE=1 " : "") + "LD_PRELOAD=\"$FAULTS\" ZORV_FAULT_SIGNAL=" +
         std::to_string(number) + " ZORV_FAULT_SIGNAL_AT=" + point + " " + RUN;
}

// The limit is in KiB and carries over exec. run_script has exported OMP_NUM_THREADS=2; a null
// threads unsets it, so that the OpenMP runtime picks the count: memory_limit(16000, nullptr)
// gives ulimit -v 16000; unset OMP_NUM_THREADS; exec ...
std::string memory_limit(int kibibytes, const char* threads) {
  return std::string("ulimit -v ") + std::to_string(kibibytes) + "; " +
         (threads ? std::string("OMP_NUM_THREADS=") + threads : std::string("unset OMP_NUM_THREADS;")) + " " + RUN;
}

// For a signal the expected status is 128 plus its number: 130 for 2, 143 for 15, 129 for 1. In
// the tmpfs cases out is a small disk of its own. In the cases written in place, the target is
// writable but its folder belongs to root with mode 755, so no new file can be made beside it; a
// full disk must still leave the old bytes.
std::vector<FaultCase> fault_cases() {
  // The filler file uses up the space left beside the old map; cat ends with an error once the
  // disk is full, which is why true follows it. The read-only case expects a refusal although user
  // 65534 owns the folder and could replace the file by a rename.
  std::vector<FaultCase> cases = {
      {"full_disk", Needs::tmpfs, "mkdir out && mount -t tmpfs -o size=3000k tmpfs out && cp \"$OLD\" out/map.vxl",
       RUN, 1, CANNOT + "No space left on device\n", Outcome::old_map},
      // Several threads: the calling thread writes the finished start of the
      // file while the others encode the rest; the disk fills on the way.
      {"full_disk_on_four_threads", Needs::tmpfs,
       "mkdir out && mount -t tmpfs -o size=3000k tmpfs out && cp \"$OLD\" out/map.vxl", "OMP_NUM_THREADS=4 " + RUN,
       1, CANNOT + "No space left on device\n", Outcome::old_map},
      {"no_inodes_left", Needs::tmpfs,
       "mkdir out && mount -t tmpfs -o size=16m,nr_inodes=2 tmpfs out && cp \"$OLD\" out/map.vxl", RUN, 1,
       CANNOT + "No space left on device\n", Outcome::old_map},
      {"full_disk_in_a_folder_written_in_place", Needs::tmpfs,
       "mkdir out && mount -t tmpfs -o size=3000k,mode=0755 tmpfs out && cp \"$OLD\" out/map.vxl && "
       "chmod 666 out/map.vxl && { cat /dev/zero >out/filler 2>/dev/null; true; }",
       "exec $NOBODY \"$ZORVGEN\" -s 7 -o out/map.vxl", 1, CANNOT + "No space left on device\n", Outcome::old_map},
      // One thread writes the file in pieces; the first ones fit over the old
      // map, the new map (seed 7) is larger.
      {"full_disk_in_a_folder_written_in_place_by_one_thread", Needs::tmpfs,
       "mkdir out && mount -t tmpfs -o size=3000k,mode=0755 tmpfs out && cp \"$OLD\" out/map.vxl && "
       "chmod 666 out/map.vxl && { cat /dev/zero >out/filler 2>/dev/null; true; }",
       "OMP_NUM_THREADS=1 exec $NOBODY \"$ZORVGEN\" -s 7 -o out/map.vxl", 1, CANNOT + "No space left on device\n",
       Outcome::old_map},
      {"folder_refusing_new_files_with_a_writable_target", Needs::root,
       OLD_IN_PLACE + " && chmod 755 out && chmod 666 out/map.vxl", "exec $NOBODY \"$ZORVGEN\" -s 7 -o out/map.vxl",
       0, "", Outcome::new_map},
      {"read_only_target_in_the_users_own_folder", Needs::root,
       OLD_IN_PLACE + " && chown -R 65534:65534 out && chmod 444 out/map.vxl",
       "exec $NOBODY \"$ZORVGEN\" -s 7 -o out/map.vxl", 1, CANNOT + "Permission denied\n", Outcome::old_map},
      {"sigint_at_rename", Needs::unsanitized, OLD_IN_PLACE, signal_at(2, "rename", false), 130, "",
       Outcome::old_map},
      {"sigterm_at_fsync", Needs::unsanitized, OLD_IN_PLACE, signal_at(15, "fsync", false), 143, "",
       Outcome::old_map},
      {"sighup_at_rename_without_unnamed_files", Needs::unsanitized, OLD_IN_PLACE, signal_at(1, "rename", true), 129,
       "", Outcome::old_map},
      {"sigint_at_fsync_without_unnamed_files", Needs::unsanitized, OLD_IN_PLACE, signal_at(2, "fsync", true), 130,
       "", Outcome::old_map},
      {"sigterm_at_fsync_without_unnamed_files", Needs::unsanitized, OLD_IN_PLACE, signal_at(15, "fsync", true),
       143, "", Outcome::old_map},
  };
  // Address-space limits around what a run needs: each run either makes the
  // map or says it ran out of memory, never anything else.
  for (const int kibibytes : {16000, 24000, 32000, 40000, 48000, 64000, 92000, 98000, 130000, 190000})
    for (const char* threads : {static_cast<const char*>(nullptr), "1"})
      cases.push_back({nullptr, Needs::unsanitized, OLD_IN_PLACE, memory_limit(kibibytes, threads), 1,
                       "zorvgen: out of memory\n", Outcome::either});
  // Ten limits with two thread settings add 20 cases to the 12 above. They carry no name;
  // case_name builds it from the command.
  return cases;
}

std::string case_name(const FaultCase& c) {
  if (c.name) return c.name;
  // "ulimit -v 98000; OMP_NUM_THREADS=1 exec ..." -> memory_limit_98000_kib_1_thread
  const size_t number = c.command.find_first_of("0123456789");
  // The command starts with "ulimit -v ", 10 characters, so the first digit is that of the limit
  // and the first semicolon ends it: for 98000 that is 5 characters from place 10.
  std::string name = "memory_limit_" + c.command.substr(number, c.command.find(';') - number) + "_kib";
  return name + (c.command.find("OMP_NUM_THREADS=1") != std::string::npos ? "_1_thread" : "_all_threads");
}

// Maps already derives from testing::Test, so the parameter comes through WithParamInterface;
// TestWithParam would bring in a second Test base.
class FaultTest : public Maps, public testing::WithParamInterface<FaultCase> {};

TEST_P(FaultTest, TargetIsTheOldMapOrTheNewOneAndNoTemporaryRemains) {
  const FaultCase& c = GetParam();
  if ((c.needs == Needs::root || c.needs == Needs::tmpfs) && geteuid() != 0) GTEST_SKIP() << "needs root";
  if (c.needs == Needs::tmpfs && !can_mount_tmpfs()) GTEST_SKIP() << "cannot mount a tmpfs here";
  if (c.needs == Needs::unsanitized && ZORV_SANITIZED) GTEST_SKIP() << "memory limits and preloading break sanitizers";
  TempDir folder;
  // Cases run as user 65534 must be able to pass through this folder to reach out/.
  ASSERT_EQ(chmod(folder.path().c_str(), 0755), 0);
  // $OLD is set for this shell alone; the command under test runs in a new one and sees just what
  // setup left behind in the folder.
  ASSERT_EQ(run_script(folder.path(), "OLD='" + old_path() + "'; " + c.setup).status, 0) << c.setup;

  const RunResult run = run_script(folder.path(), c.command);
  const std::string target = read_text(folder.file("out/map.vxl"));
  const bool kept_old = target == *old_map_;
  switch (c.outcome) {
    case Outcome::old_map: EXPECT_TRUE(kept_old) << "the old map was changed"; break;
    case Outcome::new_map: EXPECT_EQ(target, *new_map_) << "not the new map"; break;
    case Outcome::either: EXPECT_TRUE(kept_old || target == *new_map_) << "neither map"; break;
  }
  // The bytes found, not the expected outcome, select the checks, so an either case must also
  // report truthfully: old map with status 1 and its message, new map with 0 and Finished.
  if (kept_old) {
    EXPECT_EQ(run.status, c.status);
    // A shell may print its own line about the signal, so just zorvgen's name is ruled out.
    if (c.status > 128) EXPECT_EQ(run.err.find("zorvgen"), std::string::npos) << run.err;
    else EXPECT_EQ(run.err, c.message);
  } else {
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "Generating to 'out/map.vxl' using seed '7'\nFinished\n");
  }
  EXPECT_EQ(hidden_temporaries(folder.path()), std::vector<std::string>{});
  // Comes last because the reads above need the mounted disk, and before folder goes, since a
  // mounted out cannot be removed.
  if (c.needs == Needs::tmpfs) run_script(folder.path(), "umount out");
}

INSTANTIATE_TEST_SUITE_P(Zorvgen, FaultTest, testing::ValuesIn(fault_cases()),
                         [](const testing::TestParamInfo<FaultCase>& info) { return case_name(info.param); });

// The smallest of the memory limits above must be tight enough to reach the message.
TEST_F(Maps, SomeMemoryLimitEndsInTheOutOfMemoryMessage) {
  if (ZORV_SANITIZED) GTEST_SKIP() << "memory limits break sanitizers";
  TempDir folder;
  // The either cases would pass even if each limit gave a map, so this run demands the message. It
  // keeps the two threads of run_script.
  const RunResult run = run_script(folder.path(), "mkdir out; ulimit -v 16000; " + RUN);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "zorvgen: out of memory\n");
  EXPECT_EQ(hidden_temporaries(folder.path()), std::vector<std::string>{});
}

struct StandardOutputCase {
  const char* name;
  const char* script;  // writes the map to m.vxl through standard output
  const char* path;    // as named on the command line
};

void PrintTo(const StandardOutputCase& c, std::ostream* os) { *os << c.name; }

// pipefail makes a failure of zorvgen count, as the pipeline would otherwise end with cat's
// status. In the last case the shell opens m.vxl as standard output and -o names the same file.
const std::vector<StandardOutputCase> STANDARD_OUTPUT_CASES = {
    {"dev_stdout_redirected", "\"$ZORVGEN\" -s 7 -o /dev/stdout >m.vxl", "/dev/stdout"},
    {"dev_fd_1_redirected", "\"$ZORVGEN\" -s 7 -o /dev/fd/1 >m.vxl", "/dev/fd/1"},
    {"proc_self_fd_1_redirected", "\"$ZORVGEN\" -s 7 -o /proc/self/fd/1 >m.vxl", "/proc/self/fd/1"},
    {"dev_stdout_piped", "set -o pipefail; \"$ZORVGEN\" -s 7 -o /dev/stdout | cat >m.vxl", "/dev/stdout"},
    {"proc_self_fd_1_piped", "set -o pipefail; \"$ZORVGEN\" -s 7 -o /proc/self/fd/1 | cat >m.vxl",
     "/proc/self/fd/1"},
    {"same_file_as_the_redirect", "\"$ZORVGEN\" -s 7 -o m.vxl >m.vxl", "m.vxl"},
};

class StandardOutputTest : public Maps, public testing::WithParamInterface<StandardOutputCase> {};

// Standard output carries the map here, so one status line in it would make m.vxl differ from the
// reference; the lines must move to standard error, even when -o gives an ordinary file name.
TEST_P(StandardOutputTest, StatusLinesGoToStandardErrorAndTheMapIsWhole) {
  const StandardOutputCase& c = GetParam();
  TempDir folder;
  const RunResult run = run_script(folder.path(), c.script);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, std::string("Generating to '") + c.path + "' using seed '7'\nFinished\n");
  EXPECT_EQ(read_text(folder.file("m.vxl")), *new_map_);
}

INSTANTIATE_TEST_SUITE_P(Zorvgen, StandardOutputTest, testing::ValuesIn(STANDARD_OUTPUT_CASES),
                         [](const testing::TestParamInfo<StandardOutputCase>& info) {
                           return std::string(info.param.name);
                         });

struct WarningCase {
  const char* name;
  const char* arguments;
  const char* same_run;  // the command line that does the same without surprises
  const char* written;   // the file both write
  std::string warnings;
};

void PrintTo(const WarningCase& c, std::ostream* os) { *os << c.name; }

// The second dash of --output is read as a letter, and o takes the rest of the word, so the map
// goes to utput and m.vxl is a stray word. Likewise --seed gives s the text eed, which is seed 0.
// A seed is read up to the first character that does not fit: 0x10 stops at x and gives 0, 12abc
// gives 12. After a lone dash, -d is a plain word and draws nothing.
const std::vector<WarningCase> WARNING_CASES = {
    {"long_output", "-s 1 --output m.vxl", "-s 1 -o utput", "utput",
     "zorvgen: warning: '--output' read as the letters -, o with the value 'utput'; did you mean -o?\n"
     "zorvgen: warning: ignoring 'm.vxl': not an option\n"},
    {"long_seed", "--seed 5 -o m.vxl", "-s 0 -o m.vxl", "m.vxl",
     "zorvgen: warning: '--seed' read as the letters -, s with the value 'eed' (seed 0); did you mean -s?\n"
     "zorvgen: warning: ignoring '5': not an option\n"},
    {"long_word_with_a_d", "-s 3 -o m.vxl --dry-run", "-s 3 -o m.vxl -d", "m.vxl",
     "zorvgen: warning: '--dry-run' read as the letters -, d, r, y, -, r, u, n, so d draws the start regions\n"},
    {"seed_without_digits", "-s abc -o m.vxl", "-s 0 -o m.vxl", "m.vxl",
     "zorvgen: warning: seed 'abc' read as seed 0\n"},
    {"seed_in_hexadecimal", "-s 0x10 -o m.vxl", "-s 0 -o m.vxl", "m.vxl",
     "zorvgen: warning: seed '0x10' read as seed 0\n"},
    {"text_after_the_seed", "-s12abc -o m.vxl", "-s 12 -o m.vxl", "m.vxl",
     "zorvgen: warning: seed '12abc' read as seed 12\n"},
    {"unknown_letter_in_a_group", "-xs 4 -o m.vxl", "-s 4 -o m.vxl", "m.vxl",
     "zorvgen: warning: ignoring unknown option letter 'x' in '-xs'\n"},
    {"words_after_a_lone_dash", "-s 4 -o m.vxl - -d", "-s 4 -o m.vxl", "m.vxl",
     "zorvgen: warning: ignoring '-d': not an option\n"},
};

class WarningTest : public testing::TestWithParam<WarningCase> {};

TEST_P(WarningTest, WarnsOnStandardErrorAndChangesNothingElse) {
  const WarningCase& c = GetParam();
  // Two folders, since both runs write a file of the same name.
  TempDir surprising, plain;
  const RunResult run = run_script(surprising.path(), std::string("exec \"$ZORVGEN\" ") + c.arguments);
  const RunResult same = run_script(plain.path(), std::string("exec \"$ZORVGEN\" ") + c.same_run);
  EXPECT_EQ(run.err, c.warnings);
  EXPECT_EQ(same.err, "");
  EXPECT_EQ(run.status, same.status);
  EXPECT_EQ(run.out, same.out);
  const std::string written = sha256_of_file(surprising.file(c.written));
  EXPECT_FALSE(written.empty());
  EXPECT_EQ(written, sha256_of_file(plain.file(c.written)));
}

INSTANTIATE_TEST_SUITE_P(Zorvgen, WarningTest, testing::ValuesIn(WARNING_CASES),
                         [](const testing::TestParamInfo<WarningCase>& info) { return std::string(info.param.name); });

}  // namespace
