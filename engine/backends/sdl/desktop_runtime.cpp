#include "kw/sdl/desktop_runtime.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

#include "back_key_guard.h"
#include "desktop_input.h"
#include "hint_banner.h"
#include "kw/sdl/desktop_services.h"
#include "kw/sdl/draw_list_renderer.h"
#include "kw/sdl/frame_presentation.h"
#include "kw/sdl/mixer_audio.h"
#include "kw/sdl/next_screen.h"
#include "kw/sdl/offscreen_frame.h"
#include "kw/sdl/sdl_image_decoder.h"
#include "kw/sdl/ttf_font_service.h"
#include "kw/sdl/video_driver_check.h"

namespace kw::sdl {

namespace {
constexpr Uint32 kSubsystems = SDL_INIT_EVENTS | SDL_INIT_TIMER;  // the video's are started with the window
// A frame longer than this (a stall, a debugger) moves the game on by this much only.
constexpr double kLongestStep = 0.1;

double secondsSince(Uint64 start, Uint64 end) {
  return static_cast<double>(end - start) / static_cast<double>(SDL_GetPerformanceFrequency());
}

double steadySeconds() { return secondsSince(0, SDL_GetPerformanceCounter()); }

void refuseStandInVideoDriver() {
  const char* chosen = SDL_GetCurrentVideoDriver();
  const std::string problem = standInVideoDriverProblem(chosen ? chosen : "", std::getenv("SDL_VIDEODRIVER"));
  if (problem.empty()) return;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  throw std::runtime_error(problem);
}

// SDL holds the screensaver off unless told otherwise; a child's touches and keys keep the
// screen awake while the game is played, so it is only held off when asked for.
void chooseScreensaver(bool hold) {
  if (hold)
    SDL_DisableScreenSaver();
  else
    SDL_EnableScreenSaver();
}
}  // namespace

// SDL's video is started with the first window the application opens, not before: starting it
// is mostly waiting for the display (and for D-Bus), and whatever the application begins first
// (the decoding of its first screen's pictures) then shares the processors with that wait
// rather than with the window's opening, which loads the GL driver flat out.
class DesktopRuntime::VideoFirst final : public ViewFactory {
 public:
  VideoFirst(DesktopRuntime& runtime, std::unique_ptr<ViewFactory> views)
      : runtime_(runtime), views_(std::move(views)) {}
  std::unique_ptr<GLView> createView(const std::string& windowName) override {
    runtime_.startVideo();
    return views_->createView(windowName);
  }

 private:
  DesktopRuntime& runtime_;
  std::unique_ptr<ViewFactory> views_;
};

DesktopRuntime::DesktopRuntime(DesktopOptions options, DesktopServices services)
    : options_(std::move(options)), overlay_(services.overlay) {
  // Fingers arrive as finger events only and the mouse as mouse events only: neither is
  // repeated as the other, so one tap is one touch.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, options_.holdScreensaver ? "0" : "1");
  if (SDL_InitSubSystem(kSubsystems) != 0)
    throw std::runtime_error(std::string("Cannot start SDL's events: ") + SDL_GetError());
  std::error_code made;
  std::filesystem::create_directories(options_.dataDir, made);

  EngineBackends b;
  b.resourceRoot = options_.resourceRoot;
  b.storeFile = options_.dataDir / "settings.json";
  b.log = std::make_unique<ConsoleLog>(options_.quietLog);
  Log& log = *b.log;
  if (made) log.write("Cannot make the data folder " + options_.dataDir.string() + ": " + made.message());
  b.images = std::make_unique<SdlImageDecoder>();
  b.fonts = std::make_unique<TtfFontService>(log);
  auto audio = std::make_unique<MixerAudio>(log, MixerAudio::Resolver{}, MixerAudio::Opening::whenStarted);
  audio_ = audio.get();
  b.audio = std::move(audio);
  b.random = options_.seed ? makeSeededRandom(*options_.seed) : makeSystemRandom();
  b.analytics = services.analytics ? std::move(services.analytics)
                                   : std::make_unique<JsonLinesAnalytics>(options_.dataDir / "analytics.jsonl", log);
  b.links = services.links ? std::move(services.links) : std::make_unique<LoggingLinks>(log);
  b.host = services.host ? std::move(services.host) : std::make_unique<LoggingHost>(log);
  b.files = makePosixFileSystem();
  b.views = std::make_unique<VideoFirst>(*this, std::make_unique<WindowViewFactory>(options_.window, log));
  // Nobody reads the event stream on the desktop; it would only grow.
  b.eventLog = std::make_shared<EventLog>();
  b.eventLog->setEnabled(false);
  // The counters' saves wait for the disk's sync, which now and then takes a tenth of a second.
  b.storeSavesInBackground = true;
  engine_ = std::make_unique<Engine>(std::move(b));
}

DesktopRuntime::~DesktopRuntime() {
  engine_.reset();  // the window, the renderer and the sound device go with it
  if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  SDL_QuitSubSystem(kSubsystems);
}

void DesktopRuntime::startVideo() {
  if (videoStarted_) return;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    throw std::runtime_error(std::string("Cannot start SDL's video: ") + SDL_GetError() +
                             " (is there a display? --driver runs without one)");
  }
  refuseStandInVideoDriver();
  videoStarted_ = true;
  chooseScreensaver(options_.holdScreensaver);
}

