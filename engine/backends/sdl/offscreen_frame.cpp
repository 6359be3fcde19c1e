/*
 * Draws the engine's frames into a surface in memory with SDL's software renderer and turns
 * surfaces into PNG files. A capture asks the director for its open view, keeps one frame for as
 * long as the view's size stays the same, prepares the incoming screen, then builds and draws the
 * current list. The finished pixels are encoded through a stream into a string, and that string
 * replaces the file. A live renderer's pixels can be saved along the same path.
 */
#include "kw/sdl/offscreen_frame.h"

#include "kw/sdl/next_screen.h"

#include <SDL.h>

#include <cmath>
#include <cstring>
#include <new>
#include <stdexcept>

#include "kw/engine.h"
#include "kw/file_replacement.h"
#include "kw/outside_text.h"
#include "kw/sdl/draw_list_renderer.h"
#include "kw/sdl/image_library.h"

namespace kw::sdl {

namespace {
struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// An SDL stream that appends what is written to a string in memory.
struct MemorySink {
  // The stream only borrows `bytes`, so the string must outlive it. Returns null when SDL cannot
  // allocate the stream.
  static SDL_RWops* open(std::string& bytes) {
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return nullptr;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &bytes;
    rw->size = [](SDL_RWops* self) -> Sint64 { return static_cast<Sint64>(text(self).size()); };
    // Every write appends, so the current position and the end are the same place: both are the
    // string's size, and the offset is ignored.
    rw->seek = [](SDL_RWops* self, Sint64, int whence) -> Sint64 {
      // Only asking where the end is (tell) makes sense for a stream that only grows.
      if (whence != RW_SEEK_CUR && whence != RW_SEEK_END) return SDL_SetError("cannot seek while writing");
      return static_cast<Sint64>(text(self).size());
    };
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    // SDL's callers are C code that an exception must not pass through, so running out of memory
    // becomes an SDL error and a count of 0. Success returns the number of items, not bytes.
    rw->write = [](SDL_RWops* self, const void* data, size_t size, size_t count) -> size_t {
      try {
        text(self).append(static_cast<const char*>(data), size * count);
        return count;
      } catch (const std::bad_alloc&) {
        SDL_SetError("out of memory");
        return 0;
      }
    };
    rw->close = [](SDL_RWops* self) -> int {
      SDL_FreeRW(self);
      return 0;
    };
    return rw;
  }
  static std::string& text(SDL_RWops* self) { return *static_cast<std::string*>(self->hidden.unknown.data1); }
};

// The whole PNG is made in memory first, so that a file is only ever written whole.
bool writePng(SDL_Surface* surface, const std::string& path, std::string& error) {
  ImageLibrary image;
  if (std::string why; !reachImage(image, why)) {
    error = "cannot make a PNG for " + shortened(path) + ": " + why;
    return false;
  }
  std::string bytes;
  SDL_RWops* sink = MemorySink::open(bytes);
  const bool encoded = sink && image.savePngStream(surface, sink, 1) == 0;
  // An empty result counts as a failure too, so an existing file is not replaced by one with
  // nothing in it.
  if (!encoded || bytes.empty()) {
    error = "cannot make a PNG for " + shortened(path) + ": " + SDL_GetError();
    return false;
  }
  return replaceFileWith(path, bytes, error);
}
}  // namespace

OffscreenFrame::OffscreenFrame(int width, int height, Log* log) {
  // This format keeps alpha at shift 24, as the blending straight into the frame requires, and has
  // the four bytes a pixel that pixel() counts on.
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface_) throw std::runtime_error(std::string("Cannot make an offscreen frame: ") + SDL_GetError());
  sdl_ = SDL_CreateSoftwareRenderer(surface_);
  if (!sdl_) {
    // The destructor does not run for a constructor that throws, so the surface is freed by hand
    // here.
    SDL_FreeSurface(surface_);
    throw std::runtime_error(std::string("Cannot make the software renderer: ") + SDL_GetError());
  }
  renderer_ = std::make_unique<DrawListRenderer>(sdl_, log);
  renderer_->drawsInto(surface_);
}

