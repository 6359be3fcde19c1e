#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kw {

// Bytes of a file read at given offsets (a file, a memory buffer, an SDL stream).
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to `size` bytes at `offset` into `out`; how many were read (fewer at the end).
  virtual std::size_t readAt(std::uint64_t offset, void* out, std::size_t size) = 0;
};

// What a picture file says about itself before any pixel is decoded.
struct PictureHeader {
  enum class Format { unknown, png, jpeg, bmp };
  Format format = Format::unknown;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::string error;  // set when the size could not be read
};

// Reads the size a PNG (its IHDR chunk), a JPEG (its first start-of-frame segment) or a BMP
// (its bitmap header) declares.
// Reads only the few bytes of the headers; a JPEG's other segments are stepped over, at most a
// few hundred of them, so that no file makes this read or loop for long.
PictureHeader readPictureHeader(ByteSource& source);

// The same, of the file at `path`; an error when it cannot be opened.
PictureHeader readPictureHeaderOfFile(const std::string& path);

}  // namespace kw
