// Making a frame's SDL calls, and the work that can be left out without changing a pixel:
// calls that land outside the target or its clip, everything under an opaque picture that
// covers the whole target (the clear included), blending of opaque pictures, and (on the
// software renderer) scaling the same picture to the same size frame after frame.
#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "kw/sdl/draw_list_renderer.h"
#include "kw/sdl/render_plan.h"
#include "renderer_life.h"

namespace kw::sdl {

namespace {

bool sameColor(Color4B a, Color4B b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }
bool isWhite(Color4B c) { return c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255; }

bool overlaps(const SDL_Rect& a, const SDL_Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

bool contains(const SDL_Rect& outer, const SDL_Rect& inner) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
         inner.y + inner.h <= outer.y + outer.h;
}

SDL_Rect spanning(float x0, float y0, float x1, float y1) {
  const int left = static_cast<int>(std::floor(x0)), top = static_cast<int>(std::floor(y0));
  return {left, top, static_cast<int>(std::ceil(x1)) - left, static_cast<int>(std::ceil(y1)) - top};
}

// The whole-pixel rectangle of an upright copy's target; only meaningful for upright copies,
// whose targets the planner has already rounded to whole pixels.
SDL_Rect targetRect(const RenderCommand& c) {
  return {static_cast<int>(c.target.x), static_cast<int>(c.target.y), static_cast<int>(c.target.w),
          static_cast<int>(c.target.h)};
}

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

void applyState(SDL_Texture* texture, Color4B& modulation, SDL_BlendMode& blend, Color4B wantedColor,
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

// Translucent fills on the software renderer are blended in as strips of a texture of their
// colour; SDL rounds that blending a level or two differently from its own fills.
void DrawListRenderer::makeFill(const RenderCommand& c, const SDL_Rect& visible) {
  constexpr int kTileRows = 32;
  SDL_Rect area{};
  if (software_ && life_->layout && c.color.a < 255 && SDL_IntersectRect(&c.rect, &visible, &area)) {
    if (SDL_Texture* tile = life_->fillTile.of(renderer_, format_, *life_->layout, c.color, area.w,
                                               std::min(area.h, kTileRows))) {
      for (int y = area.y; y < area.y + area.h; y += kTileRows) {
        const int rows = std::min(kTileRows, area.y + area.h - y);
        const SDL_Rect from{0, 0, area.w, rows}, to{area.x, y, area.w, rows};
        SDL_RenderCopy(renderer_, tile, &from, &to);
      }
      return;
    }
  }
  SDL_SetRenderDrawColor(renderer_, c.color.r, c.color.g, c.color.b, c.color.a);
  SDL_RenderFillRect(renderer_, &c.rect);
}

// Where the software renderer would scale the whole target into a scratch surface: the copy
// is upright, scaled, and either wholly visible or reaching past the target's edge; or it is
// mirrored, which that renderer always does in scratch surfaces of the whole target.
bool DrawListRenderer::keepsScaledCopy(const RenderCommand& c, const SDL_Rect& visible, const SDL_Rect& screen) const {
  if (!software_ || c.angle != 0 || c.strip) return false;
  const SDL_Rect target = targetRect(c);
  const bool mirrored = c.flip != SDL_FLIP_NONE;
  if (!mirrored && target.w == c.rect.w && target.h == c.rect.h) return false;
  float sx = 1, sy = 1;
  SDL_RenderGetScale(renderer_, &sx, &sy);
  SDL_Rect viewport{0, 0, 0, 0};
  SDL_RenderGetViewport(renderer_, &viewport);
  if (sx != 1 || sy != 1 || viewport.x != 0 || viewport.y != 0) return false;
  return mirrored || contains(visible, target) || !contains(screen, target);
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
    const std::size_t before = life_->scaled.size();
    ScaledCopyCache::Copy* kept = life_->scaled.find(renderer_, c.texture, c.rect, static_cast<int>(c.target.w),
                                                     static_cast<int>(c.target.h), c.flip, format_);
    if (life_->scaled.size() != before) SDL_RenderSetClipRect(renderer_, clip_);  // the target was switched
    if (kept) {
      ++stats_.scaledCopies;
      const SDL_Rect whole{0, 0, static_cast<int>(c.target.w), static_cast<int>(c.target.h)};
      if (!isWhite(c.color) && copyModulated(kept->texture, whole, c)) return;
      applyState(kept->texture, kept->modulation, kept->blend, c.color, blend);
      SDL_RenderCopyF(renderer_, kept->texture, nullptr, &c.target);
      return;
    }
  }
  const bool unscaled = c.plainCopy() && static_cast<int>(c.target.w) == c.rect.w && static_cast<int>(c.target.h) == c.rect.h;
  if (software_ && unscaled && !isWhite(c.color) && copyModulated(c.texture, c.rect, c)) return;
  applyState(c.texture, state->modulation, state->blend, c.color, blend);
  if (c.plainCopy()) {
    SDL_RenderCopyF(renderer_, c.texture, &c.rect, &c.target);
  } else {
    SDL_RenderCopyExF(renderer_, c.texture, &c.rect, &c.target, c.angle, nullptr, c.flip);
  }
}

// SDL's software renderer modulates pixel by pixel in a generic path several times slower than
// its plain blending; so the pixels of a modulated copy are modulated here, into a streaming
// scratch texture, and blended in plainly. They come out as SDL's own but for its rounding (a
// level or two in a channel). The `from` rectangle of `source` (with no source, of the
// renderer's target) modulated by `color`, at the scratch texture's top left; null where the
// pixels cannot be read.
SDL_Texture* DrawListRenderer::modulatedPixels(SDL_Texture* source, const SDL_Rect& from, Color4B color) {
  Life& life = *life_;
  if (!life.locksShowPixels || !life.layout || from.w <= 0 || from.h <= 0) return nullptr;
  SDL_Texture* out = life.modulated.ofSize(renderer_, format_, from.w, from.h);
  const SDL_Rect area{0, 0, from.w, from.h};
  void* pixels = nullptr;
  int pitch = 0;
  if (!out || SDL_LockTexture(out, &area, &pixels, &pitch) != 0) return nullptr;
  auto* to = static_cast<std::uint8_t*>(pixels);
  bool read = false;
  if (source) {
    void* sourcePixels = nullptr;
    int sourcePitch = 0;
    if (SDL_LockTexture(source, &from, &sourcePixels, &sourcePitch) == 0) {
      modulateRows(static_cast<const std::uint8_t*>(sourcePixels), sourcePitch, to, pitch, from.w, from.h, color,
                   *life.layout);
      SDL_UnlockTexture(source);
      read = true;
    }
  } else if (SDL_RenderReadPixels(renderer_, &from, format_, pixels, pitch) == 0) {
    modulateRows(to, pitch, to, pitch, from.w, from.h, color, *life.layout);
    read = true;
  }
  SDL_UnlockTexture(out);
  if (!read) return nullptr;
  SDL_SetTextureBlendMode(out, SDL_BLENDMODE_BLEND);
  ++stats_.modulatedHere;
  return out;
}

// An upright copy of `from` in `source`, at its own size, modulated as `c` says.
bool DrawListRenderer::copyModulated(SDL_Texture* source, const SDL_Rect& from, const RenderCommand& c) {
  if (blendFadedIntoFrame(source, from, c.color, static_cast<int>(c.target.x), static_cast<int>(c.target.y)))
    return true;
  SDL_Texture* modulated = modulatedPixels(source, from, c.color);
  if (!modulated) return false;
  const SDL_Rect area{0, 0, from.w, from.h};
  SDL_RenderCopyF(renderer_, modulated, &area, &c.target);
  return true;
}

namespace {

// What a turning picture's bands draw, relative to their box: the same value frame after frame
// while the picture lies still.
std::uint64_t bandsShape(const RenderPlan& plan, std::size_t first, std::size_t count, const SDL_Rect& box) {
  std::uint64_t h = 1469598103934665603ull;
  const auto mix = [&h](std::int64_t v) { h = (h ^ static_cast<std::uint64_t>(v)) * 1099511628211ull; };
  const RenderCommand& head = plan.commands[first];
  for (int v : {static_cast<int>(head.flip), head.stripPicture.x, head.stripPicture.y, head.stripPicture.w, head.stripPicture.h, box.w,
                box.h, static_cast<int>(count)})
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

// A fading (not tinted) upright copy of `from` in `source` at its own size, its top left at
// (x, y), blended straight into the frame's surface; false where that cannot be done (no
// surface known, another target, a tint, pixels that cannot be read), nothing drawn.
bool DrawListRenderer::blendFadedIntoFrame(SDL_Texture* source, const SDL_Rect& from, Color4B color, int x, int y) {
  Life& life = *life_;
  if (!frame_ || color.r != 255 || color.g != 255 || color.b != 255 || !life.locksShowPixels || !life.layout ||
      life.layout->a != 24 || SDL_GetRenderTarget(renderer_) != nullptr)
    return false;
  const SDL_PixelFormat& f = *frame_->format;
  int bpp = 0;
  Uint32 r = 0, g = 0, b = 0, a = 0;
  SDL_PixelFormatEnumToMasks(format_, &bpp, &r, &g, &b, &a);
  float sx = 1, sy = 1;
  SDL_RenderGetScale(renderer_, &sx, &sy);
  SDL_Rect viewport{0, 0, 0, 0};
  SDL_RenderGetViewport(renderer_, &viewport);
  if (f.BytesPerPixel != 4 || f.Rmask != r || f.Gmask != g || f.Bmask != b || sx != 1 || sy != 1 || viewport.x != 0 ||
      viewport.y != 0)
    return false;
  SDL_Rect area{x, y, from.w, from.h};
  const SDL_Rect bounds{0, 0, frame_->w, frame_->h};
  if (!SDL_IntersectRect(&area, &bounds, &area) || (clip_ && !SDL_IntersectRect(&area, clip_, &area))) return true;
  const SDL_Rect part{from.x + area.x - x, from.y + area.y - y, area.w, area.h};
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(source, &part, &pixels, &pitch) != 0) return false;
  SDL_RenderFlush(renderer_);  // what SDL has queued goes under this
  if (SDL_MUSTLOCK(frame_)) SDL_LockSurface(frame_);
  auto* into = static_cast<std::uint8_t*>(frame_->pixels) + static_cast<std::ptrdiff_t>(frame_->pitch) * area.y +
               static_cast<std::ptrdiff_t>(area.x) * 4;
  blendFadedRows(static_cast<const std::uint8_t*>(pixels), pitch, into, frame_->pitch, area.w, area.h, color.a);
  if (SDL_MUSTLOCK(frame_)) SDL_UnlockSurface(frame_);
  SDL_UnlockTexture(source);
  ++stats_.modulatedHere;
  return true;
}

// The bands of one turning picture. Scaled copies that blend are slow on the software renderer
// (each goes pixel by pixel through surfaces of its own), scaled copies that replace are fast,
// and so is blending at the same size: so the bands replace pixels of a transparent scratch
// texture, which is then blended in at once, with the picture's modulation. The pixels come out
// as those of the bands blended one by one, but for SDL's rounding (a level or two in a channel).
// A picture lying still at the same turn (an open card) is put together once, in its second
// frame, and kept like a scaled copy. Returns how many commands the bands take.
std::size_t DrawListRenderer::makeBands(const RenderPlan& plan, std::size_t first, const SDL_Rect& visible) {
  const RenderCommand& head = plan.commands[first];
  const std::size_t count = std::clamp<std::size_t>(static_cast<std::size_t>(std::max(head.bands, 1)), 1,
                                                    plan.commands.size() - first);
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
  TextureState* state = stateOf(head.texture);
  const bool whole = SDL_RectEquals(&shown, &box) && state && life_->locksShowPixels;
  const std::uint64_t shape = whole ? bandsShape(plan, first, count, box) : 0;
  if (whole) {
    if (ScaledCopyCache::Copy* kept = life_->scaled.findShaped(head.texture, shape, box.w, box.h)) {
      blendKeptTurn(*kept, head.color, box);
      return count;
    }
  }
  // Mirrored bands are cut from a mirrored copy of the picture, kept like a scaled copy.
  const bool mirrored = head.flip != SDL_FLIP_NONE;
  const SDL_Rect& picture = head.stripPicture;
  ScaledCopyCache::Copy* mirror = nullptr;
  if (state && mirrored && picture.w > 0 && picture.h > 0) {
    mirror = life_->scaled.find(renderer_, head.texture, picture, picture.w, picture.h, SDL_FLIP_HORIZONTAL, format_);
  }
  SDL_Texture* source = mirrored ? (mirror ? mirror->texture : nullptr) : head.texture;
  SDL_Texture* scratch = state && source ? life_->bands.ofSize(renderer_, format_, shown.w, shown.h) : nullptr;
  SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
  if (!scratch || SDL_SetRenderTarget(renderer_, scratch) != 0) {
    SDL_RenderSetClipRect(renderer_, clip_);
    for (std::size_t i = first; i < first + count; ++i) makeCopy(plan.commands[i], visible, visible);
    return count;
  }
  const SDL_Rect area{0, 0, shown.w, shown.h};
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
  SDL_RenderFillRect(renderer_, &area);
  const Color4B white{255, 255, 255, 255};
  if (mirror) applyState(source, mirror->modulation, mirror->blend, white, SDL_BLENDMODE_NONE);
  else applyState(source, state->modulation, state->blend, white, SDL_BLENDMODE_NONE);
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
    if (ScaledCopyCache::Copy* kept = life_->scaled.keepFromTarget(renderer_, head.texture, shape, area, format_)) {
      SDL_SetRenderTarget(renderer_, previous);
      SDL_RenderSetClipRect(renderer_, clip_);
      blendKeptTurn(*kept, head.color, box);
      return count;
    }
  }
  const SDL_FRect at{static_cast<float>(shown.x), static_cast<float>(shown.y), static_cast<float>(shown.w),
                     static_cast<float>(shown.h)};
  if (!isWhite(head.color)) {
    if (SDL_Texture* modulated = modulatedPixels(nullptr, area, head.color)) {
      SDL_SetRenderTarget(renderer_, previous);
      SDL_RenderSetClipRect(renderer_, clip_);
      SDL_RenderCopyF(renderer_, modulated, &area, &at);
      return count;
    }
  }
  SDL_SetRenderTarget(renderer_, previous);  // runs the bands
  SDL_RenderSetClipRect(renderer_, clip_);
  SDL_SetTextureBlendMode(scratch, SDL_BLENDMODE_BLEND);
  SDL_SetTextureColorMod(scratch, head.color.r, head.color.g, head.color.b);
  SDL_SetTextureAlphaMod(scratch, head.color.a);
  SDL_RenderCopy(renderer_, scratch, &area, &shown);
  return count;
}

// Whether the bands of this shape were drawn in the frame before; remembers them for the next.
// Turning pictures change shape every frame, so only pictures lying still are kept.
bool DrawListRenderer::stillSinceLastFrame(std::uint64_t shape) {
  Life& life = *life_;
  auto [at, added] = life.shapesSeen.try_emplace(shape, life.frame);
  const bool still = !added && at->second + 1 == life.frame;
  at->second = life.frame;
  if (life.shapesSeen.size() > 256) {
    std::erase_if(life.shapesSeen, [&life](const auto& seen) { return seen.second + 1 < life.frame; });
  }
  return still;
}

void DrawListRenderer::blendKeptTurn(KeptCopy& kept, Color4B color, const SDL_Rect& box) {
  ++stats_.keptTurns;
  const SDL_FRect to{static_cast<float>(box.x), static_cast<float>(box.y), static_cast<float>(box.w),
                     static_cast<float>(box.h)};
  const SDL_Rect whole{0, 0, box.w, box.h};
  if (!isWhite(color)) {
    if (blendFadedIntoFrame(kept.texture, whole, color, box.x, box.y)) return;
    if (SDL_Texture* modulated = modulatedPixels(kept.texture, whole, color)) {
      SDL_RenderCopyF(renderer_, modulated, &whole, &to);
      return;
    }
  }
  applyState(kept.texture, kept.modulation, kept.blend, color, SDL_BLENDMODE_BLEND);
  SDL_RenderCopyF(renderer_, kept.texture, &whole, &to);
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
