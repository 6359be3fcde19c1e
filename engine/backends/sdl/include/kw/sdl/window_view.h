#pragma once

#include <memory>
#include <string>

#include "kw/engine.h"
#include "kw/gl_view.h"

struct SDL_Renderer;
struct SDL_Window;

namespace kw {
class Log;
}

namespace kw::sdl {

class DrawListRenderer;

struct WindowSettings {
  Size frame{1280, 720};  // the window's size in pixels at start, unless it is fitted to the screen
  // Fitted: the first window takes screenShare of the display's usable area (without panels
  // and docks) at the width-to-height ratio `aspect`; `frame` when the display says nothing.
  bool fitToScreen = false;
  float aspect = 16.0f / 9.0f;
  float screenShare = 0.8f;
  bool fullscreen = false;
  bool vsync = true;
  bool grabKeyboard = false;  // keys such as Alt+Tab stay with the window (kiosk use)
};

// The largest size of ratio `aspect` within `share` of `usable` in each direction, in whole
// pixels and no smaller than the window's minimum of 320 x 200.
Size fittedWindowSize(Size usable, float aspect, float share);

// The GL view of the desktop: a resizable SDL window, its renderer (accelerated where the
// machine has one, software otherwise) and the draw-list renderer on it. The window is titled
// with the view's name.
class WindowView final : public GLView {
 public:
  // Opens the window with the application's context attributes; throws std::runtime_error with
  // the reason when no window can be opened.
  static std::unique_ptr<WindowView> open(const std::string& name, const WindowSettings& settings, Log& log);
  ~WindowView() override;
  WindowView(const WindowView&) = delete;
  WindowView& operator=(const WindowView&) = delete;

  SDL_Window* window() const { return window_; }
  SDL_Renderer* sdlRenderer() const { return sdl_; }
  DrawListRenderer& renderer() { return *renderer_; }
  const std::string& rendererName() const { return rendererName_; }
  bool vsync() const { return vsync_; }
  // Before each frame: SDL's software renderer draws into the window's surface, which changes
  // with the window's size; the renderer is told which one it is now.
  void prepareFrame();

  // Takes the renderer's output size as the new frame; the design resolution and its policy
  // stay as the application chose them at launch.
  void refit();
  void toggleFullscreen();
  bool isFullscreen() const;
  // Window coordinates (mouse and touch positions) to frame pixels, origin top left.
  Vec2 windowToPixels(Vec2 windowPoint) const;

 private:
  WindowView(const std::string& name, Size frame, SDL_Window* window, SDL_Renderer* renderer, Log& log);

  SDL_Window* window_;
  SDL_Renderer* sdl_;
  std::unique_ptr<DrawListRenderer> renderer_;
  std::string rendererName_;
  bool vsync_ = false;
  bool software_ = false;
};

// Makes WindowViews when the application asks the engine for its view.
class WindowViewFactory final : public ViewFactory {
 public:
  WindowViewFactory(WindowSettings settings, Log& log) : settings_(settings), log_(log) {}
  std::unique_ptr<GLView> createView(const std::string& windowName) override;

 private:
  WindowSettings settings_;
  Log& log_;
};

}  // namespace kw::sdl
