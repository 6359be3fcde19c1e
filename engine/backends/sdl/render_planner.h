#pragma once

#include <SDL.h>

#include "kw/draw_list.h"
#include "kw/sdl/render_plan.h"
#include "projective_map.h"

namespace kw {
class GLView;
struct Texture;
}  // namespace kw

namespace kw::sdl {

struct RenderStats;

// Where the planner gets each picture's SDL texture (uploading it on first use); null: the
// picture cannot be drawn.
class DeviceTextureSource {
 public:
  virtual SDL_Texture* deviceTexture(const Texture& texture) = 0;

 protected:
  ~DeviceTextureSource() = default;
};

// Turns a draw list into the SDL calls that draw it, geometry only: ordinary quads (moved,
// scaled, rotated, flipped, sheet frames stored turned) become copies, perspective turns and
// skewed quads triangles, or (where asked) turns about the vertical axis bands of columns.
class RenderPlanner {
 public:
  // `bandsForTurns`: for SDL's software renderer, which draws triangles slowly.
  RenderPlanner(DeviceTextureSource& textures, RenderStats& stats, bool bandsForTurns)
      : textures_(textures), stats_(stats), bandsForTurns_(bandsForTurns) {}

  // `out` is replaced; the frame's statistics start again. `width` × `height`: the target's
  // pixels (0: not known).
  void plan(const DrawList& list, const GLView& view, int width, int height, RenderPlan& out);

 private:
  void planQuad(const DrawQuad& quad, const QuadCorners& c, RenderPlan& out);
  void planFill(const DrawQuad& quad, const QuadCorners& c, RenderPlan& out);
  bool planCopy(RenderCommand& command, const QuadCorners& c, RenderPlan& out);
  bool planBands(RenderCommand command, const QuadCorners& c, RenderPlan& out);
  void planTriangles(RenderCommand command, const QuadCorners& c, bool perspective, RenderPlan& out);
  bool planClip(const DrawList& list, const GLView& view, int clip, RenderPlan& out);

  DeviceTextureSource& textures_;
  RenderStats& stats_;
  bool bandsForTurns_;
  int currentClip_ = -1;  // -1: none
  bool clipVisible_ = true;
};

}  // namespace kw::sdl
