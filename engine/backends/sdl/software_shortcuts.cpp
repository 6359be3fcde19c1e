// The software renderer's shortcuts that need no pixels of their own: uploads converted in
// place, and pictures scaled once to the size they are drawn at rather than on every copy.
#include "software_shortcuts.h"

#include <SDL.h>

#include <cstring>

#include "kw/image.h"
#include "kw/sdl/draw_list_renderer.h"
#include "plan_calls.h"

namespace kw::sdl {

namespace {

// Asked of SDL once rather than assumed: a locked streaming texture holding what was put in it.
bool locksShowPixels(SDL_Renderer* renderer, std::uint32_t format) {
  SDL_Texture* probe = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, 2, 1);
  if (!probe) return false;
  const std::uint32_t put[2] = {0x12345678u, 0x9abcdef0u};
  void* pixels = nullptr;
  int pitch = 0;
  bool shown =
      SDL_UpdateTexture(probe, nullptr, put, sizeof put) == 0 && SDL_LockTexture(probe, nullptr, &pixels, &pitch) == 0;
  if (shown) {
    shown = std::memcmp(pixels, put, sizeof put) == 0;
    SDL_UnlockTexture(probe);
  }
  SDL_DestroyTexture(probe);
  return shown;
}

}  // namespace

std::unique_ptr<SoftwareShortcuts> SoftwareShortcuts::forRenderer(SDL_Renderer* renderer, bool software,
                                                                  std::uint32_t format,
                                                                  const std::optional<ChannelShifts>& layout,
                                                                  TextureStates& states, RenderStats& stats) {
  if (!software) return nullptr;
  return std::make_unique<SoftwareShortcuts>(renderer, format, layout, states, stats);
}

SoftwareShortcuts::SoftwareShortcuts(SDL_Renderer* renderer, std::uint32_t format,
                                     const std::optional<ChannelShifts>& layout, TextureStates& states,
                                     RenderStats& stats)
    : renderer_(renderer), format_(format), layout_(layout), states_(states), stats_(stats) {
  locksShowPixels_ = locksShowPixels(renderer_, format_);
  scaled_.keepReadable(locksShowPixels_);
}

SoftwareShortcuts::~SoftwareShortcuts() {
  scaled_.clear();
  bandsScratch_.release();
  modulated_.release();
  fillTile_.release();
}

bool SoftwareShortcuts::convertInto(SDL_Texture* t, const Image& image, bool& opaque) {
  void* locked = nullptr;
  int lockedPitch = 0;
  if (!layout_ || SDL_LockTexture(t, nullptr, &locked, &lockedPitch) != 0) return false;
  opaque = convertRgbaRows(image.rgba.data(), image.width * 4, static_cast<std::uint8_t*>(locked), lockedPitch,
                           image.width, image.height, *layout_);
  SDL_UnlockTexture(t);
  return true;
}

void SoftwareShortcuts::fitBudgetTo(int width, int height) {
  const std::size_t budget = scaledCopyBudgetFor(width, height);
  if (budget != scaled_.budget()) scaled_.setBudget(budget);
}

void SoftwareShortcuts::prepare(const RenderPlan& plan, const std::function<bool()>& timeLeft) {
  SDL_Rect screen{0, 0, 0, 0};
  SDL_GetRendererOutputSize(renderer_, &screen.w, &screen.h);
  SDL_Rect visible = screen;
  for (const RenderCommand& c : plan.commands) {
    if (!timeLeft()) break;
    if (c.kind == RenderCommand::Kind::Clip) {
      visible = screen;
      if (!c.noClip && !SDL_IntersectRect(&c.rect, &screen, &visible)) visible = {0, 0, 0, 0};
      continue;
    }
    if (c.kind != RenderCommand::Kind::Copy || !overlaps(reach(c, plan), visible) ||
        !keepsScaledCopy(c, visible, screen))
      continue;
    scaled_.prepare(renderer_, c.texture, c.rect, static_cast<int>(c.target.w), static_cast<int>(c.target.h), c.flip,
                    format_);
  }
}

// Where the software renderer would scale the whole target into a scratch surface: the copy
// is upright, scaled, and either wholly visible or reaching past the target's edge; or it is
// mirrored, which that renderer always does in scratch surfaces of the whole target.
bool SoftwareShortcuts::keepsScaledCopy(const RenderCommand& c, const SDL_Rect& visible, const SDL_Rect& screen) const {
  if (c.angle != 0 || c.strip) return false;
  const SDL_Rect target = targetRect(c);
  const bool mirrored = c.flip != SDL_FLIP_NONE;
  if (!mirrored && target.w == c.rect.w && target.h == c.rect.h) return false;
  if (!drawsPixelForPixel()) return false;
  return mirrored || contains(visible, target) || !contains(screen, target);
}

// Target pixels are the plan's: no scale and no viewport offset set on the renderer.
bool SoftwareShortcuts::drawsPixelForPixel() const {
  float sx = 1, sy = 1;
  SDL_RenderGetScale(renderer_, &sx, &sy);
  SDL_Rect viewport{0, 0, 0, 0};
  SDL_RenderGetViewport(renderer_, &viewport);
  return sx == 1 && sy == 1 && viewport.x == 0 && viewport.y == 0;
}

bool SoftwareShortcuts::copy(const RenderCommand& c, const SDL_Rect& visible, const SDL_Rect& screen,
                             SDL_BlendMode blend, const SDL_Rect* clip) {
  if (copyAroundHole(c, screen)) return true;
  if (keepsScaledCopy(c, visible, screen)) {
    const std::size_t before = scaled_.made();
    ScaledCopyCache::Copy* kept = scaled_.find(renderer_, c.texture, c.rect, static_cast<int>(c.target.w),
                                               static_cast<int>(c.target.h), c.flip, format_);
    const bool made = scaled_.made() != before;
    if (made) SDL_RenderSetClipRect(renderer_, clip);  // the target was switched
    if (kept) {
      ++stats_.scaledCopies;
      stats_.scaledCopiesMade += made;
      const SDL_Rect whole{0, 0, static_cast<int>(c.target.w), static_cast<int>(c.target.h)};
      if (!isWhite(c.color) && copyModulated(kept->texture, whole, c, clip)) return true;
      if (isWhite(c.color) && blend == SDL_BLENDMODE_BLEND &&
          blendPlainlyIntoFrame(kept->texture, whole, static_cast<int>(c.target.x), static_cast<int>(c.target.y), clip))
        return true;
      applyState(kept->texture, kept->modulation, kept->blend, c.color, blend);
      SDL_RenderCopyF(renderer_, kept->texture, nullptr, &c.target);
      return true;
    }
  }
  const bool unscaled =
      c.plainCopy() && static_cast<int>(c.target.w) == c.rect.w && static_cast<int>(c.target.h) == c.rect.h;
  if (!unscaled) return false;
  if (!isWhite(c.color)) return copyModulated(c.texture, c.rect, c, clip);
  return blend == SDL_BLENDMODE_BLEND &&
         blendPlainlyIntoFrame(c.texture, c.rect, static_cast<int>(c.target.x), static_cast<int>(c.target.y), clip);
}

}  // namespace kw::sdl
