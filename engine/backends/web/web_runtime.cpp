#include "kw/web/web_runtime.h"

#include <SDL.h>
#include <emscripten.h>

#include <algorithm>
#include <deque>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <vector>

#include "../sdl/back_key_guard.h"
#include "../sdl/desktop_input.h"
#include "../sdl/hint_banner.h"
#include "browser_image_decoder.h"
#include "held_log.h"
#include "kw/scene.h"
#include "kw/sdl/desktop_services.h"
#include "kw/sdl/draw_list_renderer.h"
#include "kw/sdl/mixer_audio.h"
#include "kw/sdl/next_screen.h"
#include "kw/sdl/sdl_image_decoder.h"
#include "kw/sdl/ttf_font_service.h"
#include "kw/sdl/window_view.h"
#include "kw/sprite_frame_cache.h"
#include "observed_services.h"
#include "page.h"
#include "synced_file_system.h"
#include "timed_image_decoder.h"
#include "timed_services.h"

namespace kw::web {

namespace {
constexpr Uint32 kSubsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER;
// A frame longer than this (a stall, a tab coming back) moves the game on by this much only.
constexpr double kLongestStep = 0.1;
// A child who waits longer than this for a touch to be answered sees the loading indicator.
constexpr double kWaitShownAfter = 0.3;
// As on the desktop: a child at a keyboard does not end the game with one press of Escape.
constexpr double kBackKeyHoldSeconds = 2.0;
constexpr double kFrameBudgetMs = 1000.0 / 60.0;
// The next screen's pictures are sent to the device only after a frame that took less than this.
constexpr double kPrepareBeforeSeconds = 0.004;
// Pictures of the screens to come are decoded in what a frame leaves, up to this much of it in
// all: the browser's own work and a busy machine need the rest of the 1/60 s.
constexpr double kDecodeAheadUntilSeconds = 0.010;
// An expected sound is decoded, and an expected text measured, only after a frame that took
// less than this: a whole effect is decoded in one go (a few milliseconds for a spoken name),
// and a font's first use opens its face.
constexpr double kLoadSoundBeforeSeconds = 0.004;
constexpr double kMeasureTextBeforeSeconds = 0.004;
// The log's lines go to the console only after a frame that took less than this.
constexpr double kReleaseLogBeforeSeconds = 0.008;
// An expected sprite sheet is read (its file parsed, 1-2 ms) only after a frame that took less
// than this.
constexpr double kReadSheetBeforeSeconds = 0.004;
// A picture expected to take longer than this is begun only in a frame that has this much of
// that share left (a frame with little else in it), as no share will ever be larger.
constexpr double kLongestDecodeSeconds = 0.008;

double secondsSince(Uint64 start, Uint64 end) {
  return static_cast<double>(end - start) / static_cast<double>(SDL_GetPerformanceFrequency());
}

double steadySeconds() { return secondsSince(0, SDL_GetPerformanceCounter()); }

// A touch, a click or a key beginning: what may lead the game to another screen.
bool beginsInput(const SDL_Event& e) {
  return e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_FINGERDOWN || e.type == SDL_KEYDOWN;
}

bool isInput(const SDL_Event& e) {
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION:
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
    case SDL_KEYDOWN:
    case SDL_KEYUP: return true;
    default: return false;
  }
}
}  // namespace

