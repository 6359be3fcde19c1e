/*
 * Runs a sprite frame cache against real files: a test writes plist sheets into a fresh temporary
 * folder, adds them by a name relative to the search path, then checks the frames and the lines
 * logged. The fixture builds file lookup, a stub picture decoder, a texture cache and the frame
 * cache on one recording log, which therefore holds what they say in order. String helpers join
 * the sheets from fragments, so a test can spell a value wrongly on purpose. As the decoder
 * reports one fixed size, a sheet's numbers alone decide whether a frame fits.
 */
#include "kw/sprite_frame_cache.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "kw/file_utils.h"
#include "kw/log.h"

namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

struct RecordingLog final : kw::Log {
  std::vector<std::string> lines;
  void write(const std::string& line) override { lines.push_back(line); }
};

// Every sheet picture decodes to 64×64 pixels.
struct SheetDecoder final : kw::ImageDecoder {
  // Path and error are ignored, so the picture files can hold a plain word instead of a real PNG;
  // they only have to exist.
  std::shared_ptr<const kw::Image> decode(const std::string&, std::string*) override {
    return std::make_shared<kw::Image>(kw::Image{64, 64, std::vector<std::uint8_t>(64 * 64 * 4)});
  }
};

std::filesystem::path makeFolder() {
  // mkdtemp overwrites the six X's in place, so the pattern must be a writable string; the path
  // returned copies the result before that string is destroyed.
  std::string pattern = (std::filesystem::temp_directory_path() / "kw-sheets-XXXXXX").string();
  return mkdtemp(pattern.data());
}

// A sheet with the given frames (each "<key>name</key><dict>...</dict>") and metadata entries.
std::string sheet(const std::string& frames, const std::string& metadata) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n<key>frames</key><dict>" + frames +
         "</dict>\n<key>metadata</key><dict>" + metadata + "</dict></dict></plist>\n";
}

// Entries are pasted in as they are, without escaping, so callers can pass markup such as <true/>
// next to the string entries.
std::string frame(const std::string& name, const std::string& entries) {
  return "<key>" + name + "</key><dict>" + entries + "</dict>\n";
}

std::string entry(const std::string& key, const std::string& value) {
  return "<key>" + key + "</key><string>" + value + "</string>";
}

class SpriteFrameCacheTest : public testing::Test {
 protected:
  SpriteFrameCacheTest() {
    // Names in the tests leave out "2x/": common/lulu.plist is found at 2x/common/lulu.plist.
    files_.setSearchPaths({"2x"});
    // Written for each test because sheets with kTexture name this picture; without it, loading
    // the texture would log a line and upset the checks on the log.
    put("2x/common/lulu.png", "pixels");
  }
  ~SpriteFrameCacheTest() override { std::filesystem::remove_all(root_); }

  void put(const std::string& relative, const std::string& contents) {
    // The stream would not create missing folders, so they are made first. The temporary stream
    // closes at the end of its statement, so the file is complete when put returns.
    std::filesystem::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative) << contents;
  }

  // The order of these members matters: each is built from ones declared above it, and destruction
  // runs the other way, so the frame cache goes first.
  std::filesystem::path root_ = makeFolder();
  RecordingLog log_;
  kw::FileUtils files_{root_, log_};
  SheetDecoder decoder_;
  kw::TextureCache textures_{files_, decoder_, log_};
  kw::SpriteFrameCache frames_{files_, textures_, log_};
};

struct Format {
  const char* label;
  std::string frames;
  std::string metadata;
  bool rotated;
  // googletest finds this by argument lookup and prints the label when a row fails, instead of the
  // raw bytes of the struct.
  friend void PrintTo(const Format& f, std::ostream* out) { *out << f.label; }
};

class SpriteFrameFormats : public SpriteFrameCacheTest, public testing::WithParamInterface<Format> {};

