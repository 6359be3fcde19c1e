#include "kw/picture_header.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "kw/picture_limits.h"

namespace {

using Format = kw::PictureHeader::Format;

class MemoryBytes final : public kw::ByteSource {
 public:
  explicit MemoryBytes(std::string bytes) : bytes_(std::move(bytes)) {}
  std::size_t readAt(std::uint64_t offset, void* out, std::size_t size) override {
    ++reads;
    if (offset >= bytes_.size()) return 0;
    const std::size_t n = std::min<std::size_t>(size, bytes_.size() - offset);
    std::memcpy(out, bytes_.data() + offset, n);
    return n;
  }
  int reads = 0;

 private:
  std::string bytes_;
};

std::string png(std::uint32_t width, std::uint32_t height) {
  std::string b("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  for (const std::uint32_t v : {width, height}) {
    for (int shift = 24; shift >= 0; shift -= 8) b += static_cast<char>((v >> shift) & 0xFF);
  }
  return b + std::string("\x08\x06\0\0\0", 5);
}

std::string segment(unsigned char marker, const std::string& body) {
  const std::size_t length = body.size() + 2;
  return std::string{'\xFF', static_cast<char>(marker), static_cast<char>(length >> 8),
                     static_cast<char>(length & 0xFF)} +
         body;
}

std::string frame(std::uint16_t width, std::uint16_t height) {
  return std::string{8,
                     static_cast<char>(height >> 8),
                     static_cast<char>(height & 0xFF),
                     static_cast<char>(width >> 8),
                     static_cast<char>(width & 0xFF),
                     1,
                     1,
                     0x11,
                     0};
}

const std::string kSoi("\xFF\xD8", 2);

struct HeaderCase {
  const char* label;
  std::string bytes;
  Format format;
  std::uint32_t width, height;  // 0 × 0: refused with a reason
};

TEST(PictureHeader, ReadsTheDeclaredSizeOrSaysWhyNot) {
  const std::string app(std::string(40000, 'x'));  // a large segment is stepped over, not read
  const std::vector<HeaderCase> cases{
      {"png", png(2732, 2048), Format::png, 2732, 2048},
      {"png cut short", png(2732, 2048).substr(0, 20), Format::png, 0, 0},
      {"png without its header chunk first", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIDAT", 16) + std::string(8, 0),
       Format::png, 0, 0},
      {"jpeg after tables and fill bytes",
       kSoi + segment(0xE1, app) + segment(0xDB, std::string(65, 0)) + "\xFF\xFF" + segment(0xC2, frame(640, 480)),
       Format::jpeg, 640, 480},
      {"jpeg with its image data before any frame", kSoi + segment(0xDA, "xx"), Format::jpeg, 0, 0},
      {"jpeg whose frame gives no height", kSoi + segment(0xC0, frame(640, 0)), Format::jpeg, 0, 0},
      {"jpeg whose frame is cut short", kSoi + segment(0xC0, frame(640, 480)).substr(0, 7), Format::jpeg, 0, 0},
      {"jpeg with a segment of length zero", kSoi + std::string("\xFF\xE0\x00\x00", 4), Format::jpeg, 0, 0},
      {"jpeg with no marker where one belongs", kSoi + segment(0xE0, "ab") + "junk", Format::jpeg, 0, 0},
      {"jpeg of restart markers only", kSoi + std::string(4000, '\xFF') + std::string("\xD0\xFF\xD1", 3), Format::jpeg,
       0, 0},
      {"text", "this is not a picture", Format::unknown, 0, 0},
      {"empty", "", Format::unknown, 0, 0},
  };
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.label);
    MemoryBytes bytes(c.bytes);
    const kw::PictureHeader header = kw::readPictureHeader(bytes);
    EXPECT_EQ(header.format, c.format);
    if (c.width == 0) {
      EXPECT_FALSE(header.error.empty());
    } else {
      EXPECT_EQ(header.error, "");
      EXPECT_EQ(header.width, c.width);
      EXPECT_EQ(header.height, c.height);
    }
    EXPECT_LE(bytes.reads, 1100) << "a bounded number of reads";
  }
}

// From a file: the same reading, seeking past a large segment on disk; a file that is not there
// is an error, not a picture of no size.
TEST(PictureHeader, ReadsAFilesHeaderOrSaysItCannotOpenIt) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "kw-picture-header-test.jpg";
  {
    std::ofstream out(path, std::ios::binary);
    out << kSoi + segment(0xE1, std::string(40000, 'x')) + segment(0xC0, frame(320, 200));
  }
  const kw::PictureHeader header = kw::readPictureHeaderOfFile(path.string());
  std::filesystem::remove(path);
  EXPECT_EQ(header.error, "");
  EXPECT_EQ(header.format, Format::jpeg);
  EXPECT_EQ(header.width, 320u);
  EXPECT_EQ(header.height, 200u);

  const kw::PictureHeader missing = kw::readPictureHeaderOfFile(path.string());
  EXPECT_FALSE(missing.error.empty());
  EXPECT_EQ(missing.width, 0u);
}

TEST(PictureLimits, AllowUpToTheSideAndThePixelCount) {
  EXPECT_TRUE(kw::pictureSizeAllowed(8192, 2048));
  EXPECT_TRUE(kw::pictureSizeAllowed(4096, 4096));
  EXPECT_FALSE(kw::pictureSizeAllowed(8193, 1));
  EXPECT_FALSE(kw::pictureSizeAllowed(1, 8193));
  EXPECT_FALSE(kw::pictureSizeAllowed(4097, 4096));
  EXPECT_FALSE(kw::pictureSizeAllowed(0, 10));
  EXPECT_FALSE(kw::pictureSizeAllowed(0xFFFFFFFF, 0xFFFFFFFF));
}

}  // namespace
