// The picture that covers the whole frame (a screen's background) is drawn around the largest
// part of it that a later picture paints over with opaque pixels (the middle of a card): those
// pixels of the cover would be overwritten whatever they were, and on the software renderer
// every pixel moved is memory read and written.
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "kw/sdl/draw_list_renderer.h"
#include "plan_calls.h"
#include "software_shortcuts.h"

namespace kw::sdl {

namespace {

// Smaller holes save less than the extra calls cost.
constexpr int kSmallestHole = 32 * 32;

int areaOf(const SDL_Rect& r) { return r.w > 0 && r.h > 0 ? r.w * r.h : 0; }

bool opaqueAt(const std::uint8_t* pixels, int pitch, int x, int y, int alphaShift) {
  std::uint32_t p = 0;
  std::memcpy(&p, pixels + static_cast<std::ptrdiff_t>(pitch) * y + static_cast<std::ptrdiff_t>(x) * 4, 4);
  return (p >> alphaShift & 0xffu) == 0xffu;
}

bool rowOpaque(const std::uint8_t* pixels, int pitch, int y, int x0, int x1, int alphaShift) {
  for (int x = x0; x < x1; ++x)
    if (!opaqueAt(pixels, pitch, x, y, alphaShift)) return false;
  return true;
}

}  // namespace

// The opaque run of the middle row through the middle pixel, grown up and down while whole rows
// of it stay opaque: for the rounded cards, frames and panels of the game's screens, all but
// the corners' rows. Empty when the middle pixel lets anything through.
SDL_Rect SoftwareShortcuts::opaqueCore(SDL_Texture* texture, int w, int h) const {
  const SDL_Rect none{0, 0, 0, 0};
  if (!layout_ || !locksShowPixels_ || w <= 0 || h <= 0) return none;
  void* locked = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture, nullptr, &locked, &pitch) != 0) return none;
  const auto* pixels = static_cast<const std::uint8_t*>(locked);
  const int a = layout_->a, mx = w / 2, my = h / 2;
  SDL_Rect core = none;
  if (opaqueAt(pixels, pitch, mx, my, a)) {
    int x0 = mx, x1 = mx + 1, y0 = my, y1 = my + 1;
    while (x0 > 0 && opaqueAt(pixels, pitch, x0 - 1, my, a)) --x0;
    while (x1 < w && opaqueAt(pixels, pitch, x1, my, a)) ++x1;
    while (y0 > 0 && rowOpaque(pixels, pitch, y0 - 1, x0, x1, a)) --y0;
    while (y1 < h && rowOpaque(pixels, pitch, y1, x0, x1, a)) ++y1;
    core = {x0, y0, x1 - x0, y1 - y0};
  }
  SDL_UnlockTexture(texture);
  return core;
}

// Where `c` will paint opaque pixels over whatever is below, in target pixels; empty where that
// is not known for certain. Only copies drawn from a kept copy count: either an opaque picture
// copied without blending, or one blended here, whose opaque pixels replace the target's.
SDL_Rect SoftwareShortcuts::paintedOpaquely(const RenderCommand& c, const SDL_Rect& visible, const SDL_Rect& screen) {
  const SDL_Rect none{0, 0, 0, 0};
  if (c.kind != RenderCommand::Kind::Copy || !c.plainCopy() || !isWhite(c.color) ||
      !keepsScaledCopy(c, visible, screen))
    return none;
  const TextureState* state = stateIn(states_, c.texture);
  if (!state) return none;
  KeptCopy* kept = scaled_.peek(c.texture, c.rect, static_cast<int>(c.target.w), static_cast<int>(c.target.h), c.flip);
  if (!kept) return none;
  const SDL_Rect target = targetRect(c);
  SDL_Rect painted = target;
  if (!state->opaque) {
    if (!blendsIntoFrame()) return none;
    if (!kept->core) kept->core = opaqueCore(kept->texture, target.w, target.h);
    painted = {target.x + kept->core->x, target.y + kept->core->y, kept->core->w, kept->core->h};
  }
  SDL_Rect shown{};
  return SDL_IntersectRect(&painted, &visible, &shown) ? shown : none;
}

// Whatever else is drawn there before that picture is painted over too.
void SoftwareShortcuts::findCoverHole(const RenderPlan& plan, std::size_t cover, const SDL_Rect& screen) {
  cover_ = nullptr;
  hole_ = {0, 0, 0, 0};
  if (cover >= plan.commands.size()) return;
  SDL_Rect visible = screen;
  for (std::size_t i = cover + 1; i < plan.commands.size(); ++i) {
    const RenderCommand& c = plan.commands[i];
    if (c.kind == RenderCommand::Kind::Clip) {
      visible = screen;
      if (!c.noClip && !SDL_IntersectRect(&c.rect, &screen, &visible)) visible = {0, 0, 0, 0};
      continue;
    }
    if (c.strip) continue;
    const SDL_Rect painted = paintedOpaquely(c, visible, screen);
    if (areaOf(painted) > std::max(areaOf(hole_), kSmallestHole - 1)) hole_ = painted;
  }
  if (areaOf(hole_) > 0) cover_ = &plan.commands[cover];
}

// The cover as up to four bands around the hole: above it, below it, and to either side.
bool SoftwareShortcuts::copyAroundHole(const RenderCommand& c, const SDL_Rect& screen) {
  if (&c != cover_ || !keepsScaledCopy(c, screen, screen)) return false;
  KeptCopy* kept = scaled_.peek(c.texture, c.rect, static_cast<int>(c.target.w), static_cast<int>(c.target.h), c.flip);
  if (!kept) return false;
  const SDL_Rect target = targetRect(c);
  const SDL_Rect& h = hole_;
  const SDL_Rect bands[4] = {
      {screen.x, screen.y, screen.w, h.y - screen.y},
      {screen.x, h.y + h.h, screen.w, screen.y + screen.h - h.y - h.h},
      {screen.x, h.y, h.x - screen.x, h.h},
      {h.x + h.w, h.y, screen.x + screen.w - h.x - h.w, h.h},
  };
  applyState(kept->texture, kept->modulation, kept->blend, c.color, SDL_BLENDMODE_NONE);
  for (const SDL_Rect& band : bands) {
    if (areaOf(band) == 0) continue;
    const SDL_Rect from{band.x - target.x, band.y - target.y, band.w, band.h};
    SDL_RenderCopy(renderer_, kept->texture, &from, &band);
  }
  ++stats_.scaledCopies;
  stats_.coverHole = static_cast<std::size_t>(areaOf(h));
  return true;
}

}  // namespace kw::sdl
