#pragma once

#include "kw/image.h"

namespace kw::sdl {

// Decodes PNG, JPEG (and BMP) files with SDL_image. Needs no window or video driver. Other formats,
// and pictures whose header declares more than kMaxPictureSide a side or kMaxPicturePixels in
// all, are refused before any pixel is decoded. SDL_image is reached with the first picture
// decoded (loaded, where it is loaded at run time); without it every picture is refused, saying why.
class SdlImageDecoder final : public ImageDecoder {
 public:
  std::shared_ptr<const Image> decode(const std::string& fullPath, std::string* error) override;
  // Each call has its own file and codec state; SDL keeps its error message per thread.
  bool decodesInParallel() const override { return true; }
  // SDL keeps that message in storage of the thread's own, which only SDL's threads free.
  void threadFinished() override;
};

}  // namespace kw::sdl
