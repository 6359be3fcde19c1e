#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "render_planner.h"
#include "renderer_life.h"

namespace kw {
struct Image;
class Log;
struct Texture;
}  // namespace kw

namespace kw::sdl {

struct RenderStats;

// The renderer's SDL textures: each picture uploaded once per renderer in the renderer's own
// pixel format and freed with its Texture. Makes the software shortcuts where the renderer is
// SDL's software one, since they live and die with the textures they keep copies of.
class TextureUploads final : public DeviceTextureSource {
 public:
  // `renderer` is not owned; `log` (optional) hears about textures the device cannot take.
  TextureUploads(SDL_Renderer* renderer, Log* log, RenderStats& stats);
  ~TextureUploads();
  TextureUploads(const TextureUploads&) = delete;
  TextureUploads& operator=(const TextureUploads&) = delete;

  // Null: the device refused it (tried once).
  SDL_Texture* deviceTexture(const Texture& texture) override;
  bool isUploaded(const Texture& texture) const;

  void keepPixels(bool keep) { keepPixels_ = keep; }
  std::uint32_t format() const { return format_; }
  std::size_t uploadsTotal() const { return uploadsTotal_; }
  std::size_t liveTextures() const { return life_->live.size(); }
  TextureStates& states() { return life_->live; }
  // Null on a GPU renderer.
  SoftwareShortcuts* shortcuts() { return life_->shortcuts.get(); }

 private:
  SDL_Texture* upload(const Texture& texture);
  bool fill(SDL_Texture* t, const Image& image);

  SDL_Renderer* renderer_;
  Log* log_;
  RenderStats& stats_;
  std::uint32_t format_ = 0;
  bool keepPixels_ = false;
  int maxTextureWidth_ = 0, maxTextureHeight_ = 0;
  std::shared_ptr<RendererLife> life_;
  std::size_t uploadsTotal_ = 0;
  std::vector<std::uint8_t> conversion_;
};

}  // namespace kw::sdl