// The same picture as each packer format describes it.
TEST_P(SpriteFrameFormats, ReadTheSameFrame) {
  put("2x/common/lulu.plist", sheet(GetParam().frames, GetParam().metadata));
  frames_.addSpriteFramesWithFile("common/lulu.plist");
  ASSERT_EQ(frames_.size(), 1u);
  const auto cat = frames_.getSpriteFrameByName("cat.png");
  ASSERT_TRUE(cat);
  EXPECT_EQ(cat->name, "cat.png");
  EXPECT_EQ(cat->rect, (kw::Rect{{2, 4}, {10, 20}}));
  EXPECT_EQ(cat->rotated, GetParam().rotated);
  EXPECT_EQ(cat->offset, (kw::Vec2{1, -2}));
  // The format0 row writes the original height as -26, so this also checks that the sign is
  // dropped.
  EXPECT_EQ(cat->originalSize, (kw::Size{14, 26}));
  ASSERT_TRUE(cat->texture);
  EXPECT_EQ(cat->texture->name, "common/lulu.png") << "the texture lives beside its sheet";
  EXPECT_FALSE(cat->texture->placeholder);
  // Extra keys in the rows, such as sourceColorRect, spriteSize and aliases, must pass without a
  // word.
  EXPECT_THAT(log_.lines, IsEmpty());
}

// Must stay above kFormat2, which copies it while the file's globals are being initialised from
// top to bottom.
const std::string kTexture = entry("textureFileName", "lulu.png");
const std::string kFormat2 = "<key>format</key><integer>2</integer>" + kTexture;

// One picture in four spellings: format0 has a key per number, format1 and format2 use brace
// strings, format3 has other key names and uneven spaces inside the braces. The first two rows
// carry no rotation key and expect false. The lambda turns the label into the test's name, so
// labels must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    SpriteFrameCache, SpriteFrameFormats,
    testing::Values(
        Format{"format0",
               frame("cat.png",
                     "<key>x</key><real>2</real><key>y</key><integer>4</integer>"
                     "<key>width</key><integer>10</integer><key>height</key><integer>20</integer>"
                     "<key>offsetX</key><real>1</real><key>offsetY</key><real>-2</real>"
                     "<key>originalWidth</key><integer>14</integer>"
                     "<key>originalHeight</key><integer>-26</integer>"),
               "<key>format</key><integer>0</integer>" + kTexture, false},
        Format{"format1",
               frame("cat.png",
                     entry("frame", "{{2,4},{10,20}}") + entry("offset", "{1,-2}") + entry("sourceSize", "{14,26}")),
               "<key>format</key><integer>1</integer>" + kTexture, false},
        Format{"format2",
               frame("cat.png", entry("frame", "{{2,4},{10,20}}") + entry("offset", "{1,-2}") +
                                    "<key>rotated</key><true/>" + entry("sourceColorRect", "{{3,1},{10,20}}") +
                                    entry("sourceSize", "{14,26}")),
               "<key>format</key><integer>2</integer>" + kTexture, true},
        Format{"format3",
               frame("cat.png", entry("textureRect", "{ {2, 4}, {10 ,20} }") + entry("spriteSize", "{10,20}") +
                                    entry("spriteOffset", "{1,-2}") + "<key>textureRotated</key><true/>" +
                                    entry("spriteSourceSize", "{14,26}") + "<key>aliases</key><array/>"),
               "<key>format</key><integer>3</integer>" + kTexture, true}),
    [](const testing::TestParamInfo<Format>& row) { return std::string(row.param.label); });

TEST_F(SpriteFrameCacheTest, BadFramesAreSkippedAndLoggedOnceWhileTheRestLoad) {
  // Each row has one reason to be refused. A bad offset is enough even when the rectangle is good.
  // On the 64×64 texture outside.png ends at 60 + 10 = 70, and turnedout.png has a side of 70,
  // which fits neither upright nor turned.
  const std::pair<const char*, std::string> bad[] = {
      {"short.png", entry("frame", "{{1,2},{3}}")},
      {"unbraced.png", entry("frame", "{1,2},{3,4}")},
      {"trailing.png", entry("frame", "{{1,2},{3,4}} x")},
      {"words.png", entry("frame", "garbage")},
      {"negative.png", entry("frame", "{{1,2},{-3,4}}")},
      {"nan.png", entry("frame", "{{nan,2},{3,4}}")},
      {"offset.png", entry("frame", "{{1,2},{3,4}}") + entry("offset", "{1}")},
      {"noframe.png", entry("offset", "{0,0}")},
      {"outside.png", entry("frame", "{{60,60},{10,10}}")},
      {"turnedout.png", entry("frame", "{{0,0},{10,70}}") + "<key>rotated</key><true/>"},
  };
  // good.png ends exactly at the right edge, 0 + 64 = 64, and must still be accepted. plain.png
  // has a string where a dict belongs.
  std::string frames = frame("good.png", entry("frame", "{{0,0},{64,10}}")) + "<key>plain.png</key><string>x</string>";
  for (const auto& [name, entries] : bad) frames += frame(name, entries);
  put("2x/common/lulu.plist", sheet(frames, kFormat2));

  frames_.addSpriteFramesWithFile("common/lulu.plist");
  // The second add meets the same bad frames again and must not log them a second time.
  frames_.addSpriteFramesWithFile("common/lulu.plist");

  EXPECT_EQ(frames_.size(), 1u);
  EXPECT_TRUE(frames_.getSpriteFrameByName("good.png"));
  // Ten rows plus plain.png make 11 lines over both adds. The loop below accounts for ten of them;
  // plain.png's line is checked by this count alone.
  ASSERT_EQ(log_.lines.size(), std::size(bad) + 1);
  for (const auto& [name, entries] : bad) {
    EXPECT_EQ(std::count_if(log_.lines.begin(), log_.lines.end(),
                            [&](const std::string& line) {
                              // Both pieces must stand in the same line, so that a skipped frame
                              // can be traced to its sheet.
                              return line.find(std::string("frame ") + name + " skipped") != std::string::npos &&
                                     line.find("common/lulu.plist") != std::string::npos;
                            }),
              1)
        << name;
  }
}

