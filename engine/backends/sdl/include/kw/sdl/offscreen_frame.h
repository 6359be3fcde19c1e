#pragma once

#include <memory>
#include <string>

#include "kw/draw_list.h"
#include "kw/image.h"

struct SDL_Renderer;
struct SDL_Surface;

namespace kw {
class Engine;
class GLView;
class Log;
}  // namespace kw

namespace kw::sdl {

class DrawListRenderer;

// A frame drawn in memory by SDL's software renderer: needs no display and no video driver.
class OffscreenFrame {
 public:
  // Throws std::runtime_error when SDL cannot make the surface or the renderer.
  OffscreenFrame(int width, int height, Log* log = nullptr);
  ~OffscreenFrame();
  OffscreenFrame(const OffscreenFrame&) = delete;
  OffscreenFrame& operator=(const OffscreenFrame&) = delete;

  int width() const;
  int height() const;
  // Clears to black and draws the list; the pixels are ready when it returns.
  void draw(const DrawList& list, const GLView& view, bool clear = true);
  // One pixel, origin top left; transparent black outside the frame.
  Color4B pixel(int x, int y) const;
  // A copy of the whole frame, 8-bit RGBA rows top to bottom.
  std::shared_ptr<Image> image() const;
  // False and a message when the file could not be written.
  bool savePng(const std::string& path, std::string& error) const;
  DrawListRenderer& renderer() { return *renderer_; }

 private:
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* sdl_ = nullptr;
  std::unique_ptr<DrawListRenderer> renderer_;
};

// Draws an engine's current frame offscreen at its view's frame size; the target is kept (and
// its textures with it) from one capture to the next while the frame size stays.
class FrameCapture {
 public:
  FrameCapture();
  ~FrameCapture();
  // Nothing when the director has no view yet.
  OffscreenFrame* render(Engine& engine);
  // Renders and writes a PNG; false and a message when it could not.
  bool capture(Engine& engine, const std::string& path, int& width, int& height, std::string& error);

 private:
  std::unique_ptr<OffscreenFrame> frame_;
  DrawList list_;
  DrawList next_;  // the next screen's quads, while a fade hides it
};

// Reads back what a renderer has drawn so far (before it is presented) and writes a PNG of
// the renderer's output size.
bool saveRendererPng(SDL_Renderer* renderer, const std::string& path, std::string& error);

}  // namespace kw::sdl
