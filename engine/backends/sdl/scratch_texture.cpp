/*
 * Keeps one SDL texture for reuse and replaces it only when a request exceeds its width or height.
 */
#include "scratch_texture.h"

#include <algorithm>

namespace kw::sdl {

SDL_Texture* ScratchTexture::ofSize(SDL_Renderer* renderer, std::uint32_t format, int width, int height) {
  if (texture_ && width_ >= width && height_ >= height) return texture_;
  release();
  // Neither side shrinks: 100×50 followed by a request for 60×80 gives 100×80.
  width_ = std::max(width, width_);
  height_ = std::max(height, height_);
  texture_ = SDL_CreateTexture(renderer, format, access_, width_, height_);
  if (!texture_) width_ = height_ = 0;
  return texture_;
}

void ScratchTexture::release() {
  if (texture_) SDL_DestroyTexture(texture_);
  texture_ = nullptr;
}

}  // namespace kw::sdl
