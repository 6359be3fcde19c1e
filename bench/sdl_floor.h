#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "kw/image.h"
#include "kw/sdl/render_plan.h"

namespace kwbench {

// The least any program could spend to put a recorded frame on the screen: the same SDL calls
// the renderer made for it (same destination rectangles, turns, mirrors and triangles, same
// pictures in the same pixel format and blend and scale modes), replayed straight from memory
// with nothing worked out again. Textures are copies of its own, so a recording outlives the
// pictures it was made from.
class SdlFloor {
 public:
  // `renderer` is not owned; `format` is the pixel format the project's renderer chose.
  SdlFloor(SDL_Renderer* renderer, std::uint32_t format);
  ~SdlFloor();
  SdlFloor(const SdlFloor&) = delete;
  SdlFloor& operator=(const SdlFloor&) = delete;

  // Keeps one frame's plan; frames are replayed by their number in the order recorded.
  void record(const kw::sdl::RenderPlan& plan);
  std::size_t frames() const { return frames_.size(); }
  // Clears to black, makes the frame's calls and waits for the pixels.
  void replay(std::size_t frame);

 private:
  struct Modulation {
    SDL_Texture* texture;
    Uint8 r = 255, g = 255, b = 255, a = 255;  // SDL's default for a new texture
  };
  SDL_Texture* copyOf(const kw::Image& image, const std::string& name);
  void modulate(Modulation& m, kw::Color4B color);

  SDL_Renderer* renderer_;
  std::uint32_t format_;
  std::vector<kw::sdl::RenderPlan> frames_;
  // Per frame and command: the slot in modulations_ of a textured call's texture.
  std::vector<std::vector<int>> slots_;
  std::vector<Modulation> modulations_;
  // By picture; the pixels are held so that no other picture can take their address.
  std::unordered_map<const kw::Image*, int> slotOf_;
  std::vector<std::shared_ptr<const kw::Image>> pictures_;
};

}  // namespace kwbench