TEST_F(SpriteFrameCacheTest, BrokenSheetsAddNothingAndSaySo) {
  put("2x/noframes.plist", "<plist><dict><key>metadata</key><dict/></dict></plist>");
  // The frame itself is valid, which leaves the unknown format number as the reason for refusing
  // the sheet.
  put("2x/future.plist",
      sheet(frame("a.png", entry("frame", "{{0,0},{1,1}}")), "<key>format</key><integer>9</integer>"));
  put("2x/html.plist", "<html/>");
  // absent.plist is never written. The order here is the order ElementsAre expects in the log.
  for (const char* name : {"absent.plist", "noframes.plist", "future.plist", "html.plist"}) {
    frames_.addSpriteFramesWithFile(name);
  }
  EXPECT_EQ(frames_.size(), 0u);
  EXPECT_THAT(log_.lines, ElementsAre(HasSubstr("absent.plist"), HasSubstr("noframes.plist has no \"frames\""),
                                      AllOf(HasSubstr("future.plist"), HasSubstr("format 9")),
                                      HasSubstr("root element is <html>")));
}

TEST_F(SpriteFrameCacheTest, TextureNameCanBeGivenOrDefaultsToTheSheetsName) {
  put("2x/blast.plist",
      sheet(frame("b1.png", entry("frame", "{{0,0},{8,8}}")), "<key>format</key><integer>2</integer>"));
  // Both pictures must exist, or the placeholder's log line would fail the check for an empty log.
  put("2x/blast.png", "pixels");
  put("2x/other/tex.png", "pixels");
  // The metadata names lulu.png, but the texture passed as the second argument below has to win
  // over it.
  put("2x/explicit.plist", sheet(frame("e1.png", entry("frame", "{{0,0},{8,8}}")), kFormat2));

  frames_.addSpriteFramesWithFile("blast.plist");
  frames_.addSpriteFramesWithFile("explicit.plist", "other/tex.png");

  // Stops the test here if a sheet failed to load, since the next lines dereference the lookups
  // without checking them.
  ASSERT_EQ(frames_.size(), 2u) << testing::PrintToString(log_.lines);
  EXPECT_EQ(frames_.getSpriteFrameByName("b1.png")->texture->name, "blast.png");
  EXPECT_EQ(frames_.getSpriteFrameByName("e1.png")->texture->name, "other/tex.png");
  EXPECT_THAT(log_.lines, IsEmpty());
}

