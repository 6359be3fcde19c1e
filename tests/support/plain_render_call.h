#pragma once

#include <SDL.h>

#include "kw/sdl/render_plan.h"

namespace kwtest {

// One command of a frame's plan made as the plain SDL call it stands for, with `texture` (already
// modulated by the caller) in place of the plan's own: what the renderer's shortcuts must match
// and what a frame costs with nothing worked out again.
inline void makePlainCall(SDL_Renderer* renderer, const kw::sdl::RenderCommand& c, const kw::sdl::RenderPlan& plan,
                          SDL_Texture* texture) {
  using Kind = kw::sdl::RenderCommand::Kind;
  switch (c.kind) {
    case Kind::Clip: SDL_RenderSetClipRect(renderer, c.noClip ? nullptr : &c.rect); break;
    case Kind::Fill:
      SDL_SetRenderDrawColor(renderer, c.color.r, c.color.g, c.color.b, c.color.a);
      SDL_RenderFillRect(renderer, &c.rect);
      break;
    case Kind::Copy:
      if (c.strip) {  // a band of a turning picture, copied unfiltered
        SDL_RenderFlush(renderer);
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
        SDL_RenderCopyExF(renderer, texture, &c.rect, &c.target, 0, nullptr, c.flip);
        SDL_RenderFlush(renderer);
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
      } else if (c.plainCopy()) {
        SDL_RenderCopyF(renderer, texture, &c.rect, &c.target);
      } else {
        SDL_RenderCopyExF(renderer, texture, &c.rect, &c.target, c.angle, nullptr, c.flip);
      }
      break;
    case Kind::Geometry:
      SDL_RenderGeometry(renderer, texture, plan.vertices.data() + c.firstVertex, c.vertexCount,
                         plan.indices.data() + c.firstIndex, c.indexCount);
      break;
  }
}

}  // namespace kwtest
