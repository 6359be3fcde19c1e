// Any bytes in a picture file: the header reader ends, after a bounded number of reads, with a
// size or a reason, and never reads outside the file.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "kw/picture_header.h"

namespace {

class FuzzBytes final : public kw::ByteSource {
 public:
  FuzzBytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::size_t readAt(std::uint64_t offset, void* out, std::size_t size) override {
    ++reads;
    if (offset >= size_) return 0;
    const std::size_t n = size < size_ - offset ? size : static_cast<std::size_t>(size_ - offset);
    std::memcpy(out, data_ + offset, n);
    return n;
  }
  int reads = 0;

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzBytes bytes(data, size);
  const kw::PictureHeader header = kw::readPictureHeader(bytes);
  if (bytes.reads > 2000) std::abort();
  // A size comes with a known format and no reason; a reason with no size.
  if (header.error.empty() && header.format == kw::PictureHeader::Format::unknown) std::abort();
  if (!header.error.empty() && (header.width != 0 || header.height != 0)) std::abort();
  return 0;
}
