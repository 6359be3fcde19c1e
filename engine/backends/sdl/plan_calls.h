/*
 * Answers where a planned call can land and sets a texture's state before it is drawn. Execution
 * tests a call's reach against the visible rectangle to leave out what cannot show, and tests
 * whole-pixel targets against the screen to find a picture that covers everything.
 */
#pragma once

// Small helpers shared by the files that make a frame's SDL calls.
#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "kw/draw_list.h"
#include "kw/sdl/render_plan.h"

namespace kw::sdl {

inline bool sameColor(Color4B a, Color4B b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }
inline bool isWhite(Color4B c) { return c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255; }

// The comparisons are strict, so rectangles that merely share an edge do not overlap: one spanning
// x 0 to 10 misses one starting at 10.
inline bool overlaps(const SDL_Rect& a, const SDL_Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

inline bool contains(const SDL_Rect& outer, const SDL_Rect& inner) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
         inner.y + inner.h <= outer.y + outer.h;
}

// Rounds outward so that partly covered pixels count: x from 1.2 to 3.5 gives left 1 and width 3.
inline SDL_Rect spanning(float x0, float y0, float x1, float y1) {
  const int left = static_cast<int>(std::floor(x0)), top = static_cast<int>(std::floor(y0));
  return {left, top, static_cast<int>(std::ceil(x1)) - left, static_cast<int>(std::ceil(y1)) - top};
}

// The whole-pixel rectangle of an upright copy's target; only meaningful for upright copies,
// whose targets the planner has already rounded to whole pixels.
inline SDL_Rect targetRect(const RenderCommand& c) {
  return {static_cast<int>(c.target.x), static_cast<int>(c.target.y), static_cast<int>(c.target.w),
          static_cast<int>(c.target.h)};
}

// Every pixel a call may touch lies in this rectangle.
inline SDL_Rect reach(const RenderCommand& c, const RenderPlan& plan) {
  switch (c.kind) {
    case RenderCommand::Kind::Fill: return c.rect;
    case RenderCommand::Kind::Copy: {
      if (c.angle == 0) return spanning(c.target.x, c.target.y, c.target.x + c.target.w, c.target.y + c.target.h);
      // A turned copy stays within a circle about its centre, whatever the angle. The radius is
      // half the diagonal plus a pixel of margin: 30 × 40 gives 26.
      const float r = std::hypot(c.target.w, c.target.h) / 2 + 1;
      const float cx = c.target.x + c.target.w / 2, cy = c.target.y + c.target.h / 2;
      return spanning(cx - r, cy - r, cx + r, cy + r);
    }
    case RenderCommand::Kind::Geometry: {
      // The first vertex seeds the bounds, so a geometry call must have at least one.
      const SDL_Vertex* v = plan.vertices.data() + c.firstVertex;
      float x0 = v[0].position.x, x1 = x0, y0 = v[0].position.y, y1 = y0;
      for (int i = 1; i < c.vertexCount; ++i) {
        x0 = std::fmin(x0, v[i].position.x), x1 = std::fmax(x1, v[i].position.x);
        y0 = std::fmin(y0, v[i].position.y), y1 = std::fmax(y1, v[i].position.y);
      }
      return spanning(x0 - 1, y0 - 1, x1 + 1, y1 + 1);
    }
    case RenderCommand::Kind::Clip: break;
  }
  return {0, 0, 0, 0};
}

// `modulation` and `blend` are the caller's record of what the texture has now, and SDL is called
// only where they differ from what is wanted. Changing the texture elsewhere without updating that
// record would leave a stale state in place.
inline void applyState(SDL_Texture* texture, Color4B& modulation, SDL_BlendMode& blend, Color4B wantedColor,
                       SDL_BlendMode wantedBlend) {
  if (!sameColor(modulation, wantedColor)) {
    SDL_SetTextureColorMod(texture, wantedColor.r, wantedColor.g, wantedColor.b);
    SDL_SetTextureAlphaMod(texture, wantedColor.a);
    modulation = wantedColor;
  }
  if (blend != wantedBlend) {
    SDL_SetTextureBlendMode(texture, wantedBlend);
    blend = wantedBlend;
  }
}

}  // namespace kw::sdl
