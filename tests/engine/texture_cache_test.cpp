/*
 * Checks that a texture cache hands out one shared texture per name, stands a placeholder in for
 * missing or undecodable files, and can let pixels go and read them again. Tests write a short
 * word as a picture's contents; the fake decoder answers it with a fixed picture or an error and
 * counts its calls per full path, so the counts tell a cached texture from a fresh decode. Two
 * tests at the end do without the fixture: one needs the cache destroyed while its texture lives
 * on, the other needs no cache.
 */
#include "kw/texture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <map>

#include "kw/file_utils.h"
#include "kw/log.h"

namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;

struct RecordingLog final : kw::Log {
  std::vector<std::string> lines;
  void write(const std::string& line) override { lines.push_back(line); }
};

// Decodes any file to a 2×3 picture, except files whose contents are "broken".
struct FakeDecoder final : kw::ImageDecoder {
  std::map<std::string, int> decodes;
  std::shared_ptr<const kw::Image> decode(const std::string& fullPath, std::string* error) override {
    // Counted before the contents are looked at, so failed decodes show up in the count as well.
    ++decodes[fullPath];
    std::string contents;
    // Reads just the first word, which is all the tests write.
    std::ifstream(fullPath) >> contents;
    if (contents == "broken") {
      *error = "not a PNG signature";
      return nullptr;
    }
    return std::make_shared<kw::Image>(kw::Image{2, 3, std::vector<std::uint8_t>(2 * 3 * 4, 7)});
  }
};

class TextureCacheTest : public testing::Test {
 protected:
  TextureCacheTest() { files_.setSearchPaths({"2x"}); }
  ~TextureCacheTest() override { std::filesystem::remove_all(root_); }

  // Static, because the initialiser of root_ calls it while the fixture is still being built.
  static std::filesystem::path makeFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kw-textures-XXXXXX").string();
    return mkdtemp(pattern.data());
  }

  void put(const std::string& relative, const std::string& contents) {
    std::filesystem::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative) << contents;
  }

  // Declared in the order they depend on each other: lookup needs the folder and the log, the
  // cache needs lookup, decoder and log.
  std::filesystem::path root_ = makeFolder();
  RecordingLog log_;
  kw::FileUtils files_{root_, log_};
  FakeDecoder decoder_;
  kw::TextureCache cache_{files_, decoder_, log_};
};

TEST_F(TextureCacheTest, DecodesEachPictureOnceAndKeepsItsName) {
  put("2x/cards/cat.png", "ok");
  const auto first = cache_.load("cards/cat.png");
  const auto second = cache_.load("cards/cat.png");
  // Compares pointers: the second load must return the very same texture, not an equal one.
  EXPECT_EQ(first, second);
  EXPECT_EQ(decoder_.decodes.size(), 1u);
  EXPECT_EQ(first->name, "cards/cat.png");
  EXPECT_EQ(first->width, 2);
  EXPECT_EQ(first->height, 3);
  EXPECT_FALSE(first->placeholder);
  EXPECT_TRUE(log_.lines.empty());
}

TEST_F(TextureCacheTest, MissingAndBrokenFilesShowThePlaceholderAndAreReportedOnce) {
  put("2x/broken.png", "broken");
  for (int attempt = 0; attempt < 3; ++attempt) {
    for (const std::string name : {"gone.png", "broken.png"}) {
      const auto texture = cache_.load(name);
      EXPECT_TRUE(texture->placeholder);
      EXPECT_EQ(texture->name, name);
      // The image is the shared placeholder, while the texture around it keeps the name that was
      // asked for.
      EXPECT_EQ(texture->image, kw::placeholderImage());
      EXPECT_EQ(texture->width, 128);
      EXPECT_EQ(texture->height, 128);
    }
  }
  // Six loads, one decode: gone.png never reaches the decoder, and the failure of broken.png is
  // remembered.
  EXPECT_EQ(decoder_.decodes.size(), 1u);
  EXPECT_THAT(log_.lines, ElementsAre(HasSubstr("Missing picture: gone.png"),
                                      AllOf(HasSubstr("broken.png"), HasSubstr("not a PNG signature"))));
}

