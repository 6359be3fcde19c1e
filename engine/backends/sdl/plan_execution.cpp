// Making a frame's SDL calls, and the work that can be left out without changing a pixel:
// calls that land outside the target or its clip, everything under an opaque picture that
// covers the whole target (the clear included), blending of opaque pictures, and (on the
// software renderer) scaling the same picture to the same size frame after frame.
#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "kw/sdl/draw_list_renderer.h"
#include "kw/sdl/render_plan.h"
#include "plan_calls.h"
#include "renderer_life.h"

namespace kw::sdl {

namespace {

// Every pixel a call may touch lies in this rectangle.
SDL_Rect reach(const RenderCommand& c, const RenderPlan& plan) {
  switch (c.kind) {
    case RenderCommand::Kind::Fill:
      return c.rect;
    case RenderCommand::Kind::Copy: {
      if (c.angle == 0) return spanning(c.target.x, c.target.y, c.target.x + c.target.w, c.target.y + c.target.h);
      const float r = std::hypot(c.target.w, c.target.h) / 2 + 1;
      const float cx = c.target.x + c.target.w / 2, cy = c.target.y + c.target.h / 2;
      return spanning(cx - r, cy - r, cx + r, cy + r);
    }
    case RenderCommand::Kind::Geometry: {
      const SDL_Vertex* v = plan.vertices.data() + c.firstVertex;
      float x0 = v[0].position.x, x1 = x0, y0 = v[0].position.y, y1 = y0;
      for (int i = 1; i < c.vertexCount; ++i) {
        x0 = std::fmin(x0, v[i].position.x), x1 = std::fmax(x1, v[i].position.x);
        y0 = std::fmin(y0, v[i].position.y), y1 = std::fmax(y1, v[i].position.y);
      }
      return spanning(x0 - 1, y0 - 1, x1 + 1, y1 + 1);
    }
    case RenderCommand::Kind::Clip:
      break;
  }
  return {0, 0, 0, 0};
}

}  // namespace

DrawListRenderer::TextureState* DrawListRenderer::stateOf(SDL_Texture* texture) {
  const auto known = life_->live.find(texture);
  return known == life_->live.end() ? nullptr : &known->second;
}

// The last call that paints every pixel of the target opaquely, from no clip; what comes
// before it cannot show. The plan's size when there is none.
std::size_t DrawListRenderer::lastCover(const RenderPlan& plan, const SDL_Rect& screen) {
  std::size_t cover = plan.commands.size();
  bool clipped = false;
  for (std::size_t i = 0; i < plan.commands.size(); ++i) {
    const RenderCommand& c = plan.commands[i];
    switch (c.kind) {
      case RenderCommand::Kind::Clip:
        clipped = !c.noClip;
        break;
      case RenderCommand::Kind::Fill:
        if (!clipped && c.color.a == 255 && contains(c.rect, screen)) cover = i;
        break;
      case RenderCommand::Kind::Copy:
        if (!clipped && c.plainCopy() && isWhite(c.color) && contains(targetRect(c), screen)) {
          const TextureState* state = stateOf(c.texture);
          if (state && state->opaque) cover = i;
        }
        break;
      case RenderCommand::Kind::Geometry:
        break;
    }
  }
  return cover;
}

void DrawListRenderer::execute(const RenderPlan& plan, bool clear) {
  ++life_->frame;
  SDL_Rect screen{0, 0, 0, 0};
  SDL_GetRendererOutputSize(renderer_, &screen.w, &screen.h);
  const std::size_t cover = lastCover(plan, screen);
  const std::size_t first = cover < plan.commands.size() ? cover : 0;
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
    if (c.strip) {
      i += makeBands(plan, i, visible) - 1;
      continue;
    }
    if (!overlaps(reach(c, plan), visible)) {
      ++stats_.hidden;
      continue;
    }
    switch (c.kind) {
      case RenderCommand::Kind::Fill:
        makeFill(c, visible);
        break;
      case RenderCommand::Kind::Copy:
        makeCopy(c, visible, screen);
        break;
      case RenderCommand::Kind::Geometry:
        makeGeometry(c, plan);
        break;
      case RenderCommand::Kind::Clip:
        break;
    }
  }
  SDL_RenderSetClipRect(renderer_, nullptr);
  clip_ = nullptr;
}

