#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "kw/draw_list.h"
#include "kw/gl_view.h"
#include "kw/image.h"

namespace kwbench {

// The honest floor of a frame: what a plain SDL program, written by someone who knows SDL well,
// would do to put the same pictures at the same places, with no engine and no renderer plan in
// between. Each picture is its own texture in the renderer's pixel format, blended only when it
// has transparent pixels or is drawn translucent; upright and turned pictures are one
// SDL_RenderCopyExF each (tint and fade by SDL's colour and alpha modulation), a card turning
// about its vertical axis is the usual squeezed copy into the width it covers, fills are
// SDL_RenderFillRect, clips SDL_RenderSetClipRect; batching is on. Frames are recorded from the
// draw list (positions converted to pixels once, as such a program would keep them) and drawn
// from the recording, timed. Pictures shown at one size frame after frame are scaled to it once.
class PlainSdlFrame {
 public:
  // `renderer` is not owned; `format` is the renderer's preferred texture format.
  PlainSdlFrame(SDL_Renderer* renderer, std::uint32_t format);
  ~PlainSdlFrame();
  PlainSdlFrame(const PlainSdlFrame&) = delete;
  PlainSdlFrame& operator=(const PlainSdlFrame&) = delete;

  // Keeps one frame; frames are drawn by their number in the order recorded.
  void record(const kw::DrawList& list, const kw::GLView& view);
  // Once every frame is recorded: a picture shown at one size other than its own, upright, in
  // more than one frame is scaled to that size once, as such a program would load it at the size
  // it shows it; pictures whose size keeps changing are scaled as they are drawn.
  void scaleFixedSizesOnce();
  std::size_t frames() const { return frames_.size(); }
  // Clears to black, draws the frame and waits for the pixels.
  void draw(std::size_t frame);

 private:
  struct Picture {
    SDL_Texture* texture = nullptr;
    bool opaque = false;
  };
  struct Call {
    enum class Kind { Copy, Fill, Clip, NoClip } kind = Kind::Copy;
    SDL_Texture* texture = nullptr;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    SDL_Rect source{};
    SDL_FRect target{};
    SDL_Rect clip{};
    double angle = 0;
    SDL_RendererFlip flip = SDL_FLIP_NONE;
    kw::Color4B color;
  };
  struct SizeKey {
    SDL_Texture* texture;
    int x, y, w, h, width, height, flip;
    bool operator==(const SizeKey&) const = default;
  };
  struct SizeKeyHash {
    std::size_t operator()(const SizeKey& k) const;
  };
  const Picture* pictureOf(const kw::DrawQuad& quad);
  static bool scaledUpright(const Call& c, SizeKey& key);
  SDL_Texture* scaledOnce(const SizeKey& key);
  void recordQuad(const kw::DrawQuad& quad, const kw::GLView& view, std::vector<Call>& calls);

  SDL_Renderer* renderer_;
  std::uint32_t format_;
  std::unordered_map<std::uint64_t, Picture> pictures_;  // by the picture's serial
  std::vector<std::vector<Call>> frames_;
  std::unordered_map<SizeKey, SDL_Texture*, SizeKeyHash> scaled_;
};

}  // namespace kwbench
