// A file put in place whole or not at all, with the disk failing part way through.
#include "kw/file_replacement.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

class FileReplacementTest : public ::testing::Test {
 protected:
  FileReplacementTest() {
    std::string pattern = (fs::temp_directory_path() / "kw-replace-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
  }
  ~FileReplacementTest() override {
    std::error_code ignored;
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(dir_, ignored);
  }
  static std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Everything in the folder but `keep`: what a failed or finished write left behind.
  std::vector<std::string> leftovers(const std::string& keep) const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(dir_))
      if (entry.path().filename() != keep) found.push_back(entry.path().filename().string());
    return found;
  }
  fs::path dir_;
};

// A full disk once went unnoticed: the file was left cut short and the write reported done.
TEST_F(FileReplacementTest, ADiskThatFillsUpPartWayLeavesTheOldFileAndSaysWhy) {
  const fs::path file = dir_ / "shot.png";
  { std::ofstream(file) << "the picture before"; }
  const std::string bytes(200000, 'p');
  std::size_t taken = 0;
  const kw::WriteCall fillsUp = [&taken](int fd, const char* data, std::size_t size) -> ssize_t {
    if (taken >= 65536) {
      errno = ENOSPC;
      return -1;
    }
    const std::size_t n = std::min<std::size_t>(size, 65536 - taken);
    taken += n;
    return ::write(fd, data, n);
  };
  std::string error;
  EXPECT_FALSE(kw::replaceFileWith(file, bytes, error, fillsUp));
  EXPECT_THAT(error, HasSubstr("writing failed"));
  EXPECT_THAT(error, HasSubstr("No space left on device"));
  EXPECT_EQ(contents(file), "the picture before");
  EXPECT_EQ(leftovers("shot.png"), std::vector<std::string>{}) << "the temporary file is removed";
}

TEST_F(FileReplacementTest, ShortAndInterruptedWritesStillWriteEveryByte) {
  const fs::path file = dir_ / "shot.png";
  std::string bytes;
  for (int i = 0; i < 10000; ++i) bytes += static_cast<char>(i * 7);
  int calls = 0;
  const kw::WriteCall stutters = [&calls](int fd, const char* data, std::size_t size) -> ssize_t {
    if (++calls % 3 == 0) {
      errno = EINTR;
      return -1;
    }
    return ::write(fd, data, std::min<std::size_t>(size, 13));
  };
  std::string error;
  ASSERT_TRUE(kw::replaceFileWith(file, bytes, error, stutters)) << error;
  EXPECT_EQ(contents(file), bytes);
  EXPECT_EQ(leftovers("shot.png"), std::vector<std::string>{});
}

TEST_F(FileReplacementTest, RefusesWhatCannotHoldAWholeFile) {
  fs::create_directory(dir_ / "a folder");
  fs::create_symlink("/dev/full", dir_ / "link to a device");
  const struct {
    fs::path path;
    const char* says;
  } cases[] = {
      {"/dev/full", "not a regular file"},
      {dir_ / "link to a device", "not a regular file"},
      {dir_ / "a folder", "not a regular file"},
      {dir_ / "no such folder" / "shot.png", "No such file or directory"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(kw::replaceFileWith(c.path, "png", error)) << c.path;
    EXPECT_THAT(error, HasSubstr(c.says)) << c.path;
  }
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir_ / "link to a device")));
}

TEST_F(FileReplacementTest, AFolderWithoutWritePermissionIsReportedWhereThatHolds) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write in any folder";
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
  std::string error;
  EXPECT_FALSE(kw::replaceFileWith(dir_ / "shot.png", "png", error));
  EXPECT_THAT(error, HasSubstr("Permission denied"));
}

TEST_F(FileReplacementTest, WritesThroughALinkOntoTheFileItNames) {
  { std::ofstream(dir_ / "real.png") << "old"; }
  fs::create_symlink(dir_ / "real.png", dir_ / "link.png");
  std::string error;
  ASSERT_TRUE(kw::replaceFileWith(dir_ / "link.png", "new", error)) << error;
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir_ / "link.png")));
  EXPECT_EQ(contents(dir_ / "real.png"), "new");
}

}  // namespace
