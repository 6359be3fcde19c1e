#pragma once

#include <SDL.h>

#include <cstddef>

#include "kw/sdl/render_plan.h"
#include "texture_state.h"

namespace kw::sdl {

struct RenderStats;
class SoftwareShortcuts;

// Makes a plan's SDL calls, leaving out the ones that cannot change a pixel: calls that land
// outside the target or its clip, everything under an opaque picture that covers the whole
// target (the clear included), blending of opaque pictures. Where the renderer has software
// shortcuts, each call is offered to them first.
class PlanExecutor {
 public:
  // `shortcuts` may be null (a GPU renderer).
  PlanExecutor(SDL_Renderer* renderer, TextureStates& states, RenderStats& stats, SoftwareShortcuts* shortcuts)
      : renderer_(renderer), states_(states), stats_(stats), shortcuts_(shortcuts) {}

  // Clears the target to black first when `clear` (unless something covers it all).
  void execute(const RenderPlan& plan, bool clear);
  // One copy, drawn where `visible` of the `screen` shows.
  void copy(const RenderCommand& c, const SDL_Rect& visible, const SDL_Rect& screen);

 private:
  std::size_t lastCover(const RenderPlan& plan, const SDL_Rect& screen);
  void fill(const RenderCommand& c, const SDL_Rect& visible);
  void geometry(const RenderCommand& c, const RenderPlan& plan);

  SDL_Renderer* renderer_;
  TextureStates& states_;
  RenderStats& stats_;
  SoftwareShortcuts* shortcuts_;
  const SDL_Rect* clip_ = nullptr;  // the clip rectangle the frame has set, while it runs
};

}  // namespace kw::sdl