TEST_F(TextureCacheTest, RemoveUnusedKeepsWhatIsStillHeld) {
  put("2x/a.png", "ok");
  put("2x/b.png", "ok");
  const auto held = cache_.load("a.png");
  // The result is dropped at once, so the cache is left as the sole holder of b.png, while a.png
  // is held by the test.
  cache_.load("b.png");
  cache_.removeUnused();
  EXPECT_EQ(cache_.size(), 1u);
  EXPECT_EQ(cache_.load("a.png"), held);
  EXPECT_FALSE(held->placeholder);
  cache_.load("b.png");
  EXPECT_EQ(decoder_.decodes[(root_ / "2x/a.png").string()], 1);
  EXPECT_EQ(decoder_.decodes[(root_ / "2x/b.png").string()], 2) << "b.png was forgotten and decoded again";
}

TEST_F(TextureCacheTest, PixelsLetGoOfAreReadAgainFromTheFileWhileItIsThere) {
  put("2x/cat.png", "ok");
  const auto cat = cache_.load("cat.png");
  const auto placeholder = cache_.load("gone.png");
  cat->releasePixels();
  placeholder->releasePixels();
  EXPECT_EQ(cat->image, nullptr);
  EXPECT_EQ(placeholder->image, kw::placeholderImage()) << "nothing to read it again from";
  ASSERT_NE(cat->pixels(), nullptr);
  EXPECT_EQ(cat->pixels()->width, 2);
  EXPECT_EQ(cat->image, nullptr) << "pixels read again are not kept";
  // One decode for the load and one for each of the two pixels() calls above, since what they read
  // is not kept.
  EXPECT_EQ(decoder_.decodes[(root_ / "2x/cat.png").string()], 3);

  std::filesystem::remove(root_ / "2x/cat.png");
  EXPECT_EQ(cat->pixels(), nullptr);
  // Asked a second time to show that the failed read is logged once.
  EXPECT_EQ(cat->pixels(), nullptr);
  EXPECT_THAT(log_.lines,
              ElementsAre(HasSubstr("Missing picture: gone.png"), "Cannot read cat.png again (the file is gone)"));
}

TEST(TextureWithoutCache, KeepsItsPixelsAndHasNoneOnceTheCacheIsGone) {
  RecordingLog log;
  std::string pattern = (std::filesystem::temp_directory_path() / "kw-textures-XXXXXX").string();
  const std::filesystem::path root = mkdtemp(pattern.data());
  std::filesystem::create_directories(root / "2x");
  std::ofstream(root / "2x/cat.png") << "ok";
  kw::FileUtils files{root, log};
  files.setSearchPaths({"2x"});
  FakeDecoder decoder;
  std::shared_ptr<kw::Texture> cat;
  {
    // The inner scope destroys the cache while cat keeps the texture alive.
    kw::TextureCache cache{files, decoder, log};
    cat = cache.load("cat.png");
  }
  cat->releasePixels();
  ASSERT_NE(cat->image, nullptr) << "with its cache gone it could not read them again";
  // Clearing the image by hand is how the test reaches the case of neither pixels nor cache, where
  // pixels() must return null.
  cat->image.reset();
  EXPECT_EQ(cat->pixels(), nullptr);
  std::filesystem::remove_all(root);
}

TEST(TexturePlaceholder, IsALoudCheckerboardInADarkFrame) {
  const auto image = kw::placeholderImage();
  ASSERT_EQ(image->width, 128);
  ASSERT_EQ(image->height, 128);
  ASSERT_EQ(image->rgba.size(), 128u * 128u * 4u);
  const auto pixel = [&](int x, int y) {
    // Rows lie one after another at four bytes a pixel: (36, 20) starts at byte (20 * 128 + 36) *
    // 4 = 10384.
    const auto* p = &image->rgba[static_cast<std::size_t>(y * 128 + x) * 4];
    return std::vector<int>{p[0], p[1], p[2], p[3]};
  };
  const std::vector<int> magenta{255, 0, 255, 255}, white{255, 255, 255, 255};
  EXPECT_LT(pixel(0, 0)[0], 64);
  EXPECT_LT(pixel(127, 64)[0], 64);
  // Going 16 pixels along one axis changes the colour, and going 16 along both brings it back,
  // which is what makes it a checkerboard.
  EXPECT_EQ(pixel(20, 20), magenta);
  EXPECT_EQ(pixel(36, 20), white);
  EXPECT_EQ(pixel(36, 36), magenta);
  EXPECT_EQ(kw::placeholderImage(), image) << "one shared instance";
}

}  // namespace