// One run of the frame loop over the window the application opened.
class DesktopRuntime::Loop {
 public:
  Loop(DesktopRuntime& runtime, Application& app, WindowView& view)
      : runtime_(runtime),
        app_(app),
        view_(view),
        director_(runtime.engine().director()),
        input_(director_, view, runtime.overlay_),
        guard_(runtime.options_.backKey, runtime.options_.backKeyHoldSeconds) {
    input_.allowFullscreenToggle(runtime.options_.fullscreenToggle);
    director_.setEndCheck([this] { return guard_.allowEnd(); });
  }
  ~Loop() { director_.setEndCheck(nullptr); }

  int run() {
    const double frame = frameSeconds();
    Uint64 last = SDL_GetPerformanceCounter();
    while (!quit_) {
      SDL_Event e;
      if ((background_ || !director_.isAnimating()) && SDL_WaitEventTimeout(&e, 250)) handle(e);
      while (SDL_PollEvent(&e)) handle(e);
      if (guard_.holdComplete(steadySeconds())) close();
      if (quit_ || director_.hasEnded()) break;
      const Uint64 start = SDL_GetPerformanceCounter();
      if (resumed_ || !director_.isAnimating()) {
        last = start;  // no catching up on the time spent stopped
        resumed_ = false;
        if (!director_.isAnimating()) continue;
      }
      const double dt = std::clamp(secondsSince(last, start), 0.0, kLongestStep);
      last = start;
      director_.tick(dt);
      if (runtime_.overlay_) runtime_.overlay_->update(dt);
      played_ += dt;
      if (director_.hasEnded()) break;
      const bool screenshot = runtime_.options_.screenshotAfter >= 0 && played_ >= runtime_.options_.screenshotAfter;
      const std::uint64_t signature = compose();
      if (!screenshot && !presentation_.needsDrawing(signature)) {
        ++runtime_.frames_.skipped;
        waitOut(start, frame);
        continue;
      }
      draw();
      if (screenshot) screenshotAndEnd();
      SDL_RenderPresent(view_.sdlRenderer());
      presentation_.presented(signature);
      ++runtime_.frames_.presented;
      if (!presented_) firstFrameOut();
      presented_ = true;
      pace(start, frame);
    }
    return status_;
  }