OffscreenFrame::~OffscreenFrame() {
  renderer_.reset();  // its textures go before the renderer that made them
  // The software renderer draws into the surface without owning it, so the surface is freed last.
  SDL_DestroyRenderer(sdl_);
  SDL_FreeSurface(surface_);
}

int OffscreenFrame::width() const { return surface_->w; }
int OffscreenFrame::height() const { return surface_->h; }

void OffscreenFrame::draw(const DrawList& list, const GLView& view, bool clear) {
  renderer_->draw(list, view, clear);
  // SDL may still hold queued calls; without the flush, reading the surface directly, as pixel(),
  // image() and savePng() do, could miss them.
  SDL_RenderFlush(sdl_);
}

// Gives the colour at (x, y), or transparent black outside the frame.
Color4B OffscreenFrame::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return {0, 0, 0, 0};
  std::uint32_t value = 0;
  // Rows are stepped by the pitch, which may be more than width × 4: with a pitch of 400, pixel
  // (3, 2) starts at byte 812.
  std::memcpy(&value, static_cast<const std::uint8_t*>(surface_->pixels) + y * surface_->pitch + x * 4, 4);
  Color4B c;
  SDL_GetRGBA(value, surface_->format, &c.r, &c.g, &c.b, &c.a);
  return c;
}

std::shared_ptr<Image> OffscreenFrame::image() const {
  auto image = std::make_shared<Image>();
  image->width = surface_->w;
  image->height = surface_->h;
  // Widened before multiplying so that a large frame's byte count does not overflow an int. The
  // rows are packed, with no padding between them.
  image->rgba.resize(static_cast<std::size_t>(surface_->w) * static_cast<std::size_t>(surface_->h) * 4);
  SDL_ConvertPixels(surface_->w, surface_->h, surface_->format->format, surface_->pixels, surface_->pitch,
                    SDL_PIXELFORMAT_RGBA32, image->rgba.data(), surface_->w * 4);
  return image;
}

bool OffscreenFrame::savePng(const std::string& path, std::string& error) const {
  return writePng(surface_, path, error);
}

FrameCapture::FrameCapture() = default;
FrameCapture::~FrameCapture() = default;

// The frame returned stays owned by this object and lasts until a render at another size or the
// object's end. Null means no open view, or a size that rounds to zero, such as a width of 0.4.
// Making the frame may throw.
OffscreenFrame* FrameCapture::render(Engine& engine) {
  const GLView* view = engine.director().openGLView();
  if (!view) return nullptr;
  const int w = static_cast<int>(std::lround(view->frameSize().width));
  const int h = static_cast<int>(std::lround(view->frameSize().height));
  if (w <= 0 || h <= 0) return nullptr;
  if (!frame_ || frame_->width() != w || frame_->height() != h) {
    // Emptied first, so the old and new surfaces never exist together, and a constructor that
    // throws leaves no frame of the wrong size behind.
    frame_.reset();
    frame_ = std::make_unique<OffscreenFrame>(w, h, &engine.log());
  }
  prepareNextScreen(engine.director(), frame_->renderer(), *view, next_);
  engine.director().buildDrawList(list_);
  frame_->draw(list_, *view);
  return frame_.get();
}

// Turns exceptions and a null frame into a message in `error`. `width` and `height` are written
// only once the PNG is saved.
bool FrameCapture::capture(Engine& engine, const std::string& path, int& width, int& height, std::string& error) {
  OffscreenFrame* frame = nullptr;
  try {
    frame = render(engine);
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  if (!frame) {
    error = "there is no view to draw yet";
    return false;
  }
  if (!frame->savePng(path, error)) return false;
  width = frame->width();
  height = frame->height();
  return true;
}

// Reads the renderer's current target, so for a window it belongs before SDL_RenderPresent, after
// which the back buffer's contents are undefined.
bool saveRendererPng(SDL_Renderer* renderer, const std::string& path, std::string& error) {
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0 || w <= 0 || h <= 0) {
    error = std::string("cannot read the window's size: ") + SDL_GetError();
    return false;
  }
  const SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
  if (!surface) {
    error = SDL_GetError();
    return false;
  }
  if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, surface->pixels, surface->pitch) != 0) {
    error = std::string("cannot read the window's pixels: ") + SDL_GetError();
    return false;
  }
  return writePng(surface.get(), path, error);
}

}  // namespace kw::sdl
