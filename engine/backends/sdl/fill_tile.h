#pragma once

#include <SDL.h>

#include <cstdint>

#include "kw/draw_list.h"
#include "pixel_layout.h"

namespace kw::sdl {

// A strip of pixels of one colour, for translucent fills on SDL's software renderer: its own
// blending of a rectangle goes pixel by pixel in a generic path about three times slower than
// blending a texture of the same colour in, strip after strip.
class FillTile {
 public:
  FillTile() = default;
  ~FillTile() { release(); }
  FillTile(const FillTile&) = delete;
  FillTile& operator=(const FillTile&) = delete;

  // At least width × height pixels of `color`, blended, unmodulated; null when SDL cannot
  // make it.
  SDL_Texture* of(SDL_Renderer* renderer, std::uint32_t format, const ChannelShifts& layout, Color4B color, int width,
                  int height);
  void release();

 private:
  SDL_Texture* texture_ = nullptr;
  int width_ = 0, height_ = 0;
  Color4B color_;
  bool filled_ = false;
};

}  // namespace kw::sdl