 private:
  void handle(const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT: close(); return;
      case SDL_APP_WILLENTERBACKGROUND:
      case SDL_APP_DIDENTERBACKGROUND: enterBackground(); return;
      case SDL_APP_WILLENTERFOREGROUND:
      case SDL_APP_DIDENTERFOREGROUND: leaveBackground(); return;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE: close(); return;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_RESIZED: view_.refit(); return;
          case SDL_WINDOWEVENT_MINIMIZED:
          case SDL_WINDOWEVENT_HIDDEN: enterBackground(); return;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_MAXIMIZED:
          case SDL_WINDOWEVENT_SHOWN: leaveBackground(); return;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            guard_.focusLost();
            input_.cancelAll();
            return;
          case SDL_WINDOWEVENT_EXPOSED: presentation_.invalidate(); return;
          default: return;
        }
      default: guard_.deliver(e, input_, steadySeconds()); return;
    }
  }

  void firstFrameOut() {
    if (runtime_.options_.firstFramePresented) runtime_.options_.firstFramePresented();
    // A run that ends with its first frame (--first-frame-time) has no sound to open.
    if (!director_.hasEnded()) runtime_.firstFrameOut();
  }

  // The window's close button, a signal, a held back key, the runtime's own ends: the game
  // ends at once, which flushes the store.
  void close() {
    director_.setEndCheck(nullptr);
    director_.end();
    quit_ = true;
  }

  void enterBackground() {
    if (background_) return;
    background_ = true;
    input_.cancelAll();
    app_.applicationDidEnterBackground();
  }

  void leaveBackground() {
    if (!background_) return;
    background_ = false;
    resumed_ = true;
    presentation_.invalidate();
    app_.applicationWillEnterForeground();
  }

  // What the frame would draw, and its signature.
  std::uint64_t compose() {
    director_.buildDrawList(scene_);
    overlay_.clear();
    if (runtime_.overlay_) runtime_.overlay_->draw(overlay_, view_.frameSize());
    // The back key's hint, in frame pixels over the scene; its bar fills with the hold.
    double progress = 0;
    const std::string hint = guard_.hint(steadySeconds(), progress);
    hint_.draw(overlay_, view_.frameSize(), hint, progress);
    return FramePresentation::signature(scene_, overlay_, view_.frameSize());
  }

  void draw() {
    view_.prepareFrame();
    prepareNextScreen(director_, view_.renderer(), view_, next_);
    view_.renderer().draw(scene_, view_);
    if (overlay_.quads.empty()) return;
    const GLView pixels("overlay", view_.frameSize());  // one point per pixel
    view_.renderer().draw(overlay_, pixels, false);
  }

  // A frame that showed nothing new was not presented, so nothing waited for the display:
  // the rest of the display's frame is slept out here, waking for input as it comes.
  void waitOut(Uint64 start, double frame) {
    const Uint64 deadline = start + static_cast<Uint64>(frame * static_cast<double>(SDL_GetPerformanceFrequency()));
    while (!quit_) {
      const Uint64 now = SDL_GetPerformanceCounter();
      if (now >= deadline) return;
      const int ms = static_cast<int>(secondsSince(now, deadline) * 1000.0);
      SDL_Event e;
      if (ms < 1) {
        while (SDL_PollEvent(&e)) handle(e);
        return;
      }
      if (SDL_WaitEventTimeout(&e, ms)) handle(e);
    }
  }

  void screenshotAndEnd() {
    const std::string path = runtime_.options_.screenshotPath.string();
    std::string error;
    Log& log = runtime_.engine().log();
    if (saveRendererPng(view_.sdlRenderer(), path, error)) {
      log.write("Screenshot of the window written to " + path);
    } else {
      log.write("Screenshot failed: " + error);
      status_ = 1;
    }
    close();
  }

  // Vsync paces the loop where the machine has it; otherwise (or where presenting does not
  // wait after all) the loop sleeps out the rest of the display's frame.
  void pace(Uint64 start, double frame) {
    const double spent = secondsSince(start, SDL_GetPerformanceCounter());
    if (view_.vsync() && spent >= frame / 2) return;
    if (spent < frame) SDL_Delay(static_cast<Uint32>((frame - spent) * 1000.0));
  }

  double frameSeconds() const {
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(view_.window());
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate >= 30)
      return 1.0 / mode.refresh_rate;
    return 1.0 / 60.0;
  }

  DesktopRuntime& runtime_;
  Application& app_;
  WindowView& view_;
  Director& director_;
  InputRouter input_;
  BackKeyGuard guard_;
  HintBanner hint_;
  DrawList scene_;
  DrawList overlay_;
  DrawList next_;
  FramePresentation presentation_;
  double played_ = 0;
  bool background_ = false;
  bool resumed_ = false;
  bool quit_ = false;
  bool presented_ = false;
  int status_ = 0;
};

void DesktopRuntime::firstFrameOut() { audio_->startOpening(); }

int DesktopRuntime::run(Application& app) {
  app.initGLContextAttrs();
  app.applicationDidFinishLaunching();
  auto* view = dynamic_cast<WindowView*>(engine_->director().openGLView());
  if (!view) {
    engine_->log().write("The application did not open a window (no view from the engine's view factory)");
    return 1;
  }
  Loop loop(*this, app, *view);
  return loop.run();
}

}  // namespace kw::sdl
