#pragma once

#include <SDL.h>

#include <cstdint>

namespace kw::sdl {

// A texture of the renderer's format kept for work within a frame, grown as needed.
class ScratchTexture {
 public:
  explicit ScratchTexture(int access) : access_(access) {}
  ~ScratchTexture() { release(); }
  ScratchTexture(const ScratchTexture&) = delete;
  ScratchTexture& operator=(const ScratchTexture&) = delete;

  // At least width × height; null when SDL cannot make it.
  SDL_Texture* ofSize(SDL_Renderer* renderer, std::uint32_t format, int width, int height);
  void release();

 private:
  int access_;
  SDL_Texture* texture_ = nullptr;
  int width_ = 0, height_ = 0;
};

}  // namespace kw::sdl
