#include "kw/sdl/window_view.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "kw/application.h"
#include "kw/log.h"
#include "kw/sdl/draw_list_renderer.h"

namespace kw::sdl {

namespace {

void askForContext(const GLContextAttrs& a) {
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, a.red);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, a.green);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, a.blue);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, a.alpha);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, a.depth);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, a.stencil);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

// SDL_RENDER_DRIVER=software: the renderer draws into the window's surface, so a window made
// for OpenGL would only load the GL driver (tens of megabytes resident) for nothing. Nor is
// that surface to be shown through a GL texture, which SDL otherwise does on Linux (another
// renderer, and the same driver, behind the window's back): it goes to the display as it is.
bool softwareAskedFor() {
  const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  const bool software = driver && SDL_strcasecmp(driver, "software") == 0;
  if (software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  return software;
}

constexpr int kMinimumWidth = 320, kMinimumHeight = 200;

Size firstSize(const WindowSettings& s) {
  SDL_Rect usable{};
  if (!s.fitToScreen || SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return s.frame;
  return fittedWindowSize({static_cast<float>(usable.w), static_cast<float>(usable.h)}, s.aspect, s.screenShare);
}

SDL_Window* openWindow(const std::string& name, const WindowSettings& s, Log& log) {
  const Size size = firstSize(s);
  const int w = static_cast<int>(size.width), h = static_cast<int>(size.height);
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN;
  if (s.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (softwareAskedFor()) {
    if (SDL_Window* window =
            SDL_CreateWindow(name.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags))
      return window;
  }
  askForContext(Application::glContextAttrs());
  SDL_Window* window =
      SDL_CreateWindow(name.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags | SDL_WINDOW_OPENGL);
  if (window) return window;
  // A display without a matching GL visual (some virtual ones) still gets a window; the
  // renderer then picks what the display offers.
  log.write(std::string("No OpenGL window with the asked context attributes (") + SDL_GetError() +
            "); opening a plain window");
  SDL_GL_ResetAttributes();
  window = SDL_CreateWindow(name.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
  if (!window) {
    throw std::runtime_error(std::string("Cannot open the window: ") + SDL_GetError() +
                             " (is there a display? --driver runs without one)");
  }
  return window;
}

SDL_Renderer* openRenderer(SDL_Window* window, bool vsync, Log& log) {
  // Naming a driver turns SDL's batching off unless it is asked for; ask for it either way.
  SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
  SDL_Renderer* r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0));
  if (r) return r;
  log.write(std::string("No accelerated renderer (") + SDL_GetError() + "); drawing in software");
  r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!r) throw std::runtime_error(std::string("Cannot make a renderer for the window: ") + SDL_GetError());
  return r;
}

Size outputSize(SDL_Renderer* renderer, SDL_Window* window) {
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0 || w <= 0 || h <= 0) SDL_GetWindowSize(window, &w, &h);
  return {static_cast<float>(std::max(w, 1)), static_cast<float>(std::max(h, 1))};
}

// Making the renderer can re-create the window (SDL swaps a GL window for a plain one), which
// queues shown and hidden events of the new window's own. They say nothing about the player:
// drop them, keeping everything else in order, so the frame loop does not take them for a trip
// to the background and back.
void dropSetUpVisibilityEvents(SDL_Window* window) {
  SDL_PumpEvents();
  const Uint32 id = SDL_GetWindowID(window);
  std::vector<SDL_Event> kept;
  SDL_Event e;
  while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
    const bool setUp = e.type == SDL_WINDOWEVENT && e.window.windowID == id &&
                       (e.window.event == SDL_WINDOWEVENT_SHOWN || e.window.event == SDL_WINDOWEVENT_HIDDEN);
    if (!setUp) kept.push_back(e);
  }
  if (!kept.empty()) SDL_PeepEvents(kept.data(), static_cast<int>(kept.size()), SDL_ADDEVENT, 0, 0);
}

}  // namespace

Size fittedWindowSize(Size usable, float aspect, float share) {
  float w = usable.width * share, h = usable.height * share;
  if (aspect > 0) {
    if (w / h > aspect)
      w = h * aspect;
    else
      h = w / aspect;
  }
  return {std::max(static_cast<float>(kMinimumWidth), std::floor(w)),
          std::max(static_cast<float>(kMinimumHeight), std::floor(h))};
}

std::unique_ptr<WindowView> WindowView::open(const std::string& name, const WindowSettings& settings, Log& log) {
  SDL_Window* window = openWindow(name, settings, log);
  SDL_Renderer* renderer = nullptr;
  try {
    renderer = openRenderer(window, settings.vsync, log);
  } catch (...) {
    SDL_DestroyWindow(window);
    throw;
  }
  dropSetUpVisibilityEvents(window);
  if (settings.grabKeyboard) SDL_SetWindowKeyboardGrab(window, SDL_TRUE);
  return std::unique_ptr<WindowView>(new WindowView(name, outputSize(renderer, window), window, renderer, log));
}

WindowView::WindowView(const std::string& name, Size frame, SDL_Window* window, SDL_Renderer* renderer, Log& log)
    : GLView(name, frame),
      window_(window),
      sdl_(renderer),
      renderer_(std::make_unique<DrawListRenderer>(renderer, &log)) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(sdl_, &info) == 0) {
    rendererName_ = info.name ? info.name : "unknown";
    vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    log.write("Renderer: " + rendererName_ +
              ((info.flags & SDL_RENDERER_ACCELERATED) ? ", accelerated" : ", software") +
              (vsync_ ? ", vsync" : ", paced by the frame loop") + ", textures in " +
              SDL_GetPixelFormatName(renderer_->textureFormat()));
  }
  SDL_SetWindowMinimumSize(window_, kMinimumWidth, kMinimumHeight);
}

void WindowView::prepareFrame() {
  if (software_) renderer_->drawsInto(SDL_GetWindowSurface(window_));
}

WindowView::~WindowView() {
  renderer_.reset();
  SDL_DestroyRenderer(sdl_);
  SDL_DestroyWindow(window_);
}

void WindowView::refit() {
  const Size frame = outputSize(sdl_, window_);
  if (!(frame == frameSize())) setFrameSize(frame);
}

bool WindowView::isFullscreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0; }

void WindowView::toggleFullscreen() {
  SDL_SetWindowFullscreen(window_, isFullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  refit();
}

Vec2 WindowView::windowToPixels(Vec2 p) const {
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  const Size frame = frameSize();
  if (ww <= 0 || wh <= 0) return p;
  return {p.x * frame.width / static_cast<float>(ww), p.y * frame.height / static_cast<float>(wh)};
}

std::unique_ptr<GLView> WindowViewFactory::createView(const std::string& windowName) {
  return WindowView::open(windowName, settings_, log_);
}

}  // namespace kw::sdl
