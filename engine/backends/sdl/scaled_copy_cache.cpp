/*
 * Keeps pictures already scaled to the size they are drawn at, in a map keyed by source texture,
 * source rectangle, size, flip and shape. A lookup that misses goes through a budget check,
 * eviction, the making of the texture and then `add`, which records its bytes and use stamp. Bands
 * read back from the render target share the same map, byte count and eviction, but are looked up
 * by shape. The cache owns the textures it keeps: dropping an entry means destroying its texture
 * too, and `bytes_` has to follow, because eviction relies on that total.
 */
#include "scaled_copy_cache.h"

#include <functional>
#include <iterator>

namespace kw::sdl {

std::size_t ScaledCopyCache::KeyHash::operator()(const Key& k) const {
  std::size_t h = std::hash<const void*>()(k.texture);
  // Multiplication binds tighter than ^, so the running hash is multiplied before each field is
  // mixed in. This makes order count: w = 2, h = 3 takes a different path from w = 3, h = 2.
  for (int v : {k.x, k.y, k.w, k.h, k.width, k.height, k.flip}) h = h * 1000003u ^ std::hash<int>()(v);
  return h * 1000003u ^ std::hash<std::uint64_t>()(k.shape);
}

ScaledCopyCache::~ScaledCopyCache() { clear(); }

// The kept textures belong to an SDL renderer, so this has to run while that renderer still
// exists. The budget and the running counters stay as they are.
void ScaledCopyCache::clear() {
  for (auto& [key, copy] : copies_) SDL_DestroyTexture(copy.texture);
  copies_.clear();
  bytes_ = 0;
}

// The pointer returned stays good while other entries come and go, since the map does not move its
// elements, but not once eviction, `forget` or `clear` drops this entry.
ScaledCopyCache::Copy* ScaledCopyCache::find(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect& source,
                                             int w, int h, SDL_RendererFlip flip, std::uint32_t format) {
  const Key key{texture, source.x, source.y, source.w, source.h, w, h, static_cast<int>(flip), 0};
  if (const auto known = copies_.find(key); known != copies_.end()) {
    known->second.lastUse = ++uses_;
    return &known->second;
  }
  const std::size_t bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
  // Without this check a picture larger than the whole budget would empty the cache and still not
  // fit. One of exactly the budget's size is let through.
  if (bytes > budget_) return nullptr;
  makeRoomFor(bytes);
  SDL_Texture* made = make(renderer, texture, source, w, h, flip, format);
  return made ? add(key, made, bytes) : nullptr;
}

ScaledCopyCache::Copy* ScaledCopyCache::peek(SDL_Texture* texture, const SDL_Rect& source, int w, int h,
                                             SDL_RendererFlip flip) {
  // The use stamp is left alone, so looking does not protect a copy from eviction.
  const auto known =
      copies_.find(Key{texture, source.x, source.y, source.w, source.h, w, h, static_cast<int>(flip), 0});
  return known == copies_.end() ? nullptr : &known->second;
}

std::size_t ScaledCopyCache::prepare(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect& source, int w, int h,
                                     SDL_RendererFlip flip, std::uint32_t format) {
  const Key key{texture, source.x, source.y, source.w, source.h, w, h, static_cast<int>(flip), 0};
  if (copies_.count(key)) return 0;
  const std::size_t bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
  // Unlike `find`, this never evicts: with a budget of 1000 bytes and 900 kept, a copy of 200
  // bytes is simply not made.
  if (bytes_ + bytes > budget_) return 0;
  SDL_Texture* made = make(renderer, texture, source, w, h, flip, format);
  if (!made) return 0;
  // Older than anything drawn: if room runs short before it shows, it goes first.
  Copy& copy = *add(key, made, bytes);
  // `add` has just stamped the copy as the newest. Stamps given on use start at 1, so 0 sorts
  // before them until `find` stamps it.
  copy.lastUse = 0;
  return static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
}

ScaledCopyCache::Copy* ScaledCopyCache::findShaped(SDL_Texture* texture, std::uint64_t shape, int w, int h) {
  // Source rectangle and flip are zero here just as in `keepFromTarget`; the two keys must be
  // built alike or the lookup misses.
  const auto known = copies_.find(Key{texture, 0, 0, 0, 0, w, h, 0, shape});
  if (known == copies_.end()) return nullptr;
  known->second.lastUse = ++uses_;
  return &known->second;
}

ScaledCopyCache::Copy* ScaledCopyCache::keepFromTarget(SDL_Renderer* renderer, SDL_Texture* texture,
                                                       std::uint64_t shape, const SDL_Rect& area,
                                                       std::uint32_t format) {
  const std::size_t bytes = static_cast<std::size_t>(area.w) * static_cast<std::size_t>(area.h) * 4;
  if (!readable_ || bytes > budget_) return nullptr;
  makeRoomFor(bytes);
  SDL_Texture* made = readBack(renderer, area, format);
  return made ? add(Key{texture, 0, 0, 0, 0, area.w, area.h, 0, shape}, made, bytes) : nullptr;
}

ScaledCopyCache::Copy* ScaledCopyCache::add(const Key& key, SDL_Texture* made, std::size_t bytes) {
  Copy copy;
  copy.texture = made;
  copy.bytes = bytes;
  copy.lastUse = ++uses_;
  // No limit is checked here, so callers settle the room beforehand.
  bytes_ += bytes;
  ++made_;
  return &copies_.insert_or_assign(key, copy).first->second;
}

// The scaling the software renderer would do into its scratch surface, done into a target
// texture instead: the whole destination at once, without blending or modulation, which are
// applied when the copy is drawn.
SDL_Texture* ScaledCopyCache::make(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect& source, int w, int h,
                                   SDL_RendererFlip flip, std::uint32_t format) {
  // The direct stretch cannot mirror, so flipped pictures take the render target route, as do
  // those `stretch` turns down.
  if (readable_ && flip == SDL_FLIP_NONE) {
    if (SDL_Texture* stretched = stretch(renderer, texture, source, w, h, format)) return stretched;
  }
  SDL_Texture* made = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!made) return nullptr;
  SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
  Uint8 r = 255, g = 255, b = 255, a = 255;
  SDL_GetTextureBlendMode(texture, &blend);
  SDL_GetTextureColorMod(texture, &r, &g, &b);
  SDL_GetTextureAlphaMod(texture, &a);
  // With blending and modulation off, the copy receives the source's own colours and alpha. The
  // caller's settings are saved above and put back on success and failure alike.
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
  SDL_SetTextureColorMod(texture, 255, 255, 255);
  SDL_SetTextureAlphaMod(texture, 255);
  SDL_Texture* previous = SDL_GetRenderTarget(renderer);
  const SDL_Rect whole{0, 0, w, h};
  bool drawn = SDL_SetRenderTarget(renderer, made) == 0 &&
               (flip == SDL_FLIP_NONE ? SDL_RenderCopy(renderer, texture, &source, &whole)
                                      : SDL_RenderCopyEx(renderer, texture, &source, &whole, 0, nullptr, flip)) == 0;
  // This must come before the previous target is restored, because the pixels are read from
  // whatever target is current. The target texture is destroyed either way, and `made` becomes its
  // replacement or null.
  if (drawn && readable_) drawn = (made = readableCopy(renderer, made, format)) != nullptr;
  SDL_SetRenderTarget(renderer, previous);
  SDL_SetTextureBlendMode(texture, blend);
  SDL_SetTextureColorMod(texture, r, g, b);
  SDL_SetTextureAlphaMod(texture, a);
  if (!drawn) {
    SDL_DestroyTexture(made);
    return nullptr;
  }
  // Matches the blend mode a new KeptCopy records as already set.
  SDL_SetTextureBlendMode(made, SDL_BLENDMODE_BLEND);
  return made;
}

