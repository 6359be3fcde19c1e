#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>

#include "kw/draw_list.h"

namespace kw::sdl {

// What one kept copy is, and the state last set on it.
struct KeptCopy {
  SDL_Texture* texture = nullptr;
  std::size_t bytes = 0;
  std::uint64_t lastUse = 0;
  Color4B modulation;  // SDL's default for a new texture: white, opaque
  SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
  std::optional<SDL_Rect> core;  // its opaque middle, once asked for (see SoftwareShortcuts::opaqueCore)
};

// Pictures kept at the size they are drawn at, for SDL's software renderer. That renderer
// scales a picture into a scratch surface of the destination's size on every copy and then
// blends the scratch surface in; a copy kept here is that scratch surface made once, so a frame
// only blends it in. The pixels come out the same as long as the scratch surface would have
// been the whole destination: the destination lies inside the clip rectangle, or reaches past
// the edge of the target (where the renderer scales the whole destination first anyway).
class ScaledCopyCache {
 public:
  using Copy = KeptCopy;

  // At most `budgetBytes` of pixels are kept; the least recently drawn go first.
  explicit ScaledCopyCache(std::size_t budgetBytes) : budget_(budgetBytes) {}
  ~ScaledCopyCache();
  ScaledCopyCache(const ScaledCopyCache&) = delete;
  ScaledCopyCache& operator=(const ScaledCopyCache&) = delete;

  // The `source` rectangle of `texture` scaled to w × h and mirrored as `flip` says, in
  // `format`, made on first use; null when SDL cannot make it (the caller then copies the
  // ordinary way).
  Copy* find(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect& source, int w, int h, SDL_RendererFlip flip,
             std::uint32_t format);
  // The copy `find` would give if it is kept already; null otherwise (nothing is made).
  Copy* peek(SDL_Texture* texture, const SDL_Rect& source, int w, int h, SDL_RendererFlip flip);
  // Makes the copy `find` would make, ahead of the frame that needs it, when there is room
  // without dropping any other copy. The pixels made (0 when it was there or had no room).
  std::size_t prepare(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect& source, int w, int h,
                      SDL_RendererFlip flip, std::uint32_t format);
  // A turning picture's bands put together (`area` of the renderer's target now), kept under
  // the picture and the bands' shape; null when SDL cannot read them.
  Copy* keepFromTarget(SDL_Renderer* renderer, SDL_Texture* texture, std::uint64_t shape, const SDL_Rect& area,
                       std::uint32_t format);
  // What keepFromTarget kept of that shape, w × h; null when nothing is.
  Copy* findShaped(SDL_Texture* texture, std::uint64_t shape, int w, int h);
  // Copies made from now on are streaming textures, which can be locked to read their pixels.
  void keepReadable(bool readable) { readable_ = readable; }
  // A new limit; the least recently drawn copies go until the kept ones fit it.
  void setBudget(std::size_t budgetBytes);
  std::size_t budget() const { return budget_; }
  // Drops the copies of a texture that is going away.
  void forget(SDL_Texture* texture);
  // Drops every copy.
  void clear();
  std::size_t bytes() const { return bytes_; }
  std::size_t size() const { return copies_.size(); }
  // Copies made so far (one dropped to make room for another still counts).
  std::size_t made() const { return made_; }

 private:
  struct Key {
    SDL_Texture* texture;
    int x, y, w, h, width, height, flip;
    std::uint64_t shape;  // 0 for scaled copies
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const;
  };
  SDL_Texture* make(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect& source, int w, int h,
                    SDL_RendererFlip flip, std::uint32_t format);
  static SDL_Texture* stretch(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect& source, int w, int h,
                              std::uint32_t format);
  static SDL_Texture* readableCopy(SDL_Renderer* renderer, SDL_Texture* target, std::uint32_t format);
  static SDL_Texture* readBack(SDL_Renderer* renderer, const SDL_Rect& area, std::uint32_t format);
  Copy* add(const Key& key, SDL_Texture* made, std::size_t bytes);
  void makeRoomFor(std::size_t bytes);

  std::unordered_map<Key, Copy, KeyHash> copies_;
  std::size_t budget_;
  std::size_t made_ = 0;
  std::size_t bytes_ = 0;
  std::uint64_t uses_ = 0;
  bool readable_ = false;
};

}  // namespace kw::sdl
