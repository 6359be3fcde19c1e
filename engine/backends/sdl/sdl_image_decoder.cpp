#include "kw/sdl/sdl_image_decoder.h"

#include <SDL.h>
#include <SDL_image.h>  // the codecs' flags only; the functions are reached by table

#include <cstdint>
#include <cstring>
#include <mutex>

#include "kw/picture_header.h"
#include "kw/picture_limits.h"
#include "kw/sdl/image_library.h"

namespace kw::sdl {
namespace {

struct SurfaceDeleter {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

struct StreamCloser {
  void operator()(SDL_RWops* stream) const { SDL_RWclose(stream); }
};
using StreamPtr = std::unique_ptr<SDL_RWops, StreamCloser>;

class StreamBytes final : public ByteSource {
 public:
  explicit StreamBytes(SDL_RWops* stream) : stream_(stream) {}
  std::size_t readAt(std::uint64_t offset, void* out, std::size_t size) override {
    if (offset > static_cast<std::uint64_t>(INT64_MAX) ||
        SDL_RWseek(stream_, static_cast<Sint64>(offset), RW_SEEK_SET) < 0)
      return 0;
    return SDL_RWread(stream_, out, 1, size);
  }

 private:
  SDL_RWops* stream_;
};

// The decoder's name for the format, or nothing (and why) when the file is not one we decode
// or declares more pixels than we allow.
const char* checkedFormat(SDL_RWops* stream, std::string& why) {
  StreamBytes bytes(stream);
  const PictureHeader header = readPictureHeader(bytes);
  if (!header.error.empty()) {
    why = header.error;
    return nullptr;
  }
  if (!pictureSizeAllowed(header.width, header.height)) {
    why = pictureTooLargeReason(header.width, header.height);
    return nullptr;
  }
  switch (header.format) {
    case PictureHeader::Format::png: return "PNG";
    case PictureHeader::Format::jpeg: return "JPG";
    case PictureHeader::Format::bmp: return "BMP";
    case PictureHeader::Format::unknown: break;
  }
  why = header.error;
  return nullptr;
}

std::shared_ptr<const Image> copyPixels(SDL_Surface* surface) {
  auto image = std::make_shared<Image>();
  image->width = surface->w;
  image->height = surface->h;
  const auto rowBytes = static_cast<std::size_t>(surface->w) * 4;
  image->rgba.resize(rowBytes * static_cast<std::size_t>(surface->h));
  if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
  // Rows may be padded (pitch), so they are copied one by one.
  const auto* source = static_cast<const std::uint8_t*>(surface->pixels);
  for (int y = 0; y < surface->h; ++y) {
    std::memcpy(image->rgba.data() + rowBytes * static_cast<std::size_t>(y),
                source + static_cast<std::ptrdiff_t>(surface->pitch) * y, rowBytes);
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  return image;
}

}  // namespace

void SdlImageDecoder::threadFinished() { SDL_TLSCleanup(); }

std::shared_ptr<const Image> SdlImageDecoder::decode(const std::string& fullPath, std::string* error) {
  // The library is loaded by the first decode, on the thread that decodes ahead where there is
  // one: the first frame's picture is decoded while SDL's video starts, which loads no library
  // (two threads loading libraries at once would wait for each other's hold on the dynamic
  // loader), and the frame loop's thread does not load it at all.
  ImageLibrary image;
  if (std::string missing; !reachImage(image, missing)) {
    if (error) *error = "no picture decoder: " + missing;
    return nullptr;
  }
  // Loads the codecs up front. IMG_Quit is left to process exit: it is global, and another
  // decoder may still be alive.
  static std::once_flag codecs;
  std::call_once(codecs, [&image] { image.init(IMG_INIT_PNG | IMG_INIT_JPG); });
  const StreamPtr stream(SDL_RWFromFile(fullPath.c_str(), "rb"));
  if (!stream) {
    if (error) *error = SDL_GetError();
    return nullptr;
  }
  // The size is known from the header before anything is allocated for the pixels; a picture
  // that would take gigabytes is refused like a broken one.
  std::string why;
  const char* format = checkedFormat(stream.get(), why);
  if (!format) {
    if (error) *error = why;
    return nullptr;
  }
  if (SDL_RWseek(stream.get(), 0, RW_SEEK_SET) < 0) {
    if (error) *error = SDL_GetError();
    return nullptr;
  }
  const SurfacePtr loaded(image.loadTypedStream(stream.get(), 0, format));
  if (!loaded) {
    if (error) *error = SDL_GetError();
    return nullptr;
  }
  // RGBA32 is R, G, B, A in memory order on every machine, which is what Image holds.
  const SurfacePtr converted(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
  if (!converted) {
    if (error) *error = SDL_GetError();
    return nullptr;
  }
  return copyPixels(converted.get());
}

}  // namespace kw::sdl