WebRuntime::WebRuntime(WebOptions options) : options_(std::move(options)) {
  // Fingers arrive as finger events only and the mouse as mouse events only, so one tap is one
  // touch.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_InitSubSystem(kSubsystems) != 0)
    throw std::runtime_error(std::string("Cannot start SDL's video: ") + SDL_GetError());
  std::error_code made;
  std::filesystem::create_directories(options_.dataDir, made);
  serviceTimes_ = std::make_unique<ServiceTimes>();

  EngineBackends b;
  b.resourceRoot = options_.resourceRoot;
  b.storeFile = options_.dataDir / "settings.json";
  auto console = std::make_unique<HeldLog>(std::make_unique<sdl::ConsoleLog>());
  log_ = console.get();
  b.log = std::move(console);
  Log& log = *b.log;
  if (made) log.write("Cannot make the data folder " + options_.dataDir.string() + ": " + made.message());
  auto images = std::make_unique<TimedImageDecoder>(std::make_unique<sdl::SdlImageDecoder>());
  decoder_ = images.get();
  b.images = std::make_unique<BrowserImageDecoder>(std::move(images));
  b.fonts = timedFonts(std::make_unique<sdl::TtfFontService>(log), *serviceTimes_);
  b.audio = timedAudio(std::make_unique<sdl::MixerAudio>(log), *serviceTimes_);
  b.random = options_.seed ? makeSeededRandom(*options_.seed) : makeSystemRandom();
  b.analytics = std::make_unique<sdl::JsonLinesAnalytics>(options_.dataDir / "analytics.jsonl", log);
  b.links = std::make_unique<sdl::LoggingLinks>(log);
  b.host = std::make_unique<sdl::LoggingHost>(log);
  b.files = makeSyncedFileSystem(page::syncStorage);
  sdl::WindowSettings window;
  window.frame = {static_cast<float>(EM_ASM_INT({ return window.innerWidth; })),
                  static_cast<float>(EM_ASM_INT({ return window.innerHeight; }))};
  b.views = std::make_unique<sdl::WindowViewFactory>(window, log);
  // Nobody reads the event stream in a page unless a test asked for it; it would only grow.
  events_ = std::make_shared<EventLog>();
  events_->setEnabled(options_.recordEvents);
  b.eventLog = events_;
  if (options_.recordEvents) {
    b.audio = observedAudio(std::move(b.audio), events_);
    b.analytics = observedAnalytics(std::move(b.analytics), events_);
  }
  engine_ = std::make_unique<Engine>(std::move(b));
  // No threads in the page: the frame loop decodes the screens to come in its spare time.
  engine_->textures().decodeAheadOnCallersThread();
}

WebRuntime::~WebRuntime() {
  loop_.reset();
  engine_.reset();
  app_.reset();
  SDL_QuitSubSystem(kSubsystems);
}

// One frame per animation frame of the browser, over the canvas the application opened.
class WebRuntime::Loop {
 public:
  Loop(WebRuntime& runtime, Application& app, sdl::WindowView& view)
      : app_(app),
        view_(view),
        decoder_(*runtime.decoder_),
        log_(*runtime.log_),
        serviceTimes_(*runtime.serviceTimes_),
        textures_(runtime.engine().textures()),
        audio_(runtime.engine().audio()),
        fonts_(runtime.engine().fonts()),
        sheets_(runtime.engine().spriteFrames()),
        director_(runtime.engine().director()),
        input_(director_, view, nullptr),
        guard_(sdl::BackKeyQuit::AfterHold, kBackKeyHoldSeconds) {
    last_ = SDL_GetPerformanceCounter();
    director_.setEndCheck([this] { return guard_.allowEnd(); });
    SDL_AddEventWatch(&Loop::watch, this);
    drawFirstScreenAhead();
  }
  ~Loop() {
    SDL_DelEventWatch(&Loop::watch, this);
    director_.setEndCheck(nullptr);
  }

  // A hidden tab gets no animation frames, so its events wait for the tab to come back; the
  // page may be closed before that. Going to the background is done as the tab is hidden.
  static int watch(void* self, SDL_Event* e) {
    if (e->type == SDL_WINDOWEVENT &&
        (e->window.event == SDL_WINDOWEVENT_HIDDEN || e->window.event == SDL_WINDOWEVENT_MINIMIZED))
      static_cast<Loop*>(self)->enterBackground();
    return 1;
  }

  static void frame(void* self) { static_cast<Loop*>(self)->step(); }

  void step() {
    const Uint64 began = SDL_GetPerformanceCounter();
    parts_ = {};
    const double decodedBefore = decoder_.totalMilliseconds();
    const ServiceTimes servedBefore = serviceTimes_;
    makeFrame(began);
    if (drawn_) {
      const double ms = secondsSince(began, SDL_GetPerformanceCounter()) * 1000.0;
      parts_.decodeMs = decoder_.totalMilliseconds() - decodedBefore;
      parts_.soundMs = serviceTimes_.soundMs - servedBefore.soundMs;
      parts_.textMs = serviceTimes_.textMs - servedBefore.textMs;
      recordFrame(ms);
      if (framesDrawn_ == 1) page::firstFrameShown();
    }
    drawn_ = false;
  }

  sdl::WindowView& view() { return view_; }
  void backGesture() { ++gestureBacks_; }

