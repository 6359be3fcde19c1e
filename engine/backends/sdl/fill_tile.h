#pragma once

#include <SDL.h>

#include <cstdint>

#include "kw/draw_list.h"
#include "pixel_layout.h"
#include "scratch_texture.h"

namespace kw::sdl {

// A strip of pixels of one colour, for translucent fills on SDL's software renderer: its own
// blending of a rectangle goes pixel by pixel in a generic path about three times slower than
// blending a texture of the same colour in, strip after strip.
class FillTile {
 public:
  // At least width × height pixels of `color`, blended, unmodulated; null when SDL cannot
  // make it.
  SDL_Texture* of(SDL_Renderer* renderer, std::uint32_t format, const ChannelShifts& layout, Color4B color, int width,
                  int height);
  void release();

 private:
  ScratchTexture texture_{SDL_TEXTUREACCESS_STREAMING};
  // The texture last filled, with color_; its size too, since a texture grown may come back
  // at the same address.
  SDL_Texture* filled_ = nullptr;
  int filledWidth_ = 0, filledHeight_ = 0;
  Color4B color_;
};

}  // namespace kw::sdl
