// How the writer treats the file it writes to: replaced whole or not at all.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "map/map.h"
#include "support/test_support.h"

using namespace zorv;

namespace {

// Each test writes the shared test map into its own temporary folder, then checks size, mode and
// the folder's complete listing, so a leftover temporary file fails it as surely as a damaged map.
// Failures are provoked with a missing folder or a lowered file-size limit, and the reported errno
// is checked. The size below is that of a cleared map: 512 * 512 columns of one 4-byte span each,
// 1048576 bytes.
constexpr long long EMPTY_MAP_BYTES = 1048576;

mode_t permission_bits(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
  // The mask drops the file type and keeps the setuid, setgid and sticky bits along with the nine
  // access bits.
  return info.st_mode & 07777;
}

// A file-size limit makes the writes fail part-way, as a full disk would.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    // By default SIGXFSZ ends the process; ignored, it lets the write past the limit fail with
    // EFBIG instead.
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    // Only the soft limit drops, because an unprivileged process could not raise a lowered hard
    // limit again.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit saved_{};
  void (*old_handler_)(int) = nullptr;
};

TEST(VxlOutput, NewFileGetsThePermissionsOfAPlainCreate) {
  clear_map();
  TempDir dir;
  const std::string path = dir.file("map.vxl");
  // The umask belongs to the whole process, so it is put back before any assertion can leave the
  // test. A plain create asks for 0666, and 0666 & ~027 gives 0640.
  const mode_t saved = umask(027);
  const bool written = write_test_map(path.c_str());
  umask(saved);
  ASSERT_TRUE(written);
  EXPECT_EQ(permission_bits(path), 0640u);
  EXPECT_EQ(file_size(path), EMPTY_MAP_BYTES);
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"map.vxl"});
}

TEST(VxlOutput, ReplacedFileKeepsItsPermissionBitsAndOwner) {
  clear_map();
  TempDir dir;
  const std::string path = dir.file("map.vxl");
  write_text(path, "an older map");
  ASSERT_EQ(chmod(path.c_str(), 0604), 0);
  // Giving a file to another owner normally takes root, so other users check the permission bits
  // alone.
  const bool may_chown = geteuid() == 0;
  if (may_chown) {
    ASSERT_EQ(chown(path.c_str(), 4321, 8765), 0);
  }
  ASSERT_TRUE(write_test_map(path.c_str()));
  EXPECT_EQ(file_size(path), EMPTY_MAP_BYTES);
  EXPECT_EQ(permission_bits(path), 0604u);
  if (may_chown) {
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 4321u);
    EXPECT_EQ(info.st_gid, 8765u);
  }
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"map.vxl"});
}

TEST(VxlOutput, MissingFolderFailsBeforeTouchingTheMap) {
  clear_map();
  test_map().fill_column(7, 8, 0, 0, 0x80123456u);
  TempDir dir;
  const std::string path = dir.file("missing/map.vxl");
  int reason = 0;
  EXPECT_FALSE(write_test_map(path.c_str(), &reason));
  EXPECT_EQ(reason, ENOENT);
  EXPECT_TRUE(names_in(dir.path()).empty());
  EXPECT_EQ(test_map().solid(7, 8, 0), 1);  // still in generation order
}

TEST(VxlOutput, WriteErrorLeavesAnExistingFileUntouched) {
  clear_map();
  TempDir dir;
  const std::string path = dir.file("map.vxl");
  write_text(path, "an older map");
  int reason = 0;
  {
    // 65536 bytes is a sixteenth of the empty map, so the write cannot complete. The block ends
    // the limit before the checks run.
    FileSizeLimit limit(65536);
    EXPECT_FALSE(write_test_map(path.c_str(), &reason));
  }
  EXPECT_EQ(reason, EFBIG);
  EXPECT_EQ(read_text(path), "an older map");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"map.vxl"});
}

TEST(VxlOutput, WriteErrorLeavesNoNewFile) {
  clear_map();
  TempDir dir;
  int reason = 0;
  {
    FileSizeLimit limit(65536);
    EXPECT_FALSE(write_test_map(dir.file("map.vxl").c_str(), &reason));
  }
  EXPECT_EQ(reason, EFBIG);
  EXPECT_TRUE(names_in(dir.path()).empty());
}

TEST(VxlOutput, SymbolicLinkIsWrittenThrough) {
  clear_map();
  // Separate folders show on which side of the link a stray file would appear.
  TempDir links;
  TempDir files;
  const std::string target = files.file("real.vxl");
  write_text(target, "an older map");
  const std::string link = links.file("map.vxl");
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  ASSERT_TRUE(write_test_map(link.c_str()));
  // Renaming a new file over the link's own path would have turned it into a regular file.
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(file_size(target), EMPTY_MAP_BYTES);
  EXPECT_EQ(names_in(links.path()), std::vector<std::string>{"map.vxl"});
  EXPECT_EQ(names_in(files.path()), std::vector<std::string>{"real.vxl"});
}

}  // namespace
