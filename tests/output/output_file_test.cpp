// The safe output's less common branches, each run in a process of its own
// (another user, a file-size limit, a filesystem without unnamed files), so
// that no test forks a process that already has threads.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "support/test_support.h"

extern char** environ;

namespace {

constexpr uid_t NOBODY = 65534;
const std::string OLD_BYTES = "an older file";

// 100 kB that no old file holds.
std::string new_bytes() {
  std::string bytes;
  // The letters repeat every 23 bytes, which does not divide a 4096-byte block: byte 4096 is 'C',
  // not 'A', so a misplaced block shows. The length is far above the 4096-byte limit of the
  // failing writes.
  for (int i = 0; i < 100000; ++i) bytes += static_cast<char>('A' + i % 23);
  return bytes;
}

enum class Filesystem { unnamed_files, named_temporary };
// still_there checks that the target exists, not what it holds.
enum class Expect { old_bytes, new_bytes, absent, still_there };

struct WriterCase {
  const char* name;
  bool as_nobody;
  long long file_size_limit;
  // Makes the folder and the target; the folder is the run's.
  std::function<void(const std::string& folder, const std::string& target)> setup;
  int status;      // 0 or the errno value
  Expect target;
  mode_t mode;     // the target's bits afterwards; 0: not checked
  uid_t owner;     // checked when not 0
  gid_t group;
};

struct WriterParam {
  WriterCase c;
  Filesystem filesystem;
};

void PrintTo(const WriterParam& p, std::ostream* os) { *os << p.c.name; }

void chown_to(const std::string& path, uid_t owner) { ASSERT_EQ(chown(path.c_str(), owner, owner), 0) << path; }

// FolderFlush borrows the first entry for its settings, no other user and no size limit, so that
// entry must keep them.
const std::vector<WriterCase> WRITER_CASES = {
    {"replacement_keeps_set_id_bits_and_owner", false, 0,
     [](const std::string&, const std::string& target) {
       write_text(target, OLD_BYTES);
       // chown can clear the set-id bits, so the mode is set after it.
       ASSERT_EQ(chown(target.c_str(), 4321, 8765), 0);
       ASSERT_EQ(chmod(target.c_str(), 06755), 0);
     },
     0, Expect::new_bytes, 06755, 4321, 8765},
    {"read_only_target_is_refused", true, 0,
     [](const std::string& folder, const std::string& target) {
       // NOBODY owns the folder and could replace files in it, so the target's missing write bit
       // alone is what brings EACCES.
       chown_to(folder, NOBODY);
       write_text(target, OLD_BYTES);
       chown_to(target, NOBODY);
       ASSERT_EQ(chmod(target.c_str(), 0444), 0);
     },
     EACCES, Expect::old_bytes, 0444, 0, 0},
    {"root_replaces_a_read_only_target", false, 0,
     [](const std::string&, const std::string& target) {
       write_text(target, OLD_BYTES);
       ASSERT_EQ(chmod(target.c_str(), 0444), 0);
     },
     0, Expect::new_bytes, 0444, 0, 0},
    {"folder_without_room_is_written_in_place", true, 0,
     [](const std::string&, const std::string& target) {
       write_text(target, OLD_BYTES);
       // The folder belongs to the test's user with mode 0755, so NOBODY can create nothing in it
       // but may write to this 0666 target.
       ASSERT_EQ(chmod(target.c_str(), 0666), 0);
     },
     0, Expect::new_bytes, 0666, 0, 0},
    {"folder_without_room_cuts_a_longer_target_to_the_new_file", true, 0,
     [](const std::string&, const std::string& target) {
       // 200013 bytes that begin with the very bytes of the new file: the comparison passes only
       // if everything past 100000 is cut off.
       write_text(target, new_bytes() + new_bytes() + OLD_BYTES);
       ASSERT_EQ(chmod(target.c_str(), 0666), 0);
     },
     0, Expect::new_bytes, 0666, 0, 0},
    {"folder_without_room_takes_no_new_file", true, 0, [](const std::string&, const std::string&) {}, EACCES,
     Expect::absent, 0, 0, 0},
    {"in_place_target_survives_a_failed_write", true, 4096,
     [](const std::string&, const std::string& target) {
       // An in-place write that stops at the 4096-byte limit may already have changed the target,
       // so its old bytes are not expected, only the file and its mode.
       write_text(target, OLD_BYTES);
       ASSERT_EQ(chmod(target.c_str(), 0666), 0);
     },
     EFBIG, Expect::still_there, 0666, 0, 0},
    {"write_error_keeps_the_old_file", false, 4096,
     [](const std::string&, const std::string& target) { write_text(target, OLD_BYTES); }, EFBIG,
     Expect::old_bytes, 0, 0, 0},
    {"write_error_leaves_no_new_file", false, 4096, [](const std::string&, const std::string&) {}, EFBIG,
     Expect::absent, 0, 0, 0},
};

std::vector<WriterParam> writer_params() {
  std::vector<WriterParam> params;
  for (const WriterCase& c : WRITER_CASES)
    for (Filesystem f : {Filesystem::unnamed_files, Filesystem::named_temporary}) params.push_back({c, f});
  return params;
}

// Spawned, never forked: this process already runs threads.
// faults: more settings for the preloaded fault library.
int run_writer(const WriterParam& p, const std::string& target, const std::string& source,
               const std::vector<std::string>& faults = {}) {
  std::vector<std::string> words = {OUTPUT_WRITER_PATH, std::to_string(p.c.as_nobody ? long(NOBODY) : -1L),
                                    std::to_string(p.c.file_size_limit), target, source};
  std::vector<std::string> environment;
  // The child gets a copy, so the settings added below never reach this process or later runs.
  for (char** e = environ; *e; ++e) environment.emplace_back(*e);
  if (p.filesystem == Filesystem::named_temporary) {
    environment.emplace_back("LD_PRELOAD=" FAULT_INJECTION_PATH);
    environment.emplace_back("ZORV_FAULT_NO_TMPFILE=1");
  }
  if (!faults.empty()) {
    // For named_temporary the library is already in the list, so no second LD_PRELOAD entry is
    // added.
    if (p.filesystem != Filesystem::named_temporary) environment.emplace_back("LD_PRELOAD=" FAULT_INJECTION_PATH);
    environment.insert(environment.end(), faults.begin(), faults.end());
  }
  std::vector<char*> argv, envp;
  // The pointers go into the strings themselves, so both string lists must be complete by now:
  // growing one could move its strings. posix_spawn needs a null at the end of both arrays.
  for (std::string& w : words) argv.push_back(w.data());
  for (std::string& e : environment) envp.push_back(e.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  pid_t child = 0;
  if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
  int status = 0;
  waitpid(child, &status, 0);
  // A child killed by a signal gives -1, as does a failed spawn, which matches no expected status.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class WriterTest : public testing::TestWithParam<WriterParam> {};

TEST_P(WriterTest, TargetIsOldOrNewAndNoTemporaryRemains) {
  const WriterParam& p = GetParam();
  // Root is needed to switch to NOBODY, to give files to another owner, or to pass a read-only
  // mode. The last is known only by the name, so a case relying on it must start with "root_".
  const bool needs_root = p.c.as_nobody || p.c.owner != 0 || std::string(p.c.name).rfind("root_", 0) == 0;
  if (needs_root && geteuid() != 0) GTEST_SKIP() << "needs root to act as other users";
  if (p.filesystem == Filesystem::named_temporary && ZORV_SANITIZED) GTEST_SKIP() << "no preloading under sanitizers";
  TempDir base;
  // NOBODY has to pass through this folder to reach the target and the source.
  ASSERT_EQ(chmod(base.path().c_str(), 0755), 0);
  const std::string folder = base.file("out");
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  const std::string target = folder + "/file";
  p.c.setup(folder, target);
  // An ASSERT that fails in the setup returns from the setup alone, so the test has to stop here
  // itself.
  if (HasFatalFailure()) return;
  const std::string source = base.file("source");
  // The source lies outside the target's folder, which must list nothing but the target at the
  // end.
  write_text(source, new_bytes());

  EXPECT_EQ(run_writer(p, target, source), p.c.status);

  const bool exists = std::filesystem::exists(target);
  switch (p.c.target) {
    case Expect::old_bytes: EXPECT_EQ(read_text(target), OLD_BYTES); break;
    case Expect::new_bytes: EXPECT_EQ(read_text(target), new_bytes()); break;
    case Expect::absent: EXPECT_FALSE(exists); break;
    case Expect::still_there: EXPECT_TRUE(exists); break;
  }
  struct stat info {};
  if (exists && p.c.mode != 0) {
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, p.c.mode);
    if (p.c.owner != 0) {
      EXPECT_EQ(info.st_uid, p.c.owner);
      EXPECT_EQ(info.st_gid, p.c.group);
    }
  }
  EXPECT_EQ(names_in(folder), exists ? std::vector<std::string>{"file"} : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Output, WriterTest, testing::ValuesIn(writer_params()),
                         [](const testing::TestParamInfo<WriterParam>& info) {
                           return std::string(info.param.c.name) +
                                  (info.param.filesystem == Filesystem::unnamed_files ? "" : "_named_temporary");
                         });

// The file has its new name when the folder is flushed; a flush that fails
// is still a failure to report (the name may not survive a crash), and leaves
// no temporary file.
TEST(FolderFlush, FailureIsReported) {
  if (ZORV_SANITIZED) GTEST_SKIP() << "no preloading under sanitizers";
  for (Filesystem filesystem : {Filesystem::unnamed_files, Filesystem::named_temporary}) {
    TempDir base;
    const std::string folder = base.file("out");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    const std::string target = folder + "/file", source = base.file("source");
    write_text(target, OLD_BYTES);
    write_text(source, new_bytes());
    // Lends only its user and size settings; its setup is not run, so the target is written above
    // and root is not needed.
    const WriterParam p{WRITER_CASES[0], filesystem};
    // 5 is EIO on Linux, which the writer must pass on as its exit status.
    EXPECT_EQ(run_writer(p, target, source, {"ZORV_FAULT_FOLDER_FSYNC_ERRNO=5"}), EIO);
    // Unlike after a write error, the new bytes are in place although the run failed.
    EXPECT_EQ(read_text(target), new_bytes());
    EXPECT_EQ(names_in(folder), std::vector<std::string>{"file"});
  }
}

}  // namespace
