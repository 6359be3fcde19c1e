#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>

#include "kw/sdl/draw_list_renderer.h"
#include "fill_tile.h"
#include "pixel_layout.h"
#include "scratch_texture.h"
#include "scaled_copy_cache.h"

namespace kw::sdl {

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

// What the renderer knows of one of its SDL textures: the state last set on it, so that a
// frame only tells SDL what changed (a texture starts as it is made: white, opaque, blended),
// and whether every pixel of its picture is opaque.
struct DrawListRenderer::TextureState {
  Color4B modulation;
  SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
  bool opaque = false;
};

// Alive as long as the DrawListRenderer; device handles hold it weakly, so a Texture that
// outlives its renderer never touches a destroyed SDL texture, and one that dies first frees
// its SDL texture (and the scaled copies made of it) at once.
struct DrawListRenderer::Life {
  std::optional<ChannelShifts> layout;  // where the texture format keeps its channels, if plain RGBA
  std::unordered_map<SDL_Texture*, TextureState> live;
  ScaledCopyCache scaled{kScaledCopyBudget};
  // Where the bands of a turning picture are put together before they are blended in (a render
  // target), and where pixels are modulated before they are blended in (streaming); each grown to
  // the largest use so far, at most the target's size.
  ScratchTexture bands{SDL_TEXTUREACCESS_TARGET};
  ScratchTexture modulated{SDL_TEXTUREACCESS_STREAMING};
  FillTile fillTile;
  // Whether locking a streaming texture shows the pixels it holds (so that they can be modulated
  // here); SDL's software renderer hands out the texture's own surface.
  bool locksShowPixels = false;
  // Frames drawn, and the frame each shape of a turning picture's bands was last drawn in.
  std::uint64_t frame = 0;
  std::unordered_map<std::uint64_t, std::uint64_t> shapesSeen;
};

}  // namespace kw::sdl
