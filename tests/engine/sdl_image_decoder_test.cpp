#include "kw/sdl/sdl_image_decoder.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "huge_png.h"
#include "kw/file_utils.h"
#include "kw/log.h"
#include "kw/picture_limits.h"
#include "kw/texture.h"

namespace {

namespace fs = std::filesystem;

class SdlImageDecoderTest : public testing::Test {
 protected:
  ~SdlImageDecoderTest() override { fs::remove_all(folder_); }

  static fs::path makeFolder() {
    std::string pattern = (fs::temp_directory_path() / "kw-images-XXXXXX").string();
    return mkdtemp(pattern.data());
  }

  // Saves RGBA bytes (rows top to bottom) with SDL_image's own writer.
  std::string save(const std::string& name, int width, int height, std::vector<std::uint8_t> rgba, bool jpeg) {
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), width, height, 32, width * 4, SDL_PIXELFORMAT_RGBA32);
    EXPECT_TRUE(surface) << SDL_GetError();
    const std::string path = (folder_ / name).string();
    EXPECT_EQ(jpeg ? IMG_SaveJPG(surface, path.c_str(), 95) : IMG_SavePNG(surface, path.c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(surface);
    return path;
  }

  std::string put(const std::string& name, const std::string& bytes) {
    const fs::path path = folder_ / name;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }

  fs::path folder_ = makeFolder();
  kw::sdl::SdlImageDecoder decoder_;
};

// The start of a JPEG up to its frame header (after an application segment, as cameras write
// it), declaring the given size; no image data follows.
std::string jpegHeader(std::uint16_t width, std::uint16_t height) {
  std::string jpeg("\xFF\xD8", 2);
  jpeg += std::string("\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 18);
  jpeg += std::string("\xFF\xFF\xC0\x00\x11\x08", 6);  // a fill byte, then SOF0: length 17, 8 bits
  jpeg += static_cast<char>(height >> 8);
  jpeg += static_cast<char>(height & 0xFF);
  jpeg += static_cast<char>(width >> 8);
  jpeg += static_cast<char>(width & 0xFF);
  jpeg += std::string("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 10);
  return jpeg;
}

// A bitmap header declaring the given size, with no pixels after it.
std::string bmpHeader(std::int32_t width, std::int32_t height) {
  std::string bmp = "BM";
  const auto u32 = [&bmp](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bmp += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  u32(54), u32(0), u32(54), u32(40), u32(static_cast<std::uint32_t>(width)), u32(static_cast<std::uint32_t>(height));
  bmp += std::string("\x01\x00\x18\x00", 4);  // one plane, 24 bits
  for (int i = 0; i < 6; ++i) u32(0);
  return bmp;
}

// SDL's allocations, watched: the largest asked for, and any over a ceiling refused (so that a
// decoder that would take gigabytes fails instead of taking them).
class AllocationWatch {
 public:
  static constexpr std::size_t kCeiling = 256u << 20;

  AllocationWatch() {
    SDL_GetMemoryFunctions(&malloc_, &calloc_, &realloc_, &free_);
    largest_ = 0;
    SDL_SetMemoryFunctions(watchedMalloc, watchedCalloc, watchedRealloc, std::free);
  }
  ~AllocationWatch() { SDL_SetMemoryFunctions(malloc_, calloc_, realloc_, free_); }
  AllocationWatch(const AllocationWatch&) = delete;
  AllocationWatch& operator=(const AllocationWatch&) = delete;

  std::size_t largest() const { return largest_; }

 private:
  static bool allowed(std::size_t size) {
    std::size_t seen = largest_.load();
    while (size > seen && !largest_.compare_exchange_weak(seen, size)) {
    }
    return size <= kCeiling;
  }
  static void* watchedMalloc(std::size_t size) { return allowed(size) ? std::malloc(size) : nullptr; }
  static void* watchedCalloc(std::size_t count, std::size_t size) {
    return allowed(count * size) ? std::calloc(count, size) : nullptr;
  }
  static void* watchedRealloc(void* block, std::size_t size) {
    return allowed(size) ? std::realloc(block, size) : nullptr;
  }

  static inline std::atomic<std::size_t> largest_{0};
  SDL_malloc_func malloc_ = nullptr;
  SDL_calloc_func calloc_ = nullptr;
  SDL_realloc_func realloc_ = nullptr;
  SDL_free_func free_ = nullptr;
};

TEST_F(SdlImageDecoderTest, PngKeepsEveryByteIncludingPartialAlpha) {
  // 3×2 so that rows are not a multiple of the surface's alignment.
  const std::vector<std::uint8_t> pixels{255, 0,  0,  255, 0,  255, 0,  128, 0,   0,   255, 0,
                                         10,  20, 30, 40,  50, 60,  70, 80,  255, 255, 255, 255};
  std::string error;
  const auto image = decoder_.decode(save("small.png", 3, 2, pixels, false), &error);
  ASSERT_TRUE(image) << error;
  EXPECT_EQ(image->width, 3);
  EXPECT_EQ(image->height, 2);
  EXPECT_EQ(image->rgba, pixels);
}

TEST_F(SdlImageDecoderTest, JpegDecodesToOpaquePixels) {
  std::vector<std::uint8_t> orange;
  for (int i = 0; i < 16 * 16; ++i) orange.insert(orange.end(), {240, 120, 20, 255});
  std::string error;
  const auto image = decoder_.decode(save("photo.jpg", 16, 16, orange, true), &error);
  ASSERT_TRUE(image) << error;
  ASSERT_EQ(image->rgba.size(), orange.size());
  for (std::size_t i = 0; i < orange.size(); ++i) {
    EXPECT_NEAR(image->rgba[i], orange[i], 6) << "byte " << i;  // JPEG is lossy
  }
}

TEST_F(SdlImageDecoderTest, UnreadableFilesGiveNothingAndAReason) {
  std::ofstream(folder_ / "fake.png") << "this is not a picture";
  for (const fs::path& path : {folder_ / "fake.png", folder_ / "absent.png"}) {
    std::string error;
    EXPECT_FALSE(decoder_.decode(path.string(), &error)) << path;
    EXPECT_FALSE(error.empty()) << path;
  }
  EXPECT_FALSE(decoder_.decode((folder_ / "absent.png").string(), nullptr));
}

struct OversizedPicture {
  const char* label;
  std::string (*bytes)();  // made only by the case that needs them
  const char* declared;
  friend void PrintTo(const OversizedPicture& p, std::ostream* out) { *out << p.label; }
};

class SdlImageDecoderOversized : public SdlImageDecoderTest, public testing::WithParamInterface<OversizedPicture> {};

// A small file may declare a picture of gigabytes; it is refused from its header, before the
// decoder allocates anything for its pixels.
TEST_P(SdlImageDecoderOversized, IsRefusedFromItsHeaderWithoutAllocatingForIt) {
  const std::string path = put(GetParam().label, GetParam().bytes());
  std::string error;
  std::shared_ptr<const kw::Image> image;
  std::size_t largest = 0;
  {
    const AllocationWatch watch;
    image = decoder_.decode(path, &error);
    largest = watch.largest();
  }
  EXPECT_FALSE(image);
  EXPECT_THAT(error, testing::HasSubstr(std::string("declares ") + GetParam().declared));
  EXPECT_LT(largest, std::size_t{1} << 20) << "bytes asked of SDL for one allocation";
}

INSTANTIATE_TEST_SUITE_P(
    SdlImageDecoder, SdlImageDecoderOversized,
    testing::Values(OversizedPicture{"huge.png", [] { return kwtest::blackPng(30000, 30000); }, "30000x30000"},
                    OversizedPicture{"wide.png", [] { return kwtest::blackPng(kw::kMaxPictureSide + 1, 1); }, "8193x1"},
                    OversizedPicture{"many.png", [] { return kwtest::blackPng(4097, 4097); }, "4097x4097"},
                    OversizedPicture{"huge.jpg", [] { return jpegHeader(30000, 30000); }, "30000x30000"},
                    OversizedPicture{"huge.bmp", [] { return bmpHeader(30000, -30000); }, "30000x30000"}),
    [](const testing::TestParamInfo<OversizedPicture>& row) {
      std::string name = row.param.label;
      name[name.find('.')] = '_';
      return name;
    });

TEST_F(SdlImageDecoderTest, PicturesUpToTheLimitStillDecode) {
  std::string error;
  const auto image = decoder_.decode(put("long.png", kwtest::blackPng(kw::kMaxPictureSide, 2)), &error);
  ASSERT_TRUE(image) << error;
  EXPECT_EQ(image->width, static_cast<int>(kw::kMaxPictureSide));
  EXPECT_EQ(image->height, 2);
  EXPECT_EQ(image->rgba[0], 0);
  EXPECT_EQ(image->rgba[3], 255);
}

// Through the texture cache, as the game loads it: the placeholder and one line.
TEST_F(SdlImageDecoderTest, AnOversizedPictureShowsThePlaceholderWithOneLogLine) {
  struct RecordingLog final : kw::Log {
    std::vector<std::string> lines;
    void write(const std::string& line) override { lines.push_back(line); }
  } log;
  put("2x/cards/huge.png", kwtest::blackPng(30000, 30000));
  kw::FileUtils files(folder_, log);
  files.setSearchPaths({"2x"});
  kw::TextureCache cache(files, decoder_, log);
  for (int attempt = 0; attempt < 3; ++attempt) {
    const auto texture = cache.load("cards/huge.png");
    EXPECT_TRUE(texture->placeholder);
    EXPECT_EQ(texture->image, kw::placeholderImage());
  }
  EXPECT_THAT(log.lines, testing::ElementsAre(testing::AllOf(testing::HasSubstr("Broken picture: cards/huge.png"),
                                                             testing::HasSubstr("30000x30000"))));
}

}  // namespace
