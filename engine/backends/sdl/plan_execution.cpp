// Making a frame's SDL calls, and the work that can be left out without changing a pixel:
// calls that land outside the target or its clip, everything under an opaque picture that
// covers the whole target (the clear included), and blending of opaque pictures.
#include <SDL.h>

#include "kw/sdl/draw_list_renderer.h"
#include "kw/sdl/render_plan.h"
#include "plan_calls.h"
#include "plan_executor.h"
#include "software_shortcuts.h"

namespace kw::sdl {

// The last call that paints every pixel of the target opaquely, from no clip; what comes
// before it cannot show. The plan's size when there is none.
std::size_t PlanExecutor::lastCover(const RenderPlan& plan, const SDL_Rect& screen) {
  std::size_t cover = plan.commands.size();
  bool clipped = false;
  for (std::size_t i = 0; i < plan.commands.size(); ++i) {
    const RenderCommand& c = plan.commands[i];
    switch (c.kind) {
      case RenderCommand::Kind::Clip: clipped = !c.noClip; break;
      case RenderCommand::Kind::Fill:
        if (!clipped && c.color.a == 255 && contains(c.rect, screen)) cover = i;
        break;
      case RenderCommand::Kind::Copy:
        if (!clipped && c.plainCopy() && isWhite(c.color) && contains(targetRect(c), screen)) {
          const TextureState* state = stateIn(states_, c.texture);
          if (state && state->opaque) cover = i;
        }
        break;
      case RenderCommand::Kind::Geometry: break;
    }
  }
  return cover;
}

void PlanExecutor::execute(const RenderPlan& plan, bool clear) {
  if (shortcuts_) shortcuts_->frameBegins();
  SDL_Rect screen{0, 0, 0, 0};
  SDL_GetRendererOutputSize(renderer_, &screen.w, &screen.h);
  const std::size_t cover = lastCover(plan, screen);
  const std::size_t first = cover < plan.commands.size() ? cover : 0;
  if (shortcuts_) shortcuts_->findCoverHole(plan, cover, screen);
  for (std::size_t i = 0; i < first; ++i) stats_.hidden += plan.commands[i].kind != RenderCommand::Kind::Clip;
  SDL_RenderSetClipRect(renderer_, nullptr);
  clip_ = nullptr;
  if (clear && cover == plan.commands.size()) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
  }
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_Rect visible = screen;
  for (std::size_t i = first; i < plan.commands.size(); ++i) {
    const RenderCommand& c = plan.commands[i];
    if (c.kind == RenderCommand::Kind::Clip) {
      clip_ = c.noClip ? nullptr : &c.rect;
      SDL_RenderSetClipRect(renderer_, clip_);
      visible = screen;
      if (clip_ && !SDL_IntersectRect(clip_, &screen, &visible)) visible = {0, 0, 0, 0};
      continue;
    }
    // Bands are planned only for a renderer with shortcuts; elsewhere they would be plain copies.
    if (c.strip && shortcuts_) {
      i += shortcuts_->bands(plan, i, visible, clip_, *this) - 1;
      continue;
    }
    if (!overlaps(reach(c, plan), visible)) {
      ++stats_.hidden;
      continue;
    }
    switch (c.kind) {
      case RenderCommand::Kind::Fill: fill(c, visible); break;
      case RenderCommand::Kind::Copy: copy(c, visible, screen); break;
      case RenderCommand::Kind::Geometry: geometry(c, plan); break;
      case RenderCommand::Kind::Clip: break;
    }
  }
  SDL_RenderSetClipRect(renderer_, nullptr);
  clip_ = nullptr;
}

void PlanExecutor::fill(const RenderCommand& c, const SDL_Rect& visible) {
  if (shortcuts_ && shortcuts_->fill(c, visible)) return;
  SDL_SetRenderDrawColor(renderer_, c.color.r, c.color.g, c.color.b, c.color.a);
  SDL_RenderFillRect(renderer_, &c.rect);
}

void PlanExecutor::copy(const RenderCommand& c, const SDL_Rect& visible, const SDL_Rect& screen) {
  TextureState* state = stateIn(states_, c.texture);
  TextureState unknown;  // a texture this renderer did not make: every state is set
  if (!state) {
    unknown.modulation = {0, 0, 0, 0};
    unknown.blend = SDL_BLENDMODE_INVALID;
    state = &unknown;
  }
  // An opaque picture drawn upright at full strength replaces what is below: no blending.
  const SDL_BlendMode blend =
      state->opaque && c.plainCopy() && isWhite(c.color) ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
  if (shortcuts_ && shortcuts_->copy(c, visible, screen, blend, clip_)) return;
  applyState(c.texture, state->modulation, state->blend, c.color, blend);
  if (c.plainCopy()) {
    SDL_RenderCopyF(renderer_, c.texture, &c.rect, &c.target);
  } else {
    SDL_RenderCopyExF(renderer_, c.texture, &c.rect, &c.target, c.angle, nullptr, c.flip);
  }
}

void PlanExecutor::geometry(const RenderCommand& c, const RenderPlan& plan) {
  if (c.texture) {
    if (TextureState* state = stateIn(states_, c.texture)) {
      applyState(c.texture, state->modulation, state->blend, c.color, SDL_BLENDMODE_BLEND);
    } else {
      SDL_SetTextureColorMod(c.texture, c.color.r, c.color.g, c.color.b);
      SDL_SetTextureAlphaMod(c.texture, c.color.a);
    }
  }
  SDL_RenderGeometry(renderer_, c.texture, plan.vertices.data() + c.firstVertex, c.vertexCount,
                     plan.indices.data() + c.firstIndex, c.indexCount);
}

}  // namespace kw::sdl
