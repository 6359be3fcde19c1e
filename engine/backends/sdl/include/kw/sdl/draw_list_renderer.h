#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "kw/draw_list.h"

struct SDL_Surface;
struct SDL_Renderer;

namespace kw {
class GLView;
class Log;
}  // namespace kw

namespace kw::sdl {

struct RenderPlan;

// What the last frame cost the renderer, by kind of call.
struct RenderStats {
  std::size_t quads = 0;             // quads in the list
  std::size_t copies = 0;            // textured rectangles drawn with SDL_RenderCopy(Ex)F
  std::size_t geometry = 0;          // quads drawn as triangles (perspective turns, skews, turned fills)
  std::size_t fills = 0;             // plain colour rectangles
  std::size_t uploads = 0;           // textures sent to the device this frame
  std::size_t skipped = 0;           // quads with nothing to show (empty clip, zero area, no pixels)
  std::size_t hidden = 0;            // calls left out: outside the target or its clip, or under an opaque cover
  std::size_t strips = 0;            // perspective turns drawn as bands of columns (software only)
  std::size_t scaledCopies = 0;      // copies drawn from a picture kept at its drawn size (software only)
  std::size_t scaledCopiesMade = 0;  // of those, the pictures scaled to that size in this frame
  std::size_t keptTurns = 0;      // turning pictures lying still, drawn from bands put together before (software only)
  std::size_t modulatedHere = 0;  // modulated copies whose pixels were modulated before blending (software only)
  std::size_t blendedHere = 0;    // blended copies at their own size blended into the frame here (software only)
  std::size_t coverHole = 0;  // pixels of the whole-frame cover left out under a later opaque picture (software only)
};

// Turns a DrawList into pixels with an SDL_Renderer; the same code draws the window and offscreen
// frames. Ordinary quads (moved, scaled, rotated, flipped, sheet frames stored turned) go through
// SDL_RenderCopyExF; perspective turns and skewed quads through SDL_RenderGeometry (on the
// software renderer, turns about the vertical axis as bands of columns, each one copy). Each texture
// is uploaded once per renderer in the renderer's own pixel format and freed with its Texture.
// Inside, a planner turns the list into a plan of SDL calls, an executor makes them, and on
// SDL's software renderer its shortcuts draw what it would draw slowly.
class DrawListRenderer {
 public:
  // `renderer` is not owned and must outlive this object; `log` (optional) hears about
  // textures the device cannot take.
  explicit DrawListRenderer(SDL_Renderer* renderer, Log* log = nullptr);
  ~DrawListRenderer();
  DrawListRenderer(const DrawListRenderer&) = delete;
  DrawListRenderer& operator=(const DrawListRenderer&) = delete;

  // Clears the target to black (when `clear`), then draws the quads in order; design points
  // map to pixels through `view`. Nothing is presented.
  void draw(const DrawList& list, const GLView& view, bool clear = true);

  // Gets the list's pictures ready without drawing anything: uploaded (converted to the
  // renderer's format) and, on the software renderer, scaled copies made where there is room,
  // in the list's order for about `seconds` (at least one picture a call). For the next screen
  // while a fade still hides it, so that its first frame does not do all of that at once. The
  // last frame's statistics stay.
  void prepare(const DrawList& list, const GLView& view, double seconds);

  // Pictures read from files let go of their pixels once uploaded (they are decoded again if
  // another renderer needs them); tools that read the pixels of what was drawn keep them.
  void keepPixels(bool keep);
  // The surface SDL's software renderer draws the frame into, where the caller knows it (the
  // window's surface, an offscreen frame's): fading pictures are then blended into it here, a
  // few times faster than SDL does, to the same pixels. Null: not known.
  void drawsInto(SDL_Surface* frame);

  const RenderStats& lastFrame() const;
  std::size_t uploadsTotal() const;
  // Device textures alive right now.
  std::size_t liveTextures() const;
  // The pixel format textures are converted to (an SDL_PIXELFORMAT_* value).
  std::uint32_t textureFormat() const;
  SDL_Renderer* sdlRenderer() const;

 private:
  // The plan of a frame, for tests and benchmarks (kw/sdl/render_plan.h, target kw_sdl_internal).
  friend void planFrame(DrawListRenderer& renderer, const DrawList& list, const GLView& view, RenderPlan& out);
  struct Rooms;
  std::unique_ptr<Rooms> rooms_;
};

}  // namespace kw::sdl
