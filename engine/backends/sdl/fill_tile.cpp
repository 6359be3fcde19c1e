#include "fill_tile.h"

#include <algorithm>
#include <cstddef>

namespace kw::sdl {

SDL_Texture* FillTile::of(SDL_Renderer* renderer, std::uint32_t format, const ChannelShifts& layout, Color4B color,
                          int width, int height) {
  if (!texture_ || width > width_ || height > height_) {
    release();
    width_ = std::max(width, width_);
    height_ = std::max(height, height_);
    texture_ = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, width_, height_);
    if (!texture_) {
      width_ = height_ = 0;
      return nullptr;
    }
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
  }
  const bool same = color_.r == color.r && color_.g == color.g && color_.b == color.b && color_.a == color.a;
  if (filled_ && same) return texture_;
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return nullptr;
  const std::uint32_t value = std::uint32_t{color.r} << layout.r | std::uint32_t{color.g} << layout.g |
                              std::uint32_t{color.b} << layout.b | std::uint32_t{color.a} << layout.a;
  for (int y = 0; y < height_; ++y) {
    auto* row =
        reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) + static_cast<std::ptrdiff_t>(pitch) * y);
    std::fill(row, row + width_, value);
  }
  SDL_UnlockTexture(texture_);
  color_ = color;
  filled_ = true;
  return texture_;
}

void FillTile::release() {
  if (texture_) SDL_DestroyTexture(texture_);
  texture_ = nullptr;
  filled_ = false;
}

}  // namespace kw::sdl
