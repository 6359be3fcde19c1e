#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

#include "fill_tile.h"
#include "kw/draw_list.h"
#include "kw/sdl/render_plan.h"
#include "pixel_layout.h"
#include "scaled_copy_cache.h"
#include "scratch_texture.h"
#include "texture_state.h"

namespace kw {
struct Image;
}

namespace kw::sdl {

struct RenderStats;
class PlanExecutor;

// Pixels of scaled copies kept for the software renderer at 1280x720: what one screen draws at
// rest (its background, cards, pictures, a dancing character's frames) fits. The frames of a
// celebration's blasts come and go through it; keeping all of them would take about 50 MB more
// for little gain, each being drawn only a few times.
inline constexpr std::size_t kScaledCopyBudget = std::size_t{24} << 20;
inline constexpr std::size_t kScaledCopyBudgetPixels = std::size_t{1280} * 720;

// A screen's copies grow with the target's pixels, so the budget does too: at 4K the same
// screen needs nine times the bytes, and a budget that holds only part of it makes every frame
// scale pictures again. Smaller targets keep the 720p budget.
inline std::size_t scaledCopyBudgetFor(int width, int height) {
  if (width <= 0 || height <= 0) return kScaledCopyBudget;
  const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  if (pixels <= kScaledCopyBudgetPixels) return kScaledCopyBudget;
  return kScaledCopyBudget / kScaledCopyBudgetPixels * pixels +
         kScaledCopyBudget % kScaledCopyBudgetPixels * pixels / kScaledCopyBudgetPixels;
}

// The work SDL's software renderer does slowly, done another way to the same pixels (but for
// SDL's rounding, a level or two in a channel, where said): pictures kept at the size they are
// drawn at, turning pictures drawn as bands of columns, modulated pixels and translucent fills
// blended plainly, blended and fading pictures blended straight into the frame, and the
// background left out under the opaque middle of a card over it. A renderer on a GPU has none of
// this: it does not make the object at all.
class SoftwareShortcuts {
 public:
  // Null unless `renderer` is SDL's software renderer (`software`, from its flags).
  static std::unique_ptr<SoftwareShortcuts> forRenderer(SDL_Renderer* renderer, bool software, std::uint32_t format,
                                                        const std::optional<ChannelShifts>& layout,
                                                        TextureStates& states, RenderStats& stats);
  SoftwareShortcuts(SDL_Renderer* renderer, std::uint32_t format, const std::optional<ChannelShifts>& layout,
                    TextureStates& states, RenderStats& stats);
  ~SoftwareShortcuts();
  SoftwareShortcuts(const SoftwareShortcuts&) = delete;
  SoftwareShortcuts& operator=(const SoftwareShortcuts&) = delete;

  // Uploads: the picture's pixels converted straight into `t`, a streaming texture that is the
  // picture's own surface here; false when it cannot be locked (nothing done). `opaque`: every
  // pixel opaque.
  bool convertInto(SDL_Texture* t, const Image& image, bool& opaque);
  // Before a frame is planned for a target of this size.
  void fitBudgetTo(int width, int height);
  // Before a frame's calls are made.
  void frameBegins() { ++frame_; }
  // The next screen's scaled copies, made while `timeLeft` says so, where there is room.
  void prepare(const RenderPlan& plan, const std::function<bool()>& timeLeft);
  // The frame's surface, or null; see DrawListRenderer::drawsInto.
  void drawsInto(SDL_Surface* frame);
  // A texture going away: its kept copies go too.
  void forget(SDL_Texture* texture) { scaled_.forget(texture); }

  // The frame's calls, each drawn here where it can be; false: nothing drawn, the caller makes
  // the plain call. `clip` is the clip rectangle the frame has set.
  bool fill(const RenderCommand& c, const SDL_Rect& visible);
  bool copy(const RenderCommand& c, const SDL_Rect& visible, const SDL_Rect& screen, SDL_BlendMode blend,
            const SDL_Rect* clip);
  // Before a frame's calls are made: whether the picture at plan.commands[cover] (covering the
  // whole target, see PlanExecutor::lastCover) can leave out a part that a later picture paints
  // over opaquely; `copy` then draws it around that part.
  void findCoverHole(const RenderPlan& plan, std::size_t cover, const SDL_Rect& screen);
  // The bands of one turning picture, from plan.commands[first]; how many commands they take.
  // Bands that cannot be put together are drawn by `plain` one by one.
  std::size_t bands(const RenderPlan& plan, std::size_t first, const SDL_Rect& visible, const SDL_Rect* clip,
                    PlanExecutor& plain);

 private:
  bool keepsScaledCopy(const RenderCommand& c, const SDL_Rect& visible, const SDL_Rect& screen) const;
  bool drawsPixelForPixel() const;
  bool blendsIntoFrame() const;
  SDL_Rect opaqueCore(SDL_Texture* texture, int w, int h) const;
  SDL_Rect paintedOpaquely(const RenderCommand& c, const SDL_Rect& visible, const SDL_Rect& screen);
  bool copyAroundHole(const RenderCommand& c, const SDL_Rect& screen);
  bool stillSinceLastFrame(std::uint64_t shape);
  void blendKeptTurn(KeptCopy& kept, Color4B color, const SDL_Rect& box, const SDL_Rect* clip);
  SDL_Texture* modulatedPixels(SDL_Texture* source, const SDL_Rect& from, Color4B color);
  bool copyModulated(SDL_Texture* source, const SDL_Rect& from, const RenderCommand& c, const SDL_Rect* clip);
  bool blendFadedIntoFrame(SDL_Texture* source, const SDL_Rect& from, Color4B color, int x, int y,
                           const SDL_Rect* clip);
  bool blendPlainlyIntoFrame(SDL_Texture* source, const SDL_Rect& from, int x, int y, const SDL_Rect* clip);
  bool blendIntoFrame(SDL_Texture* source, const SDL_Rect& from, std::uint8_t alpha, int x, int y,
                      const SDL_Rect* clip);

  SDL_Renderer* renderer_;
  std::uint32_t format_;
  const std::optional<ChannelShifts>& layout_;
  TextureStates& states_;
  RenderStats& stats_;
  ScaledCopyCache scaled_{kScaledCopyBudget};
  // Where the bands of a turning picture are put together before they are blended in (a render
  // target), and where pixels are modulated before they are blended in (streaming); each grown to
  // the largest use so far, at most the target's size.
  ScratchTexture bandsScratch_{SDL_TEXTUREACCESS_TARGET};
  ScratchTexture modulated_{SDL_TEXTUREACCESS_STREAMING};
  FillTile fillTile_;
  // Whether locking a streaming texture shows the pixels it holds (so that they can be modulated
  // here); SDL's software renderer hands out the texture's own surface.
  bool locksShowPixels_ = false;
  SDL_Surface* frameSurface_ = nullptr;  // set only when its pixels are in the textures' layout
  // Frames drawn, and the frame each shape of a turning picture's bands was last drawn in.
  std::uint64_t frame_ = 0;
  std::unordered_map<std::uint64_t, std::uint64_t> shapesSeen_;
  // This frame's cover and the part of it left out.
  const RenderCommand* cover_ = nullptr;
  SDL_Rect hole_{0, 0, 0, 0};
};

}  // namespace kw::sdl