// The same scaling done straight into a streaming texture, from the locked pixels of a streaming
// `texture` (with the software renderer's linear scaling, which is what it would use): no
// target texture to read back. Null when either cannot be locked.
SDL_Texture* ScaledCopyCache::stretch(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect& source, int w,
                                      int h, std::uint32_t format) {
  SDL_ScaleMode mode = SDL_ScaleModeNearest;
  Uint32 textureFormat = 0;
  int access = 0, tw = 0, th = 0;
  if (SDL_GetTextureScaleMode(texture, &mode) != 0 || mode != SDL_ScaleModeLinear ||
      SDL_QueryTexture(texture, &textureFormat, &access, &tw, &th) != 0 || access != SDL_TEXTUREACCESS_STREAMING ||
      textureFormat != format)
    return nullptr;
  SDL_Texture* made = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, w, h);
  if (!made) return nullptr;
  void *from = nullptr, *to = nullptr;
  int fromPitch = 0, toPitch = 0;
  bool stretched = false;
  if (SDL_LockTexture(texture, nullptr, &from, &fromPitch) == 0) {
    if (SDL_LockTexture(made, nullptr, &to, &toPitch) == 0) {
      // Both surfaces only wrap the locked pixels, so they are freed before the textures are
      // unlocked.
      SDL_Surface* in = SDL_CreateRGBSurfaceWithFormatFrom(from, tw, th, 32, fromPitch, format);
      SDL_Surface* out = SDL_CreateRGBSurfaceWithFormatFrom(to, w, h, 32, toPitch, format);
      stretched = in && out && SDL_SoftStretchLinear(in, &source, out, nullptr) == 0;
      SDL_FreeSurface(in);
      SDL_FreeSurface(out);
      SDL_UnlockTexture(made);
    }
    SDL_UnlockTexture(texture);
  }
  if (!stretched) {
    SDL_DestroyTexture(made);
    return nullptr;
  }
  SDL_SetTextureBlendMode(made, SDL_BLENDMODE_BLEND);
  return made;
}

