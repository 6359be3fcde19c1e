#pragma once

#include <memory>

#include "kw/image.h"

namespace kw::web {

// Decodes ahead with the browser's own image decoder, which works off the page's thread: a
// picture decoded that way comes into memory a few rows a frame (SteppedDecode), so no frame
// carries the whole of a large one. Everything else, and every picture the browser cannot
// decode, goes to `real`, which also decides each outcome that is not a picture.
class BrowserImageDecoder final : public ImageDecoder {
 public:
  explicit BrowserImageDecoder(std::unique_ptr<ImageDecoder> real) : real_(std::move(real)) {}

  std::shared_ptr<const Image> decode(const std::string& fullPath, std::string* error) override {
    return real_->decode(fullPath, error);
  }
  bool decodesInParallel() const override { return real_->decodesInParallel(); }
  void threadFinished() override { real_->threadFinished(); }
  // Nothing for a small picture (decoded in one go as quickly), a file whose header is not
  // that of a PNG or JPEG of an allowed size, or where the browser has no image decoder.
  std::unique_ptr<SteppedDecode> decodeInSteps(const std::string& fullPath) override;

 private:
  std::unique_ptr<ImageDecoder> real_;
};

}  // namespace kw::web