  // Where a frame's time went: the events (a touch builds the next screen), the director's
  // tick, the drawing up to the present; and across those, decoding pictures, loading sounds,
  // laying out and drawing text, and the pictures sent to the device.
  struct FrameParts {
    double eventsMs = 0;
    double tickMs = 0;
    double drawMs = 0;
    double decodeMs = 0;
    double aheadMs = 0;  // decoding the screens to come, after the present
    double soundMs = 0;
    double textMs = 0;
    std::size_t uploads = 0;
  };
  struct LongFrame {
    double ms;
    std::string screen;
    FrameParts parts;
  };
  const std::vector<LongFrame>& longFrames() const { return longFrames_; }
  // The last frames' times (at most kKeptFrames of them) and the totals of every frame drawn.
  const std::deque<double>& frameMilliseconds() const { return frameMs_; }
  std::size_t framesDrawn() const { return framesDrawn_; }
  long framesOverBudget() const { return overBudget_; }
  double longestFrame() const { return longestMs_; }

 private:
  void makeFrame(Uint64 began) {
    const Uint64 eventsBegan = SDL_GetPerformanceCounter();
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
    for (; gestureBacks_ > 0; --gestureBacks_) pressBackKey();
    releaseHeldInput();
    parts_.eventsMs = secondsSince(eventsBegan, SDL_GetPerformanceCounter()) * 1000.0;
    if (guard_.holdComplete(steadySeconds())) {
      director_.setEndCheck(nullptr);
      director_.end();
    }
    if (director_.hasEnded()) return finish();
    const Uint64 start = SDL_GetPerformanceCounter();
    if (background_ || !director_.isAnimating()) {
      last_ = start;  // no catching up on the time spent stopped
      return;
    }
    const double dt = std::clamp(secondsSince(last_, start), 0.0, kLongestStep);
    last_ = start;
    director_.tick(dt);
    const Uint64 ticked = SDL_GetPerformanceCounter();
    parts_.tickMs = secondsSince(start, ticked) * 1000.0;
    if (director_.hasEnded()) return finish();
    director_.buildDrawList(scene_);
    view_.prepareFrame();
    view_.renderer().draw(scene_, view_);
    parts_.uploads = view_.renderer().lastFrame().uploads;
    drawHint();
    SDL_RenderPresent(view_.sdlRenderer());
    const Uint64 presented = SDL_GetPerformanceCounter();
    parts_.drawMs = secondsSince(ticked, presented) * 1000.0;
    drawn_ = true;
    workAhead(began);
    parts_.aheadMs = secondsSince(presented, SDL_GetPerformanceCounter()) * 1000.0;
  }

  // The browser compiles each of the renderer's shaders when it is first drawn with, and the
  // first screen's pictures go to the device when first drawn: both are done here, before the
  // first animation frame, by drawing the first screen as it starts (the picture the first frame
  // shows too) and an invisible fill.
  void drawFirstScreenAhead() {
    director_.buildDrawList(scene_);
    view_.prepareFrame();
    view_.renderer().draw(scene_, view_);
    SDL_Renderer* sdl = view_.sdlRenderer();
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(sdl, 0, 0, 0, 0);
    const SDL_Rect pixel{0, 0, 1, 1};
    SDL_RenderFillRect(sdl, &pixel);
    SDL_RenderPresent(sdl);
  }

  // What is left of a short frame goes to the log's lines held back, then to the screens to
  // come: the pictures of the one a fade still hides are sent to the device (one at least,
  // which may take a large part of a frame), one of the sounds expected next decoded, one of
  // the texts measured and one of the sprite sheets read, then the pictures of the next screens.
  void workAhead(Uint64 began) {
    const auto spent = [began] { return secondsSince(began, SDL_GetPerformanceCounter()); };
    if (spent() < kReleaseLogBeforeSeconds) log_.release();
    if (spent() < kPrepareBeforeSeconds) sdl::prepareNextScreen(director_, view_.renderer(), view_, next_);
    if (spent() < kLoadSoundBeforeSeconds) audio_.loadExpectedEffect();
    if (spent() < kMeasureTextBeforeSeconds) fonts_.prepareExpectedText();
    if (spent() < kReadSheetBeforeSeconds) sheets_.readExpectedSheet();
    textures_.decodeAhead(kDecodeAheadUntilSeconds - spent(), kLongestDecodeSeconds);
  }

