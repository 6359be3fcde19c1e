#pragma once

#include <memory>

#include "kw/image.h"

namespace kw::web {

// A decoder that keeps count of the time spent in the real one, so that a page's frame times
// can say how much of a long frame went on decoding pictures.
class TimedImageDecoder final : public ImageDecoder {
 public:
  explicit TimedImageDecoder(std::unique_ptr<ImageDecoder> real) : real_(std::move(real)) {}

  std::shared_ptr<const Image> decode(const std::string& fullPath, std::string* error) override;
  bool decodesInParallel() const override { return real_->decodesInParallel(); }
  void threadFinished() override { real_->threadFinished(); }

  // Milliseconds spent decoding since the page started (the page has one thread).
  double totalMilliseconds() const { return totalMs_; }

 private:
  std::unique_ptr<ImageDecoder> real_;
  double totalMs_ = 0;
};

}  // namespace kw::web
