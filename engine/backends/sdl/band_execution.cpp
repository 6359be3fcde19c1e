// The bands of a picture turning about its vertical axis, on SDL's software renderer: put
// together in a scratch texture and blended in at once, and kept while the picture lies still.
#include <SDL.h>

#include <algorithm>
#include <cstdint>

#include "kw/sdl/draw_list_renderer.h"
#include "plan_calls.h"
#include "plan_executor.h"
#include "scaled_copy_cache.h"
#include "software_shortcuts.h"

namespace kw::sdl {

namespace {

// What a turning picture's bands draw, relative to their box: the same value frame after frame
// while the picture lies still.
std::uint64_t bandsShape(const RenderPlan& plan, std::size_t first, std::size_t count, const SDL_Rect& box) {
  std::uint64_t h = 1469598103934665603ull;
  const auto mix = [&h](std::int64_t v) { h = (h ^ static_cast<std::uint64_t>(v)) * 1099511628211ull; };
  const RenderCommand& head = plan.commands[first];
  const SDL_Rect& picture = head.stripPicture;
  for (int v :
       {static_cast<int>(head.flip), picture.x, picture.y, picture.w, picture.h, box.w, box.h, static_cast<int>(count)})
    mix(v);
  for (std::size_t i = first; i < first + count; ++i) {
    const RenderCommand& c = plan.commands[i];
    for (int v : {c.rect.x, c.rect.y, c.rect.w, c.rect.h, static_cast<int>(c.target.x) - box.x,
                  static_cast<int>(c.target.y) - box.y, static_cast<int>(c.target.w), static_cast<int>(c.target.h)})
      mix(v);
  }
  return h;
}

}  // namespace

// The bands of one turning picture. Scaled copies that blend are slow on the software renderer
// (each goes pixel by pixel through surfaces of its own), scaled copies that replace are fast,
// and so is blending at the same size: so the bands replace pixels of a transparent scratch
// texture, which is then blended in at once, with the picture's modulation. The pixels come out
// as those of the bands blended one by one, but for SDL's rounding (a level or two in a channel).
// A picture lying still at the same turn (an open card) is put together once, in its second
// frame, and kept like a scaled copy. Returns how many commands the bands take.
std::size_t SoftwareShortcuts::bands(const RenderPlan& plan, std::size_t first, const SDL_Rect& visible,
                                     const SDL_Rect* clip, PlanExecutor& plain) {
  const RenderCommand& head = plan.commands[first];
  const std::size_t count =
      std::clamp<std::size_t>(static_cast<std::size_t>(std::max(head.bands, 1)), 1, plan.commands.size() - first);
  SDL_Rect box = targetRect(head);
  for (std::size_t i = first + 1; i < first + count; ++i) {
    const SDL_Rect band = targetRect(plan.commands[i]);
    SDL_UnionRect(&box, &band, &box);
  }
  SDL_Rect shown{};
  if (!SDL_IntersectRect(&box, &visible, &shown)) {
    stats_.hidden += count;
    return count;
  }
  TextureState* state = stateIn(states_, head.texture);
  const bool whole = SDL_RectEquals(&shown, &box) && state && locksShowPixels_;
  const std::uint64_t shape = whole ? bandsShape(plan, first, count, box) : 0;
  if (whole) {
    if (ScaledCopyCache::Copy* kept = scaled_.findShaped(head.texture, shape, box.w, box.h)) {
      blendKeptTurn(*kept, head.color, box, clip);
      return count;
    }
  }
  // Mirrored bands are cut from a mirrored copy of the picture, kept like a scaled copy.
  const bool mirrored = head.flip != SDL_FLIP_NONE;
  const SDL_Rect& picture = head.stripPicture;
  ScaledCopyCache::Copy* mirror = nullptr;
  if (state && mirrored && picture.w > 0 && picture.h > 0) {
    mirror = scaled_.find(renderer_, head.texture, picture, picture.w, picture.h, SDL_FLIP_HORIZONTAL, format_);
  }
  SDL_Texture* source = mirrored ? (mirror ? mirror->texture : nullptr) : head.texture;
  SDL_Texture* scratch = state && source ? bandsScratch_.ofSize(renderer_, format_, shown.w, shown.h) : nullptr;
  SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
  if (!scratch || SDL_SetRenderTarget(renderer_, scratch) != 0) {
    SDL_RenderSetClipRect(renderer_, clip);
    for (std::size_t i = first; i < first + count; ++i) plain.copy(plan.commands[i], visible, visible);
    return count;
  }
  const SDL_Rect area{0, 0, shown.w, shown.h};
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
  SDL_RenderFillRect(renderer_, &area);
  const Color4B white{255, 255, 255, 255};
  if (mirror)
    applyState(source, mirror->modulation, mirror->blend, white, SDL_BLENDMODE_NONE);
  else
    applyState(source, state->modulation, state->blend, white, SDL_BLENDMODE_NONE);
  // Unfiltered: each band is scaled by little, and a filtered copy costs several times more.
  SDL_SetTextureScaleMode(source, SDL_ScaleModeNearest);
  for (std::size_t i = first; i < first + count; ++i) {
    const RenderCommand& c = plan.commands[i];
    SDL_Rect band = c.rect;
    if (mirrored) band = {picture.x + picture.w - (c.rect.x + c.rect.w), 0, c.rect.w, c.rect.h};
    const SDL_FRect at{c.target.x - static_cast<float>(shown.x), c.target.y - static_cast<float>(shown.y), c.target.w,
                       c.target.h};
    SDL_RenderCopyF(renderer_, source, &band, &at);
  }
  SDL_SetTextureScaleMode(source, SDL_ScaleModeLinear);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  // Read back while the bands are the target; drawn once the frame is the target again.
  if (whole && stillSinceLastFrame(shape)) {
    if (ScaledCopyCache::Copy* kept = scaled_.keepFromTarget(renderer_, head.texture, shape, area, format_)) {
      SDL_SetRenderTarget(renderer_, previous);
      SDL_RenderSetClipRect(renderer_, clip);
      blendKeptTurn(*kept, head.color, box, clip);
      return count;
    }
  }
  const SDL_FRect at{static_cast<float>(shown.x), static_cast<float>(shown.y), static_cast<float>(shown.w),
                     static_cast<float>(shown.h)};
  if (!isWhite(head.color)) {
    if (SDL_Texture* modulated = modulatedPixels(nullptr, area, head.color)) {
      SDL_SetRenderTarget(renderer_, previous);
      SDL_RenderSetClipRect(renderer_, clip);
      SDL_RenderCopyF(renderer_, modulated, &area, &at);
      return count;
    }
  }
  SDL_SetRenderTarget(renderer_, previous);  // runs the bands
  SDL_RenderSetClipRect(renderer_, clip);
  SDL_SetTextureBlendMode(scratch, SDL_BLENDMODE_BLEND);
  SDL_SetTextureColorMod(scratch, head.color.r, head.color.g, head.color.b);
  SDL_SetTextureAlphaMod(scratch, head.color.a);
  SDL_RenderCopy(renderer_, scratch, &area, &shown);
  return count;
}

// Whether the bands of this shape were drawn in the frame before; remembers them for the next.
// Turning pictures change shape every frame, so only pictures lying still are kept.
bool SoftwareShortcuts::stillSinceLastFrame(std::uint64_t shape) {
  auto [at, added] = shapesSeen_.try_emplace(shape, frame_);
  const bool still = !added && at->second + 1 == frame_;
  at->second = frame_;
  if (shapesSeen_.size() > 256) {
    std::erase_if(shapesSeen_, [this](const auto& seen) { return seen.second + 1 < frame_; });
  }
  return still;
}

void SoftwareShortcuts::blendKeptTurn(KeptCopy& kept, Color4B color, const SDL_Rect& box, const SDL_Rect* clip) {
  ++stats_.keptTurns;
  const SDL_FRect to{static_cast<float>(box.x), static_cast<float>(box.y), static_cast<float>(box.w),
                     static_cast<float>(box.h)};
  const SDL_Rect whole{0, 0, box.w, box.h};
  if (!isWhite(color)) {
    if (blendFadedIntoFrame(kept.texture, whole, color, box.x, box.y, clip)) return;
    if (SDL_Texture* modulated = modulatedPixels(kept.texture, whole, color)) {
      SDL_RenderCopyF(renderer_, modulated, &whole, &to);
      return;
    }
  }
  applyState(kept.texture, kept.modulation, kept.blend, color, SDL_BLENDMODE_BLEND);
  SDL_RenderCopyF(renderer_, kept.texture, &whole, &to);
}

}  // namespace kw::sdl
