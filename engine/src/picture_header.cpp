#include "kw/picture_header.h"

#include <array>
#include <cstdint>
#include <cstdio>

namespace kw {
namespace {

// More segments before the frame than any encoder writes (a few application segments, the
// tables); past that the file is not one we want.
constexpr int kMaxJpegSegments = 512;

std::uint32_t bigEndian32(const std::uint8_t* b) {
  return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | b[3];
}
std::uint32_t bigEndian16(const std::uint8_t* b) { return (std::uint32_t{b[0]} << 8) | b[1]; }
std::uint32_t littleEndian32(const std::uint8_t* b) {
  return (std::uint32_t{b[3]} << 24) | (std::uint32_t{b[2]} << 16) | (std::uint32_t{b[1]} << 8) | b[0];
}
std::uint32_t littleEndian16(const std::uint8_t* b) { return (std::uint32_t{b[1]} << 8) | b[0]; }

class FileBytes final : public ByteSource {
 public:
  explicit FileBytes(const std::string& path) : file_(std::fopen(path.c_str(), "rb")) {}
  ~FileBytes() override {
    if (file_) std::fclose(file_);
  }
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;
  bool open() const { return file_ != nullptr; }
  std::size_t readAt(std::uint64_t offset, void* out, std::size_t size) override {
    if (offset > static_cast<std::uint64_t>(INT32_MAX) || std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0)
      return 0;
    return std::fread(out, 1, size, file_);
  }

 private:
  std::FILE* file_;
};

PictureHeader failed(PictureHeader::Format format, const char* why) {
  PictureHeader header;
  header.format = format;
  header.error = why;
  return header;
}

// Signature, then the IHDR chunk, which must come first: length 13, "IHDR", width, height.
PictureHeader readPng(ByteSource& source) {
  std::array<std::uint8_t, 24> b{};
  if (source.readAt(0, b.data(), b.size()) != b.size())
    return failed(PictureHeader::Format::png, "the PNG header is cut short");
  static constexpr std::array<std::uint8_t, 8> kIhdr{0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  for (std::size_t i = 0; i < kIhdr.size(); ++i) {
    if (b[8 + i] != kIhdr[i]) return failed(PictureHeader::Format::png, "the PNG does not start with its header chunk");
  }
  PictureHeader header;
  header.format = PictureHeader::Format::png;
  header.width = bigEndian32(&b[16]);
  header.height = bigEndian32(&b[20]);
  return header;
}

// Start-of-frame markers: every SOFn but the huffman table (C4), the reserved C8 and the
// arithmetic conditioning (CC) markers that share their range.
bool isStartOfFrame(std::uint8_t marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Markers that stand alone, without a length: TEM and the restart markers.
bool standsAlone(std::uint8_t marker) { return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7); }

PictureHeader readJpeg(ByteSource& source) {
  constexpr auto kJpeg = PictureHeader::Format::jpeg;
  std::uint64_t at = 2;  // past the start-of-image marker
  for (int segment = 0; segment < kMaxJpegSegments; ++segment) {
    std::array<std::uint8_t, 2> marker{};
    if (source.readAt(at, marker.data(), 2) != 2) return failed(kJpeg, "the JPEG ends before its frame header");
    if (marker[0] != 0xFF) return failed(kJpeg, "the JPEG's segments are broken");
    if (marker[1] == 0xFF) {  // fill byte before a marker
      at += 1;
      continue;
    }
    at += 2;
    if (standsAlone(marker[1])) continue;
    if (marker[1] == 0xD8 || marker[1] == 0xD9 || marker[1] == 0xDA || marker[1] == 0x00) {
      return failed(kJpeg, "the JPEG has no frame header before its image data");
    }
    std::array<std::uint8_t, 7> b{};  // length, then (for a frame) precision, height, width
    const std::size_t got = source.readAt(at, b.data(), b.size());
    if (got < 2) return failed(kJpeg, "the JPEG ends before its frame header");
    const std::uint32_t length = bigEndian16(b.data());
    if (length < 2) return failed(kJpeg, "the JPEG's segments are broken");
    if (isStartOfFrame(marker[1])) {
      if (got < b.size() || length < b.size()) return failed(kJpeg, "the JPEG's frame header is cut short");
      PictureHeader header;
      header.format = kJpeg;
      header.height = bigEndian16(&b[3]);
      header.width = bigEndian16(&b[5]);
      if (header.height == 0) return failed(kJpeg, "the JPEG does not give its height in its frame header");
      return header;
    }
    at += length;
  }
  return failed(kJpeg, "the JPEG has too many segments before its frame header");
}

// The file header, then the size of the bitmap header: 12 for the old OS/2 one (16-bit sizes),
// more for the others (32-bit sizes; a negative height means rows top to bottom).
PictureHeader readBmp(ByteSource& source) {
  constexpr auto kBmp = PictureHeader::Format::bmp;
  std::array<std::uint8_t, 26> b{};
  const std::size_t got = source.readAt(0, b.data(), b.size());
  if (got < 22) return failed(kBmp, "the BMP header is cut short");
  PictureHeader header;
  header.format = kBmp;
  if (littleEndian32(&b[14]) == 12) {
    header.width = littleEndian16(&b[18]);
    header.height = littleEndian16(&b[20]);
    return header;
  }
  if (got < b.size()) return failed(kBmp, "the BMP header is cut short");
  const auto width = static_cast<std::int32_t>(littleEndian32(&b[18]));
  const auto height = static_cast<std::int32_t>(littleEndian32(&b[22]));
  if (width <= 0 || height == INT32_MIN) return failed(kBmp, "the BMP declares an impossible size");
  header.width = static_cast<std::uint32_t>(width);
  header.height = static_cast<std::uint32_t>(height < 0 ? -height : height);
  return header;
}

}  // namespace

PictureHeader readPictureHeader(ByteSource& source) {
  std::array<std::uint8_t, 8> magic{};
  const std::size_t got = source.readAt(0, magic.data(), magic.size());
  static constexpr std::array<std::uint8_t, 8> kPng{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (got == magic.size() && magic == kPng) return readPng(source);
  if (got >= 3 && magic[0] == 0xFF && magic[1] == 0xD8 && magic[2] == 0xFF) return readJpeg(source);
  if (got >= 2 && magic[0] == 'B' && magic[1] == 'M') return readBmp(source);
  return failed(PictureHeader::Format::unknown, "it is not a PNG, JPEG or BMP picture");
}

PictureHeader readPictureHeaderOfFile(const std::string& path) {
  FileBytes bytes(path);
  if (!bytes.open()) return failed(PictureHeader::Format::unknown, "the file cannot be opened");
  return readPictureHeader(bytes);
}

}  // namespace kw
