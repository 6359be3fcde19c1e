/*
 * Hands out one streaming texture painted in a single colour, rewriting its pixels only when the
 * texture, its actual size or the colour differs from the last fill.
 */
#include "fill_tile.h"

#include <algorithm>
#include <cstddef>

namespace kw::sdl {

SDL_Texture* FillTile::of(SDL_Renderer* renderer, std::uint32_t format, const ChannelShifts& layout, Color4B color,
                          int width, int height) {
  SDL_Texture* tile = texture_.ofSize(renderer, format, width, height);
  if (!tile) return nullptr;
  int w = 0, h = 0;
  // The tile may be larger than asked for, so its real size is read and the whole of it filled.
  if (SDL_QueryTexture(tile, nullptr, nullptr, &w, &h) != 0) return nullptr;
  const bool same = color_.r == color.r && color_.g == color.g && color_.b == color.b && color_.a == color.a;
  if (tile == filled_ && w == filledWidth_ && h == filledHeight_ && same) return tile;
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(tile, nullptr, &pixels, &pitch) != 0) return nullptr;
  const std::uint32_t value = std::uint32_t{color.r} << layout.r | std::uint32_t{color.g} << layout.g |
                              std::uint32_t{color.b} << layout.b | std::uint32_t{color.a} << layout.a;
  for (int y = 0; y < h; ++y) {
    auto* row =
        reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) + static_cast<std::ptrdiff_t>(pitch) * y);
    std::fill(row, row + w, value);
  }
  SDL_UnlockTexture(tile);
  SDL_SetTextureBlendMode(tile, SDL_BLENDMODE_BLEND);
  // Recorded only once the pixels are written, so after a failed lock the next call tries the fill
  // again.
  filled_ = tile;
  filledWidth_ = w;
  filledHeight_ = h;
  color_ = color;
  return tile;
}

void FillTile::release() {
  texture_.release();
  // A later texture could get the old address; null makes the next call fill it.
  filled_ = nullptr;
}

}  // namespace kw::sdl
