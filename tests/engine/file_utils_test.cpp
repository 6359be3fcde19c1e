#include "kw/file_utils.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "kw/log.h"

namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;

struct RecordingLog final : kw::Log {
  std::vector<std::string> lines;
  void write(const std::string& line) override { lines.push_back(line); }
};

class FileUtilsTest : public testing::Test {
 protected:
  FileUtilsTest() { files_.setSearchPaths({"2x"}); }
  ~FileUtilsTest() override { std::filesystem::remove_all(base_); }

  static std::filesystem::path makeFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kw-files-XXXXXX").string();
    return mkdtemp(pattern.data());
  }

  void put(const std::string& relative, const std::string& contents) {
    const std::filesystem::path path = root_ / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << contents;
  }
  std::string under(const std::string& relative) const { return (root_ / relative).string(); }

  // The resources live one level down, so that a file beside them exists to be refused.
  std::filesystem::path base_ = makeFolder();
  std::filesystem::path root_ = base_ / "res";
  RecordingLog log_;
  kw::FileUtils files_{root_, log_};
};

TEST_F(FileUtilsTest, SearchPathsComeFirstThenTheRoot) {
  put("2x/both.txt", "2x");
  put("both.txt", "root");
  put("rootonly.txt", "root");
  put("2x/common/deep.txt", "deep");
  std::filesystem::create_directories(root_ / "2x/folder");

  EXPECT_EQ(files_.fullPathForFilename("both.txt"), under("2x/both.txt"));
  EXPECT_EQ(files_.fullPathForFilename("rootonly.txt"), under("rootonly.txt"));
  EXPECT_EQ(files_.fullPathForFilename("common/deep.txt"), under("2x/common/deep.txt"));
  EXPECT_EQ(files_.fullPathForFilename("missing.txt"), "");
  EXPECT_EQ(files_.fullPathForFilename("folder"), "") << "a folder is not a file";
  EXPECT_EQ(files_.fullPathForFilename(""), "");
  EXPECT_EQ(files_.readFile("both.txt"), "2x");
  EXPECT_TRUE(log_.lines.empty());
}

TEST_F(FileUtilsTest, NamesThatLeaveTheResourcesAreRefusedAndLoggedOnce) {
  put("2x/inside.txt", "x");
  put("../outside.txt", "x");
  for (const std::string name : {"../outside.txt", "2x/../2x/inside.txt", "/etc/hostname"}) {
    EXPECT_EQ(files_.fullPathForFilename(name), "") << name;
    EXPECT_FALSE(files_.isFileExist(name)) << name;
  }
  EXPECT_THAT(log_.lines,
              ElementsAre(HasSubstr("../outside.txt"), HasSubstr("2x/../2x/inside.txt"), HasSubstr("/etc/hostname")));
}

TEST_F(FileUtilsTest, ReadsPropertyListsOfTheKindAskedFor) {
  put("2x/dict.plist", "<plist><dict><key>a</key><integer>1</integer></dict></plist>");
  put("2x/array.plist", "<plist><array><string>x</string></array></plist>");
  EXPECT_EQ(files_.dictionaryFromFile("dict.plist").at("a"), kw::Value(1));
  EXPECT_EQ(files_.arrayFromFile("array.plist"), kw::ValueVector{kw::Value("x")});
  EXPECT_EQ(files_.valueFromPlist("array.plist").type(), kw::Value::Type::Vector);
  EXPECT_TRUE(log_.lines.empty());
}

TEST_F(FileUtilsTest, ReadsWholeFilesByteForByte) {
  std::string large;  // several read chunks and a part of one, every byte value, NULs included
  for (std::size_t i = 0; i < 40000; ++i) large.push_back(static_cast<char>((i * 7 + i / 256) % 256));
  const std::pair<const char*, std::string> cases[] = {{"empty.bin", ""}, {"one.bin", "x"}, {"large.bin", large}};
  for (const auto& [name, contents] : cases) {
    put(std::string("2x/") + name, contents);
    const std::optional<std::string> read = files_.readFile(name);
    ASSERT_TRUE(read) << name;
    EXPECT_EQ(*read, contents) << name;
  }
  EXPECT_TRUE(log_.lines.empty());
}

TEST_F(FileUtilsTest, ProblemsGiveEmptyResultsAndOneClearLinePerFile) {
  put("2x/array.plist", "<plist><array/></plist>");
  put("2x/broken.plist", "<plist><dict><key>a</key>");
  put("2x/html.plist", "<html/>");
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_TRUE(files_.dictionaryFromFile("array.plist").empty());
    EXPECT_TRUE(files_.dictionaryFromFile("broken.plist").empty());
    EXPECT_TRUE(files_.arrayFromFile("html.plist").empty());
    EXPECT_TRUE(files_.dictionaryFromFile("absent.plist").empty());
  }
  EXPECT_THAT(log_.lines,
              ElementsAre(AllOf(HasSubstr("array.plist"), HasSubstr("an array where a dictionary was expected")),
                          AllOf(HasSubstr("broken.plist"), HasSubstr("invalid XML")),
                          AllOf(HasSubstr("html.plist"), HasSubstr("root element is <html>")),
                          AllOf(HasSubstr("Missing file: absent.plist"))));
}

}  // namespace
