#pragma once

#include <memory>
#include <string>

#include "kw/image.h"

namespace kw::sdl {

struct ImageLibrary;

// Decodes PNG, JPEG (and BMP) files with SDL_image. Needs no window or video driver. Other formats,
// and pictures whose header declares more than kMaxPictureSide a side or kMaxPicturePixels in
// all, are refused before any pixel is decoded.
class SdlImageDecoder final : public ImageDecoder {
 public:
  // Reaches SDL_image (loading it where it is loaded at run time) and its codecs; without it
  // every picture is refused, saying why.
  SdlImageDecoder();
  ~SdlImageDecoder() override;
  SdlImageDecoder(const SdlImageDecoder&) = delete;
  SdlImageDecoder& operator=(const SdlImageDecoder&) = delete;
  std::shared_ptr<const Image> decode(const std::string& fullPath, std::string* error) override;
  // Each call has its own file and codec state; SDL keeps its error message per thread.
  bool decodesInParallel() const override { return true; }
  // SDL keeps that message in storage of the thread's own, which only SDL's threads free.
  void threadFinished() override;

 private:
  std::unique_ptr<ImageLibrary> image_;  // null without the library
  std::string missing_;                  // why it is missing
};

}  // namespace kw::sdl