  void handle(const SDL_Event& e) {
    if (isInput(e) && (!held_.empty() || (beginsInput(e) && filesPendingFor(e)))) {
      // The files this touch may lead to are still on their way: it waits, in order.
      if (held_.empty()) heldSince_ = SDL_GetPerformanceCounter();
      held_.push_back(e);
      return;
    }
    switch (e.type) {
      case SDL_QUIT: director_.end(); return;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_RESIZED: view_.refit(); return;
          case SDL_WINDOWEVENT_MINIMIZED:
          case SDL_WINDOWEVENT_HIDDEN: enterBackground(); return;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_SHOWN: leaveBackground(); return;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            guard_.focusLost();
            input_.cancelAll();
            return;
          default: return;
        }
      default: route(e); return;
    }
  }

  // Input to the game, past the back key's guard: a keyboard's back key ends the game only when
  // held.
  void route(const SDL_Event& e) { guard_.deliver(e, input_, steadySeconds()); }

  // How to quit with the keyboard, over the scene in frame pixels, while it is being held.
  void drawHint() {
    double progress = 0;
    const std::string hint = guard_.hint(steadySeconds(), progress);
    overlay_.clear();
    hint_.draw(overlay_, view_.frameSize(), hint, progress);
    if (overlay_.quads.empty()) return;
    const GLView pixels("overlay", view_.frameSize());  // one point per pixel
    view_.renderer().draw(overlay_, pixels, false);
  }

  // The browser's back gesture cannot be held: its back key goes past the guard, at once.
  void pressBackKey() {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = SDLK_AC_BACK;
    e.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
    input_.handle(e);
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    input_.handle(e);
  }

  bool filesPendingFor(const SDL_Event& e) const {
    int w = 0, h = 0;
    SDL_GetWindowSize(view_.window(), &w, &h);
    switch (e.type) {
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: return page::filesPending(e.tfinger.x * w, e.tfinger.y * h);
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: return page::filesPending(e.button.x, e.button.y);
      case SDL_MOUSEMOTION: return page::filesPending(e.motion.x, e.motion.y);
      default: return page::filesPending(-1, -1);
    }
  }

  // The screen on show, by its first layer's type (as the driver's tree names it).
  std::string screenName() const {
    const Scene* scene = director_.runningScene();
    if (!scene) return "";
    return scene->children().empty() ? scene->typeName() : scene->children().front()->typeName();
  }

  void releaseHeldInput() {
    if (held_.empty()) return;
    if (filesPendingFor(held_.front())) {
      if (!waitShown_ && secondsSince(heldSince_, SDL_GetPerformanceCounter()) > kWaitShownAfter) {
        waitShown_ = true;
        page::showWaiting(true);
      }
      return;
    }
    if (waitShown_) page::showWaiting(false);
    waitShown_ = false;
    auto held = std::move(held_);
    held_.clear();
    for (const SDL_Event& e : held) route(e);
  }

  void enterBackground() {
    if (background_) return;
    background_ = true;
    input_.cancelAll();
    app_.applicationDidEnterBackground();
    log_.release();
    page::syncStorage();  // the store is synced already; the analytics log may not be
  }

  void leaveBackground() {
    if (!background_) return;
    background_ = false;
    app_.applicationWillEnterForeground();
  }

  void finish() {
    log_.release();
    emscripten_cancel_main_loop();
    page::syncStorage();
    page::gameEnded();
  }

  Application& app_;
  sdl::WindowView& view_;
  const TimedImageDecoder& decoder_;
  HeldLog& log_;
  const ServiceTimes& serviceTimes_;
  TextureCache& textures_;
  AudioEngine& audio_;
  FontService& fonts_;
  SpriteFrameCache& sheets_;
  FrameParts parts_;
  Director& director_;
  sdl::InputRouter input_;
  sdl::BackKeyGuard guard_;
  sdl::HintBanner hint_;
  DrawList scene_;
  DrawList overlay_;
  DrawList next_;  // the next screen's quads while a fade hides it
  std::deque<SDL_Event> held_;
  Uint64 heldSince_ = 0;
  Uint64 last_ = 0;
  // A page may stay open for hours: the times kept are bounded, the totals are not.
  static constexpr std::size_t kKeptFrames = 36000;  // ten minutes at 60 frames a second
  static constexpr std::size_t kKeptLongFrames = 64;
  void recordFrame(double ms) {
    ++framesDrawn_;
    longestMs_ = std::max(longestMs_, ms);
    frameMs_.push_back(ms);
    if (frameMs_.size() > kKeptFrames) frameMs_.pop_front();
    if (ms <= kFrameBudgetMs) return;
    ++overBudget_;
    if (longFrames_.size() < kKeptLongFrames) {
      longFrames_.push_back({ms, screenName(), parts_});
      return;
    }
    auto shortest = std::min_element(longFrames_.begin(), longFrames_.end(),
                                     [](const LongFrame& a, const LongFrame& b) { return a.ms < b.ms; });
    if (shortest->ms < ms) *shortest = {ms, screenName(), parts_};
  }
  std::deque<double> frameMs_;
  std::vector<LongFrame> longFrames_;
  std::size_t framesDrawn_ = 0;
  long overBudget_ = 0;
  double longestMs_ = 0;
  bool drawn_ = false;
  int gestureBacks_ = 0;
  bool waitShown_ = false;
  bool background_ = false;
};

