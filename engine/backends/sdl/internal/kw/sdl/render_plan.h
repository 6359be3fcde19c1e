#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "kw/draw_list.h"

namespace kw {
class GLView;
}

namespace kw::sdl {

class DrawListRenderer;

// One SDL call of a frame, worked out from a quad of the draw list.
struct RenderCommand {
  enum class Kind : std::uint8_t {
    Clip,      // SDL_RenderSetClipRect with `rect`, or with none when `noClip`
    Fill,      // SDL_RenderFillRect of `rect` in `color`
    Copy,      // SDL_RenderCopyF (upright, unmirrored) or SDL_RenderCopyExF of `source` to `target`
    Geometry,  // SDL_RenderGeometry of the plan's vertices and indices in the given ranges
  };
  Kind kind = Kind::Copy;
  bool noClip = false;
  bool strip = false;       // one band of a picture turned in perspective, copied unfiltered
  int bands = 0;            // strips: on the first band of a picture, how many it has
  SDL_Rect stripPicture{};  // strips: the part of the texture the bands are cut from
  SDL_RendererFlip flip = SDL_FLIP_NONE;
  Color4B color;                     // fills: the colour; textured calls: the texture's modulation
  SDL_Texture* texture = nullptr;    // copies and textured geometry
  const Texture* picture = nullptr;  // the picture `texture` was made from
  SDL_Rect rect{};                   // clips, fills, and the source rectangle of copies
  SDL_FRect target{};                // copies
  double angle = 0;                  // copies, degrees clockwise about the target's centre
  int firstVertex = 0, vertexCount = 0, firstIndex = 0, indexCount = 0;  // geometry

  bool plainCopy() const { return angle == 0 && flip == SDL_FLIP_NONE; }
};

// Everything one frame sends to SDL, in order. The buffers keep their capacity from one frame to
// the next, so a frame of the same shape as the last allocates nothing.
struct RenderPlan {
  std::vector<RenderCommand> commands;
  std::vector<SDL_Vertex> vertices;
  std::vector<int> indices;  // relative to the command's first vertex

  void clear() {
    commands.clear();
    vertices.clear();
    indices.clear();
  }
};

// The SDL calls `renderer.draw` would make for the list, uploading the textures they need; `out`
// is replaced. The renderer's last frame's statistics are those of this plan. For tests and
// benchmarks, which reach the plan through the kw_sdl_internal target.
void planFrame(DrawListRenderer& renderer, const DrawList& list, const GLView& view, RenderPlan& out);

}  // namespace kw::sdl