// The pixels of `target` (the renderer's target now) moved into a streaming texture, which
// can be locked to read them; `target` goes. Null when SDL cannot.
SDL_Texture* ScaledCopyCache::readableCopy(SDL_Renderer* renderer, SDL_Texture* target, std::uint32_t format) {
  int w = 0, h = 0;
  SDL_QueryTexture(target, nullptr, nullptr, &w, &h);
  SDL_Texture* readable = readBack(renderer, {0, 0, w, h}, format);
  SDL_DestroyTexture(target);
  return readable;
}

// `area` of the renderer's target now, in a new streaming texture; null when SDL cannot.
SDL_Texture* ScaledCopyCache::readBack(SDL_Renderer* renderer, const SDL_Rect& area, std::uint32_t format) {
  SDL_Texture* readable = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, area.w, area.h);
  void* pixels = nullptr;
  int pitch = 0;
  bool read = readable && SDL_LockTexture(readable, nullptr, &pixels, &pitch) == 0;
  if (read) {
    read = SDL_RenderReadPixels(renderer, &area, format, pixels, pitch) == 0;
    SDL_UnlockTexture(readable);
  }
  if (!read && readable) {
    SDL_DestroyTexture(readable);
    return nullptr;
  }
  if (readable) SDL_SetTextureBlendMode(readable, SDL_BLENDMODE_BLEND);
  return readable;
}

void ScaledCopyCache::makeRoomFor(std::size_t bytes) {
  // Each round scans all entries for the smallest stamp. With a budget of 1000, 900 kept and 300
  // wanted, copies go until at most 700 bytes remain.
  while (!copies_.empty() && bytes_ + bytes > budget_) {
    auto oldest = copies_.begin();
    for (auto it = std::next(copies_.begin()); it != copies_.end(); ++it)
      if (it->second.lastUse < oldest->second.lastUse) oldest = it;
    SDL_DestroyTexture(oldest->second.texture);
    bytes_ -= oldest->second.bytes;
    copies_.erase(oldest);
  }
}

void ScaledCopyCache::setBudget(std::size_t budgetBytes) {
  budget_ = budgetBytes;
  // Asking for zero bytes evicts only what exceeds the new limit.
  makeRoomFor(0);
}

// Entries are matched by pointer, so this must run before the address can be reused, or a new
// texture there could be given the old one's copies.
void ScaledCopyCache::forget(SDL_Texture* texture) {
  for (auto it = copies_.begin(); it != copies_.end();) {
    if (it->first.texture == texture) {
      SDL_DestroyTexture(it->second.texture);
      bytes_ -= it->second.bytes;
      it = copies_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace kw::sdl