void WebRuntime::start(std::unique_ptr<Application> app) {
  app_ = std::move(app);
  app_->initGLContextAttrs();
  app_->applicationDidFinishLaunching();
  auto* view = dynamic_cast<sdl::WindowView*>(engine_->director().openGLView());
  if (!view) throw std::runtime_error("The application did not open a view");
  loop_ = std::make_unique<Loop>(*this, *app_, *view);
  // 0: on the browser's animation frames; returns at once (the page keeps running).
  emscripten_set_main_loop_arg(&Loop::frame, loop_.get(), 0, 0);
}

void WebRuntime::pressBack() {
  if (loop_) loop_->backGesture();
}

std::string WebRuntime::describeScene() {
  nlohmann::json reply{{"ok", true}};
  Director& d = engine_->director();
  reply["transitioning"] = d.isTransitioning();
  nlohmann::json node = nullptr;
  if (Scene* scene = d.runningScene()) scene->describe(node);
  reply["tree"] = std::move(node);
  return reply.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string WebRuntime::describeStore() {
  nlohmann::json reply{{"ok", true}, {"values", nlohmann::json::object()}};
  for (const auto& [k, v] : engine_->store().values()) reply["values"][k] = v;
  return reply.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string WebRuntime::takeEvents() {
  nlohmann::json reply{{"ok", true}, {"events", events_->take()}};
  return reply.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string WebRuntime::frameTimes() {
  std::vector<double> ms;
  if (loop_) ms.assign(loop_->frameMilliseconds().begin(), loop_->frameMilliseconds().end());
  nlohmann::json reply{{"frames", loop_ ? loop_->framesDrawn() : 0}};
  if (!ms.empty()) {
    std::sort(ms.begin(), ms.end());
    reply["longest"] = loop_->longestFrame();
    reply["median"] = ms[ms.size() / 2];  // of the last frames kept
    reply["p95"] = ms[ms.size() * 95 / 100];
    reply["over16.7"] = loop_->framesOverBudget();
    // The longest of those, with the screen each was on, longest first.
    std::vector<Loop::LongFrame> longest = loop_->longFrames();
    std::sort(longest.begin(), longest.end(), [](const auto& a, const auto& b) { return a.ms > b.ms; });
    if (longest.size() > 10) longest.resize(10);
    nlohmann::json list = nlohmann::json::array();
    for (const auto& f : longest)
      list.push_back({{"ms", f.ms},
                      {"screen", f.screen},
                      {"eventsMs", f.parts.eventsMs},
                      {"tickMs", f.parts.tickMs},
                      {"drawMs", f.parts.drawMs},
                      {"decodeMs", f.parts.decodeMs},
                      {"aheadMs", f.parts.aheadMs},
                      {"soundMs", f.parts.soundMs},
                      {"textMs", f.parts.textMs},
                      {"uploads", f.parts.uploads}});
    reply["longest10"] = std::move(list);
  }
  return reply.dump();
}

std::string WebRuntime::pagePoint(float x, float y) {
  if (!loop_) return "null";
  sdl::WindowView& view = loop_->view();
  const Vec2 pixels = view.pointsToPixels({x, y});
  int w = 0, h = 0;
  SDL_GetWindowSize(view.window(), &w, &h);
  const Size frame = view.frameSize();
  const double px = frame.width > 0 ? pixels.x * w / frame.width : pixels.x;
  const double py = frame.height > 0 ? pixels.y * h / frame.height : pixels.y;
  return nlohmann::json::array({px, py}).dump();
}

}  // namespace kw::web
