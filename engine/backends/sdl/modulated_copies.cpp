// Modulated pictures and translucent fills on SDL's software renderer, whose own modulated
// blending and fills go pixel by pixel in a generic path three to six times slower than its
// plain blending: the renderer modulates the pixels itself and blends them plainly, or blends a
// fading picture straight into the frame with SDL's own arithmetic.
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <optional>

#include "kw/sdl/draw_list_renderer.h"
#include "pixel_layout.h"
#include "plan_calls.h"
#include "software_shortcuts.h"

namespace kw::sdl {

// Translucent fills on the software renderer are blended in as strips of a texture of their
// colour; SDL rounds that blending a level or two differently from its own fills.
bool SoftwareShortcuts::fill(const RenderCommand& c, const SDL_Rect& visible) {
  constexpr int kTileRows = 32;
  SDL_Rect area{};
  if (layout_ && c.color.a < 255 && SDL_IntersectRect(&c.rect, &visible, &area)) {
    if (SDL_Texture* tile = fillTile_.of(renderer_, format_, *layout_, c.color, area.w, std::min(area.h, kTileRows))) {
      for (int y = area.y; y < area.y + area.h; y += kTileRows) {
        const int rows = std::min(kTileRows, area.y + area.h - y);
        const SDL_Rect from{0, 0, area.w, rows}, to{area.x, y, area.w, rows};
        SDL_RenderCopy(renderer_, tile, &from, &to);
      }
      return true;
    }
  }
  return false;
}

// SDL's software renderer modulates pixel by pixel in a generic path several times slower than
// its plain blending; so the pixels of a modulated copy are modulated here, into a streaming
// scratch texture, and blended in plainly. They come out as SDL's own but for its rounding (a
// level or two in a channel). The `from` rectangle of `source` (with no source, of the
// renderer's target) modulated by `color`, at the scratch texture's top left; null where the
// pixels cannot be read.
SDL_Texture* SoftwareShortcuts::modulatedPixels(SDL_Texture* source, const SDL_Rect& from, Color4B color) {
  if (!locksShowPixels_ || !layout_ || from.w <= 0 || from.h <= 0) return nullptr;
  SDL_Texture* out = modulated_.ofSize(renderer_, format_, from.w, from.h);
  const SDL_Rect area{0, 0, from.w, from.h};
  void* pixels = nullptr;
  int pitch = 0;
  if (!out || SDL_LockTexture(out, &area, &pixels, &pitch) != 0) return nullptr;
  auto* to = static_cast<std::uint8_t*>(pixels);
  bool read = false;
  if (source) {
    void* sourcePixels = nullptr;
    int sourcePitch = 0;
    if (SDL_LockTexture(source, &from, &sourcePixels, &sourcePitch) == 0) {
      modulateRows(static_cast<const std::uint8_t*>(sourcePixels), sourcePitch, to, pitch, from.w, from.h, color,
                   *layout_);
      SDL_UnlockTexture(source);
      read = true;
    }
  } else if (SDL_RenderReadPixels(renderer_, &from, format_, pixels, pitch) == 0) {
    modulateRows(to, pitch, to, pitch, from.w, from.h, color, *layout_);
    read = true;
  }
  SDL_UnlockTexture(out);
  if (!read) return nullptr;
  SDL_SetTextureBlendMode(out, SDL_BLENDMODE_BLEND);
  ++stats_.modulatedHere;
  return out;
}

// An upright copy of `from` in `source`, at its own size, modulated as `c` says.
bool SoftwareShortcuts::copyModulated(SDL_Texture* source, const SDL_Rect& from, const RenderCommand& c,
                                      const SDL_Rect* clip) {
  if (blendFadedIntoFrame(source, from, c.color, static_cast<int>(c.target.x), static_cast<int>(c.target.y), clip))
    return true;
  SDL_Texture* modulated = modulatedPixels(source, from, c.color);
  if (!modulated) return false;
  const SDL_Rect area{0, 0, from.w, from.h};
  SDL_RenderCopyF(renderer_, modulated, &area, &c.target);
  return true;
}

void SoftwareShortcuts::drawsInto(SDL_Surface* frame) {
  frameSurface_ = nullptr;
  int bpp = 0;
  Uint32 r = 0, g = 0, b = 0, a = 0;
  const std::optional<ChannelShifts>& layout = layout_;
  if (!frame || !layout || layout->a != 24 || !SDL_PixelFormatEnumToMasks(format_, &bpp, &r, &g, &b, &a)) return;
  const SDL_PixelFormat& f = *frame->format;
  if (f.BytesPerPixel == 4 && f.Rmask == r && f.Gmask == g && f.Bmask == b) frameSurface_ = frame;
}

// A fading (not tinted) upright copy of `from` in `source` at its own size, its top left at
// (x, y), blended straight into the frame's surface; false where that cannot be done (no
// surface known, another target, a tint, pixels that cannot be read), nothing drawn.
bool SoftwareShortcuts::blendFadedIntoFrame(SDL_Texture* source, const SDL_Rect& from, Color4B color, int x, int y,
                                            const SDL_Rect* clip) {
  if (color.r != 255 || color.g != 255 || color.b != 255 || !blendIntoFrame(source, from, color.a, x, y, clip))
    return false;
  ++stats_.modulatedHere;
  return true;
}

// SDL's blitter blends a pixel at a time; the same arithmetic here goes eight at a time, so a
// blended copy at its own size (a kept copy, a picture drawn at its size) costs a fraction.
bool SoftwareShortcuts::blendPlainlyIntoFrame(SDL_Texture* source, const SDL_Rect& from, int x, int y,
                                              const SDL_Rect* clip) {
  if (!blendIntoFrame(source, from, 255, x, y, clip)) return false;
  ++stats_.blendedHere;
  return true;
}

// The frame's own pixels are at hand, and what is drawn lands on them pixel for pixel.
bool SoftwareShortcuts::blendsIntoFrame() const {
  return frameSurface_ && locksShowPixels_ && SDL_GetRenderTarget(renderer_) == nullptr && drawsPixelForPixel();
}

bool SoftwareShortcuts::blendIntoFrame(SDL_Texture* source, const SDL_Rect& from, std::uint8_t alpha, int x, int y,
                                       const SDL_Rect* clip) {
  if (!blendsIntoFrame()) return false;
  SDL_Rect area{x, y, from.w, from.h};
  const SDL_Rect bounds{0, 0, frameSurface_->w, frameSurface_->h};
  if (!SDL_IntersectRect(&area, &bounds, &area) || (clip && !SDL_IntersectRect(&area, clip, &area))) return true;
  const SDL_Rect part{from.x + area.x - x, from.y + area.y - y, area.w, area.h};
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(source, &part, &pixels, &pitch) != 0) return false;
  SDL_RenderFlush(renderer_);  // what SDL has queued goes under this
  if (SDL_MUSTLOCK(frameSurface_)) SDL_LockSurface(frameSurface_);
  auto* into = static_cast<std::uint8_t*>(frameSurface_->pixels) +
               static_cast<std::ptrdiff_t>(frameSurface_->pitch) * area.y + static_cast<std::ptrdiff_t>(area.x) * 4;
  const auto* in = static_cast<const std::uint8_t*>(pixels);
  if (alpha == 255)
    blendRows(in, pitch, into, frameSurface_->pitch, area.w, area.h);
  else
    blendFadedRows(in, pitch, into, frameSurface_->pitch, area.w, area.h, alpha);
  if (SDL_MUSTLOCK(frameSurface_)) SDL_UnlockSurface(frameSurface_);
  SDL_UnlockTexture(source);
  return true;
}

}  // namespace kw::sdl
