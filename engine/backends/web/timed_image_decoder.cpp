/*
 * Times each call to the real decoder in milliseconds and adds it to a running total, whatever the
 * call returns.
 */
#include "timed_image_decoder.h"

#include <emscripten.h>

namespace kw::web {

std::shared_ptr<const Image> TimedImageDecoder::decode(const std::string& fullPath, std::string* error) {
  const double began = emscripten_get_now();
  std::shared_ptr<const Image> image = real_->decode(fullPath, error);
  totalMs_ += emscripten_get_now() - began;
  return image;
}

}  // namespace kw::web