void DrawListRenderer::prepare(const DrawList& list, const GLView& view, double seconds) {
  const Uint64 hz = SDL_GetPerformanceFrequency();
  const Uint64 until = SDL_GetPerformanceCounter() + static_cast<Uint64>(seconds * static_cast<double>(hz));
  auto timeLeft = [until] { return SDL_GetPerformanceCounter() < until; };
  // The quads in order up to the first whose picture is still to be uploaded once the time is
  // up: uploading is most of the work, and a frame takes no more of it than its share.
  const RenderStats frame = stats_;
  if (!aheadList_) aheadList_ = std::make_unique<DrawList>();
  DrawList& part = *aheadList_;
  part.clear();
  part.clips = list.clips;
  bool uploaded = false;
  for (const DrawQuad& q : list.quads) {
    if (q.texture && !isUploaded(*q.texture)) {
      if (uploaded && !timeLeft()) break;
      deviceTexture(*q.texture);
      uploaded = true;
    }
    part.quads.push_back(q);
  }
  if (!ahead_) ahead_ = std::make_unique<RenderPlan>();
  plan(part, view, *ahead_);
  stats_ = frame;
  if (!software_) return;
  SDL_Rect screen{0, 0, 0, 0};
  SDL_GetRendererOutputSize(renderer_, &screen.w, &screen.h);
  SDL_Rect visible = screen;
  for (const RenderCommand& c : ahead_->commands) {
    if (!timeLeft()) break;
    if (c.kind == RenderCommand::Kind::Clip) {
      visible = screen;
      if (!c.noClip && !SDL_IntersectRect(&c.rect, &screen, &visible)) visible = {0, 0, 0, 0};
      continue;
    }
    if (c.kind != RenderCommand::Kind::Copy || !overlaps(reach(c, *ahead_), visible) ||
        !keepsScaledCopy(c, visible, screen))
      continue;
    life_->scaled.prepare(renderer_, c.texture, c.rect, static_cast<int>(c.target.w), static_cast<int>(c.target.h),
                          c.flip, format_);
  }
}

// Where the software renderer would scale the whole target into a scratch surface: the copy
// is upright, scaled, and either wholly visible or reaching past the target's edge; or it is
// mirrored, which that renderer always does in scratch surfaces of the whole target.
bool DrawListRenderer::keepsScaledCopy(const RenderCommand& c, const SDL_Rect& visible, const SDL_Rect& screen) const {
  if (!software_ || c.angle != 0 || c.strip) return false;
  const SDL_Rect target = targetRect(c);
  const bool mirrored = c.flip != SDL_FLIP_NONE;
  if (!mirrored && target.w == c.rect.w && target.h == c.rect.h) return false;
  if (!drawsPixelForPixel()) return false;
  return mirrored || contains(visible, target) || !contains(screen, target);
}

// Target pixels are the plan's: no scale and no viewport offset set on the renderer.
bool DrawListRenderer::drawsPixelForPixel() const {
  float sx = 1, sy = 1;
  SDL_RenderGetScale(renderer_, &sx, &sy);
  SDL_Rect viewport{0, 0, 0, 0};
  SDL_RenderGetViewport(renderer_, &viewport);
  return sx == 1 && sy == 1 && viewport.x == 0 && viewport.y == 0;
}

void DrawListRenderer::makeCopy(const RenderCommand& c, const SDL_Rect& visible, const SDL_Rect& screen) {
  TextureState* state = stateOf(c.texture);
  TextureState unknown;  // a texture this renderer did not make: every state is set
  if (!state) {
    unknown.modulation = {0, 0, 0, 0};
    unknown.blend = SDL_BLENDMODE_INVALID;
    state = &unknown;
  }
  // An opaque picture drawn upright at full strength replaces what is below: no blending.
  const SDL_BlendMode blend = state->opaque && c.plainCopy() && isWhite(c.color) ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
  if (keepsScaledCopy(c, visible, screen)) {
    const std::size_t before = life_->scaled.made();
    ScaledCopyCache::Copy* kept = life_->scaled.find(renderer_, c.texture, c.rect, static_cast<int>(c.target.w),
                                                     static_cast<int>(c.target.h), c.flip, format_);
    const bool made = life_->scaled.made() != before;
    if (made) SDL_RenderSetClipRect(renderer_, clip_);  // the target was switched
    if (kept) {
      ++stats_.scaledCopies;
      stats_.scaledCopiesMade += made;
      const SDL_Rect whole{0, 0, static_cast<int>(c.target.w), static_cast<int>(c.target.h)};
      if (!isWhite(c.color) && copyModulated(kept->texture, whole, c)) return;
      applyState(kept->texture, kept->modulation, kept->blend, c.color, blend);
      SDL_RenderCopyF(renderer_, kept->texture, nullptr, &c.target);
      return;
    }
  }
  const bool unscaled =
      c.plainCopy() && static_cast<int>(c.target.w) == c.rect.w && static_cast<int>(c.target.h) == c.rect.h;
  if (software_ && unscaled && !isWhite(c.color) && copyModulated(c.texture, c.rect, c)) return;
  applyState(c.texture, state->modulation, state->blend, c.color, blend);
  if (c.plainCopy()) {
    SDL_RenderCopyF(renderer_, c.texture, &c.rect, &c.target);
  } else {
    SDL_RenderCopyExF(renderer_, c.texture, &c.rect, &c.target, c.angle, nullptr, c.flip);
  }
}

void DrawListRenderer::makeGeometry(const RenderCommand& c, const RenderPlan& plan) {
  if (c.texture) {
    if (TextureState* state = stateOf(c.texture)) {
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
