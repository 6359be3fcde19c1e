#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "kw/draw_list.h"

struct SDL_Rect;
struct SDL_Surface;
struct SDL_Renderer;
struct SDL_Texture;

namespace kw {
class GLView;
struct Image;
class Log;
}  // namespace kw

namespace kw::sdl {

struct KeptCopy;
struct RenderCommand;
struct RenderPlan;

// What the last frame cost the renderer, by kind of call.
struct RenderStats {
  std::size_t quads = 0;     // quads in the list
  std::size_t copies = 0;    // textured rectangles drawn with SDL_RenderCopy(Ex)F
  std::size_t geometry = 0;  // quads drawn as triangles (perspective turns, skews, turned fills)
  std::size_t fills = 0;     // plain colour rectangles
  std::size_t uploads = 0;   // textures sent to the device this frame
  std::size_t skipped = 0;   // quads with nothing to show (empty clip, zero area, no pixels)
  std::size_t hidden = 0;    // calls left out: outside the target or its clip, or under an opaque cover
  std::size_t strips = 0;        // perspective turns drawn as bands of columns (software only)
  std::size_t scaledCopies = 0;  // copies drawn from a picture kept at its drawn size (software only)
  std::size_t scaledCopiesMade = 0;  // of those, the pictures scaled to that size in this frame
  std::size_t keptTurns = 0;      // turning pictures lying still, drawn from bands put together before (software only)
  std::size_t modulatedHere = 0;  // modulated copies whose pixels were modulated before blending (software only)
};

// Turns a DrawList into pixels with an SDL_Renderer; the same code draws the window and offscreen
// frames. Ordinary quads (moved, scaled, rotated, flipped, sheet frames stored turned) go through
// SDL_RenderCopyExF; perspective turns and skewed quads through SDL_RenderGeometry (on the
// software renderer, turns about the vertical axis as bands of columns, each one copy). Each texture
// is uploaded once per renderer in the renderer's own pixel format and freed with its Texture.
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
  // The SDL calls `draw` would make for the list, uploading the textures they need; `out` is
  // replaced. The frame's statistics are those of this plan.
  void plan(const DrawList& list, const GLView& view, RenderPlan& out);

  // Gets the list's pictures ready without drawing anything: uploaded (converted to the
  // renderer's format) and, on the software renderer, scaled copies made where there is room,
  // in the list's order for about `seconds` (at least one picture a call). For the next screen
  // while a fade still hides it, so that its first frame does not do all of that at once. The
  // last frame's statistics stay.
  void prepare(const DrawList& list, const GLView& view, double seconds);

  // Pictures read from files let go of their pixels once uploaded (they are decoded again if
  // another renderer needs them); tools that read the pixels of what was drawn keep them.
  void keepPixels(bool keep) { keepPixels_ = keep; }
  // The surface SDL's software renderer draws the frame into, where the caller knows it (the
  // window's surface, an offscreen frame's): fading pictures are then blended into it here, a
  // few times faster than SDL does, to the same pixels. Null: not known.
  void drawsInto(SDL_Surface* frame);

  const RenderStats& lastFrame() const { return stats_; }
  std::size_t uploadsTotal() const { return uploadsTotal_; }
  // Device textures alive right now.
  std::size_t liveTextures() const;
  // The pixel format textures are converted to (an SDL_PIXELFORMAT_* value).
  std::uint32_t textureFormat() const { return format_; }
  SDL_Renderer* sdlRenderer() const { return renderer_; }

  struct Life;  // shared with the textures' device handles; see the source

 private:
  struct Corners;
  struct TextureState;
  SDL_Texture* deviceTexture(const Texture& texture);
  SDL_Texture* upload(const Texture& texture);
  bool isUploaded(const Texture& texture) const;
  bool fill(SDL_Texture* t, const Image& image);
  void planQuad(const DrawQuad& quad, const Corners& c, RenderPlan& out);
  void planFill(const DrawQuad& quad, const Corners& c, RenderPlan& out);
  bool planCopy(RenderCommand& command, const Corners& c, RenderPlan& out);
  bool planStrips(RenderCommand command, const Corners& c, RenderPlan& out);
  void planTriangles(RenderCommand command, const Corners& c, bool perspective, RenderPlan& out);
  bool planClip(const DrawList& list, const GLView& view, int clip, RenderPlan& out);
  void execute(const RenderPlan& plan, bool clear);
  std::size_t lastCover(const RenderPlan& plan, const SDL_Rect& screen);
  void makeFill(const RenderCommand& c, const SDL_Rect& visible);
  void makeCopy(const RenderCommand& c, const SDL_Rect& visible, const SDL_Rect& screen);
  void makeGeometry(const RenderCommand& c, const RenderPlan& plan);
  std::size_t makeBands(const RenderPlan& plan, std::size_t first, const SDL_Rect& visible);
  bool stillSinceLastFrame(std::uint64_t shape);
  void blendKeptTurn(KeptCopy& kept, Color4B color, const SDL_Rect& box);
  SDL_Texture* modulatedPixels(SDL_Texture* source, const SDL_Rect& from, Color4B color);
  bool copyModulated(SDL_Texture* source, const SDL_Rect& from, const RenderCommand& c);
  bool blendFadedIntoFrame(SDL_Texture* source, const SDL_Rect& from, Color4B color, int x, int y);
  bool keepsScaledCopy(const RenderCommand& c, const SDL_Rect& visible, const SDL_Rect& screen) const;
  bool drawsPixelForPixel() const;
  TextureState* stateOf(SDL_Texture* texture);

  SDL_Renderer* renderer_;
  Log* log_;
  std::uint32_t format_ = 0;
  bool software_ = false;  // SDL's software renderer, which scales a copy on every draw
  bool keepPixels_ = false;
  SDL_Surface* frame_ = nullptr;  // set only when its pixels are in the textures' layout
  const SDL_Rect* clip_ = nullptr;  // the clip rectangle the frame has set, while it runs
  int maxTextureWidth_ = 0, maxTextureHeight_ = 0;
  std::shared_ptr<Life> life_;
  RenderStats stats_;
  std::size_t uploadsTotal_ = 0;
  int currentClip_ = -1;  // -1: none
  bool clipVisible_ = true;
  std::vector<std::uint8_t> conversion_;
  std::unique_ptr<RenderPlan> plan_;
  std::unique_ptr<RenderPlan> ahead_;  // prepare's
  std::unique_ptr<DrawList> aheadList_;
};

}  // namespace kw::sdl