TEST_F(SpriteFrameCacheTest, SheetsReadAheadAddTheSameFramesWithoutTheirFilesWhileExpected) {
  // One good frame, one bad in its file and one outside its texture: all three outcomes of adding.
  const std::string frames = frame("good.png", entry("frame", "{{1,2},{30,40}}") + "<key>rotated</key><true/>") +
                             frame("bad.png", entry("frame", "garbage")) +
                             frame("outside.png", entry("frame", "{{60,60},{10,10}}"));
  put("2x/common/lulu.plist", sheet(frames, kFormat2));
  put("2x/common/pepper.plist", sheet(frame("pepper_1.png", entry("frame", "{{0,0},{8,8}}")), kFormat2));
  frames_.addSpriteFramesWithFile("common/lulu.plist");
  // Copied by value, because removeSpriteFrames empties the cache before the comparison further
  // down.
  const kw::SpriteFrame read = *frames_.getSpriteFrameByName("good.png");
  const std::vector<std::string> linesOnAdd = log_.lines;
  ASSERT_THAT(linesOnAdd, ElementsAre(HasSubstr("bad.png skipped"), HasSubstr("outside.png skipped")));
  frames_.removeSpriteFrames();

  // A fresh engine's, with a log of its own: each says a thing once.
  RecordingLog log;
  // This second set of objects shares just the folder and the decoder with the fixture, so nothing
  // already loaded or logged there can affect it.
  kw::FileUtils files{root_, log};
  files.setSearchPaths({"2x"});
  kw::TextureCache textures{files, decoder_, log};
  kw::SpriteFrameCache ahead{files, textures, log};
  // Four names but three reads: lulu.plist is listed twice and read once. The absent sheet still
  // uses up a call that returns true, and false comes when no name is left.
  ahead.expectSheets({"common/lulu.plist", "common/absent.plist", "common/lulu.plist", "common/pepper.plist"});
  EXPECT_TRUE(ahead.readExpectedSheet());
  EXPECT_TRUE(ahead.readExpectedSheet());  // absent: left to be read (and reported) when added
  EXPECT_TRUE(ahead.readExpectedSheet());
  EXPECT_FALSE(ahead.readExpectedSheet());
  EXPECT_THAT(log.lines, IsEmpty()) << "reading ahead says nothing; adding says what it always did";
  EXPECT_EQ(ahead.size(), 0u) << "read, not added";

  // With the file gone, the frames below can come only from what was read ahead.
  std::filesystem::remove(root_ / "2x/common/lulu.plist");
  // The second round shows that removeSpriteFrames drops the frames but not the sheet read ahead.
  for (int game = 0; game < 2; ++game) {
    ahead.addSpriteFramesWithFile("common/lulu.plist");
    ahead.addSpriteFramesWithFile("common/pepper.plist");
    // good.png and pepper_1.png; the other two frames are refused as they were in the direct add.
    ASSERT_EQ(ahead.size(), 2u) << game;
    const kw::SpriteFrame& again = *ahead.getSpriteFrameByName("good.png");
    EXPECT_EQ(again.rect.origin.x, read.rect.origin.x);
    EXPECT_EQ(again.rect.size.height, read.rect.size.height);
    EXPECT_EQ(again.rotated, read.rotated);
    // The sheet gives no source size, so this compares the value filled in for a missing one.
    EXPECT_EQ(again.originalSize.width, read.originalSize.width);
    EXPECT_EQ(again.texture->name, "common/lulu.png");
    ahead.removeSpriteFrames();
  }
  // Same two lines, same text, same order as the direct add, and no repeats from the second round.
  EXPECT_EQ(log.lines, linesOnAdd);

  // No longer named, the sheet is let go of and read from its file, which is gone now.
  ahead.expectSheets({"common/pepper.plist"});
  ahead.addSpriteFramesWithFile("common/lulu.plist");
  EXPECT_EQ(ahead.size(), 0u);
  EXPECT_THAT(log.lines.back(), HasSubstr("Missing file: common/lulu.plist"));
  // This sheet's file is still on disk, so the check says that it still adds, not where it was
  // read from.
  ahead.addSpriteFramesWithFile("common/pepper.plist");
  EXPECT_TRUE(ahead.getSpriteFrameByName("pepper_1.png"));
}

TEST_F(SpriteFrameCacheTest, UnknownFrameNamesAreLoggedOncePerName) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_FALSE(frames_.getSpriteFrameByName("lulu_01.png"));
    EXPECT_FALSE(frames_.getSpriteFrameByName("lulu_02.png"));
  }
  // Four failed lookups, two lines.
  EXPECT_THAT(log_.lines, ElementsAre(HasSubstr("lulu_01.png"), HasSubstr("lulu_02.png")));

  put("2x/common/lulu.plist", sheet(frame("lulu_01.png", entry("frame", "{{0,0},{8,8}}")), kFormat2));
  frames_.addSpriteFramesWithFile("common/lulu.plist");
  // The earlier miss must not stick: once a sheet brings the name, the lookup finds it.
  EXPECT_TRUE(frames_.getSpriteFrameByName("lulu_01.png"));
  frames_.removeSpriteFrames();
  EXPECT_EQ(frames_.size(), 0u);
}

}  // namespace
