// The desktop runtime on SDL's dummy video driver (set by ctest): a real window and frame loop
// with no display. SDL events are queued before the loop starts and the probe application
// writes down what the engine delivered.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "kw/event_listeners.h"
#include "kw/scene.h"
#include "kw/sdl/desktop_runtime.h"
#include "kw/sdl/video_driver_check.h"
#include "kw/sdl/window_view.h"
#include "kw/sprite.h"

namespace {

// Drives a whole desktop runtime with a small application that records what it hears. A test
// queues SDL events through the fixture's helpers, calls run(), and then compares the
// application's notes, the director's clock, the frame counters or the files in a temporary
// folder. Events have to be pushed before run(), which returns only when the game has ended: by
// the probe's own timer, a closed window, a held back key or a finished screenshot. Two further
// tests check plain functions and need no runtime.
class ProbeApp final : public kw::Application {
 public:
  std::vector<std::string> seen;
  int backgrounds = 0, foregrounds = 0;
  double endAfter = -1;                     // seconds; < 0: only closing the window ends the run
  std::function<void(kw::Layer&)> furnish;  // puts what the test needs on the layer
  bool backEnds = false;                    // the back key ends the game, as the game's main menu does

  bool applicationDidFinishLaunching() override {
    kw::Engine& e = kw::engine();
    e.director().setOpenGLView(e.views().createView("Probe"));
    // Something to look for in settings.json after a run, as proof that the store was saved.
    e.store().setIntegerForKey("probe", 7);
    auto scene = kw::Scene::create();
    auto layer = kw::make<kw::Layer>();
    auto touches = kw::TouchListener::create();
    auto note = [this](const char* what, const kw::Touch& t) {
      std::ostringstream s;
      s << what << ' ' << t.id << " (" << t.location.x << ", " << t.location.y << ")";
      seen.push_back(s.str());
    };
    touches->onTouchBegan = [note](const kw::Touch& t) {
      note("began", t);
      return true;
    };
    touches->onTouchMoved = [note](const kw::Touch& t) { note("moved", t); };
    touches->onTouchEnded = [note](const kw::Touch& t) { note("ended", t); };
    touches->onTouchCancelled = [note](const kw::Touch& t) { note("cancelled", t); };
    e.events().addListener(touches, layer.get());
    auto keys = kw::KeyboardListener::create();
    keys->onKeyPressed = [this](int code) {
      // Noted before the director is told to end, so the press is on record even when it is what
      // ends the run.
      seen.push_back("key " + std::to_string(code));
      if (backEnds && code == kw::key::kBack) kw::engine().director().end();
    };
    keys->onKeyReleased = [this](int code) { seen.push_back("release " + std::to_string(code)); };
    e.events().addListener(keys, layer.get());
    // Zero counts as a time here; only a negative value leaves the timer out.
    if (endAfter >= 0)
      layer->scheduleOnce([](float) { kw::engine().director().end(); }, static_cast<float>(endAfter), "end");
    // Called before the scene runs, so whatever the test adds is there from the first frame on.
    if (furnish) furnish(*layer);
    scene->addChild(layer);
    e.director().runWithScene(scene);
    return true;
  }
  // Counts the calls, so that a test can tell one notice from two, then stops the animation that
  // applicationWillEnterForeground() starts again.
  void applicationDidEnterBackground() override {
    ++backgrounds;
    kw::engine().director().stopAnimation();
  }
  void applicationWillEnterForeground() override {
    ++foregrounds;
    kw::engine().director().startAnimation();
  }
};

class DesktopRuntimeTest : public ::testing::Test {
 protected:
  DesktopRuntimeTest() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kw-desktop-XXXXXX").string();
    // The folder has to exist before options() is called below, because both the data and the
    // resource paths are built from dir_.
    dir_ = mkdtemp(pattern.data());
    runtime_ = std::make_unique<kw::sdl::DesktopRuntime>(options());
  }
  // The common settings for a 320 × 200 window. A test that needs others changes its own copy and
  // passes it to restart().
  kw::sdl::DesktopOptions options() const {
    kw::sdl::DesktopOptions options;
    options.window.frame = {320, 200};
    options.dataDir = dir_ / "data";
    options.resourceRoot = dir_;
    options.seed = 1;
    options.quietLog = true;
    return options;
  }
  void restart(const kw::sdl::DesktopOptions& options) {
    // Destroys the old runtime first. The assignment alone would build the new one while the old
    // one was still alive.
    runtime_.reset();
    runtime_ = std::make_unique<kw::sdl::DesktopRuntime>(options);
  }
  ~DesktopRuntimeTest() override {
    // The runtime goes before the folder it keeps its data in. The error_code overload of
    // remove_all reports failure without throwing, which matters in a destructor.
    runtime_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  // Queues a left-button or motion event in window coordinates, where y runs down. Passing
  // SDL_TOUCH_MOUSEID as which marks the event as one SDL derived from a finger. Motion carries
  // the left-button mask whether or not a press came before it.
  static void mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.which = which;
      e.motion.x = x, e.motion.y = y;
      e.motion.state = SDL_BUTTON_LMASK;
    } else {
      e.button.which = which;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.button.x = x, e.button.y = y;
    }
    SDL_PushEvent(&e);
  }
  // Finger positions are fractions of the window, not pixels: 0.5, 0.5 is (160, 100) in a 320 ×
  // 200 window. Passing SDL_MOUSE_TOUCHID as device marks a finger that SDL derived from the
  // mouse.
  static void finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID device = 1) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = device;
    e.tfinger.fingerId = id;
    e.tfinger.x = x, e.tfinger.y = y;
    SDL_PushEvent(&e);
  }
  // Queues a key event whose state follows from its type. A nonzero repeat makes it look like the
  // keyboard's own repetition of a held key.
  static void key(Uint32 type, SDL_Keycode sym, Uint8 repeat = 0, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
  }
  static void window(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    SDL_PushEvent(&e);
  }

  std::filesystem::path dir_;
  std::unique_ptr<kw::sdl::DesktopRuntime> runtime_;
};

TEST_F(DesktopRuntimeTest, TheMouseIsTouchZeroAndFingersHaveTheirOwnIds) {
  ProbeApp app;
  app.endAfter = 0.2;
  mouse(SDL_MOUSEBUTTONDOWN, 10, 20);
  mouse(SDL_MOUSEMOTION, 30, 20);
  mouse(SDL_MOUSEBUTTONUP, 30, 20);
  mouse(SDL_MOUSEMOTION, 50, 50);  // no button held: not a touch
  finger(SDL_FINGERDOWN, 77, 0.5f, 0.5f);
  mouse(SDL_MOUSEBUTTONDOWN, 160, 100, SDL_TOUCH_MOUSEID);  // what SDL makes of the finger
  mouse(SDL_MOUSEBUTTONUP, 160, 100, SDL_TOUCH_MOUSEID);
  finger(SDL_FINGERUP, 77, 0.5f, 0.5f);
  finger(SDL_FINGERDOWN, 78, 0.25f, 0.25f, SDL_MOUSE_TOUCHID);  // what SDL makes of the mouse
  EXPECT_EQ(runtime_->run(app), 0);
  // Five of the nine events come through; the late motion and the three that SDL derived from
  // another device are dropped. Touch y runs up, so window y 20 becomes 200 - 20 = 180. Finger 77
  // is renumbered to touch 1, since 0 belongs to the mouse.
  const std::vector<std::string> expected{"began 0 (10, 180)", "moved 0 (30, 180)", "ended 0 (30, 180)",
                                          "began 1 (160, 100)", "ended 1 (160, 100)"};
  EXPECT_EQ(app.seen, expected);
}

TEST_F(DesktopRuntimeTest, EscapeBackspaceAndTheBackKeyAreKeySixOncePerPress) {
  ProbeApp app;
  app.endAfter = 0.2;
  key(SDL_KEYDOWN, SDLK_ESCAPE);
  key(SDL_KEYDOWN, SDLK_ESCAPE, 1);  // held: repeats are not presses
  key(SDL_KEYUP, SDLK_ESCAPE);
  key(SDL_KEYDOWN, SDLK_BACKSPACE);
  key(SDL_KEYDOWN, SDLK_AC_BACK);
  key(SDL_KEYDOWN, SDLK_a);  // no engine code
  EXPECT_EQ(runtime_->run(app), 0);
  // Six events give four notes: the repeat and the letter are dropped. Only escape is released in
  // the queue, hence the single release.
  const std::vector<std::string> expected{"key 6", "release 6", "key 6", "key 6"};
  EXPECT_EQ(app.seen, expected);
}

TEST_F(DesktopRuntimeTest, MinimisingSendsTheGameToTheBackgroundAndRestoringBringsItBack) {
  ProbeApp app;
  app.endAfter = 0.2;
  window(SDL_WINDOWEVENT_MINIMIZED);
  window(SDL_WINDOWEVENT_HIDDEN);  // already in the background: once is enough
  window(SDL_WINDOWEVENT_RESTORED);
  EXPECT_EQ(runtime_->run(app), 0);
  EXPECT_EQ(app.backgrounds, 1);
  EXPECT_EQ(app.foregrounds, 1);
  // The run ends through the layer's timer, so this also shows that the clock goes on after the
  // window is restored.
  EXPECT_TRUE(runtime_->engine().director().hasEnded());
}

TEST_F(DesktopRuntimeTest, ClosingTheWindowEndsTheGameAndFlushesTheStore) {
  ProbeApp app;  // runs until closed
  mouse(SDL_MOUSEBUTTONDOWN, 10, 20);
  // With endAfter left at -1 there is no timer, so this event has to end the run. The mouse button
  // is still down at that moment.
  window(SDL_WINDOWEVENT_CLOSE);
  EXPECT_EQ(runtime_->run(app), 0);
  EXPECT_TRUE(runtime_->engine().director().hasEnded());
  // Read while runtime_ is still alive: the file must have been written by the end of run(), not
  // by the runtime's destructor.
  std::ifstream store(dir_ / "data" / "settings.json");
  std::stringstream text;
  text << store.rdbuf();
  EXPECT_NE(text.str().find("\"probe\""), std::string::npos) << text.str();
}

TEST_F(DesktopRuntimeTest, AScreenshotOfTheWindowIsWrittenAfterTheTimeAsked) {
  // A fresh runtime with the screenshot options.
  runtime_.reset();
  kw::sdl::DesktopOptions options;
  options.window.frame = {320, 200};
  options.dataDir = dir_ / "data";
  options.resourceRoot = dir_;
  options.quietLog = true;
  options.screenshotAfter = 0.1;
  options.screenshotPath = dir_ / "shot.png";
  runtime_ = std::make_unique<kw::sdl::DesktopRuntime>(options);
  ProbeApp app;
  // The probe has no timer here, so taking the picture is also what ends the run.
  EXPECT_EQ(runtime_->run(app), 0);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "shot.png"));
  EXPECT_GE(runtime_->engine().director().elapsed(), 0.1);
}

// The window's screenshot once wrote into /dev/full (or a full disk), said it had written the
// picture and ended with success.
TEST_F(DesktopRuntimeTest, AScreenshotThatCannotBeWrittenEndsTheRunWithAFailure) {
  // Two different failures: /dev/full can be opened but refuses the data with a disk-full error,
  // while the second path cannot be created because its folder does not exist.
  for (const std::filesystem::path& path : {std::filesystem::path("/dev/full"), dir_ / "no-such-folder" / "shot.png"}) {
    runtime_.reset();
    kw::sdl::DesktopOptions options;
    options.window.frame = {320, 200};
    options.dataDir = dir_ / "data";
    options.resourceRoot = dir_;
    options.quietLog = true;
    options.screenshotAfter = 0.1;
    options.screenshotPath = path;
    runtime_ = std::make_unique<kw::sdl::DesktopRuntime>(options);
    ProbeApp app;
    // The return value is the only sign of failure checked, and it has to be 1 for both paths.
    EXPECT_EQ(runtime_->run(app), 1) << path;
  }
}

// A picture that stays put, that moves once, or that moves every frame: only frames that show
// something new are drawn and presented, while the clock runs every frame as before.
TEST_F(DesktopRuntimeTest, OnlyFramesThatShowSomethingNewAreDrawnAndPresented) {
  enum class Motion { Still, OnceAt, EveryFrame };
  struct Case {
    const char* what;
    Motion motion;
  };
  for (const Case& c :
       {Case{"still", Motion::Still}, Case{"moved once", Motion::OnceAt}, Case{"moving", Motion::EveryFrame}}) {
    SCOPED_TRACE(c.what);
    // Each case gets a runtime of its own, so the frame counters start again from zero.
    runtime_.reset();
    kw::sdl::DesktopOptions options;
    options.window.frame = {320, 200};
    options.dataDir = dir_ / "data";
    options.resourceRoot = dir_;
    options.quietLog = true;
    runtime_ = std::make_unique<kw::sdl::DesktopRuntime>(options);
    ProbeApp app;
    app.endAfter = 0.5;
    int ticks = 0;
    app.furnish = [&](kw::Layer& layer) {
      auto sprite = kw::Sprite::create("missing.png");  // the placeholder: a quad all the same
      sprite->setPosition(100, 100);
      // A plain pointer is enough for the callback: the layer keeps the sprite as its child and
      // also runs the schedule.
      kw::Sprite* moved = sprite.get();
      layer.addChild(sprite);
      layer.schedule(
          [&ticks, moved, c](float) {
            ++ticks;
            // OnceAt moves the sprite on the fifth tick only, from x 100 to 105. EveryFrame moves
            // it to 101, 102, 103 and so on, so no two frames are alike.
            if (c.motion == Motion::EveryFrame || (c.motion == Motion::OnceAt && ticks == 5))
              moved->setPosition(100 + static_cast<float>(ticks), 100);
          },
          0, "move");
    };
    EXPECT_EQ(runtime_->run(app), 0);
    const auto& frames = runtime_->frames();
    // A loose bound: ten ticks in half a second needs only 20 frames a second, so a slow machine
    // still passes.
    EXPECT_GE(ticks, 10);  // the clock ran every frame, drawn or not
    EXPECT_GE(runtime_->engine().director().elapsed(), 0.5);
    switch (c.motion) {
      case Motion::Still:
        // The first frame has to be shown because nothing is on screen yet; all later ones are the
        // same picture.
        EXPECT_EQ(frames.presented, 1u);
        EXPECT_GE(frames.skipped, 10u);
        break;
      case Motion::OnceAt:
        // The first frame and the one after the move.
        EXPECT_EQ(frames.presented, 2u);
        EXPECT_GE(frames.skipped, 10u);
        break;
      case Motion::EveryFrame:
        EXPECT_EQ(frames.skipped, 0u);
        EXPECT_GE(frames.presented, 10u);
        break;
    }
  }
}

// The back key on a screen that ends the game: the end waits for the key to be held, and a
// short press, another key, a touch or kiosk use gives nothing. Every run also ends by itself
// after 0.9 s, which tells a held-back end from one that went through.
struct BackKeyCase {
  // Also becomes the last part of the test's name, so it has to be unique and made of letters and
  // digits.
  const char* name;
  kw::sdl::BackKeyQuit policy;
  std::vector<std::pair<Uint32, SDL_Keycode>> keys;  // pushed before the run
  bool touch;                                        // a mouse press after the keys
  // Whether the run should end at the 0.3 s hold and not at the 0.9 s timer.
  bool endsByHold;
};

class BackKeyHoldTest : public DesktopRuntimeTest, public ::testing::WithParamInterface<BackKeyCase> {};

TEST_P(BackKeyHoldTest, TheBackKeyEndsTheGameOnlyWhenHeld) {
  const BackKeyCase& c = GetParam();
  kw::sdl::DesktopOptions o = options();
  o.backKey = c.policy;
  // Far enough from the 0.9 s timer to tell the two ends apart. The checks below leave 0.05 s of
  // slack: a hold ends the run between 0.25 and 0.85 s, the timer at 0.85 s or later.
  o.backKeyHoldSeconds = 0.3;
  restart(o);
  ProbeApp app;
  app.backEnds = true;
  app.endAfter = 0.9;
  // All keys are queued before the loop starts, so a press followed by its release is held for
  // next to no time, and a press without a release stays held for the whole run.
  for (const auto& [type, sym] : c.keys) key(type, sym);
  if (c.touch) mouse(SDL_MOUSEBUTTONDOWN, 10, 20);
  EXPECT_EQ(runtime_->run(app), 0);
  ASSERT_FALSE(app.seen.empty());
  EXPECT_EQ(app.seen.front(), "key 6") << "the game hears the back key as ever";
  const double endedAt = runtime_->engine().director().elapsed();
  if (c.endsByHold) {
    EXPECT_GE(endedAt, 0.25);
    EXPECT_LT(endedAt, 0.85);
  } else {
    EXPECT_GE(endedAt, 0.85);
  }
  std::ifstream store(dir_ / "data" / "settings.json");
  std::stringstream text;
  text << store.rdbuf();
  EXPECT_NE(text.str().find("\"probe\""), std::string::npos) << "the store is saved however the game ends";
}

// The first two cases differ only in the key. The next three start the same hold and break it with
// a release, another key or a touch. The last keeps the key down, but its policy never lets the
// hold end the game.
INSTANTIATE_TEST_SUITE_P(
    Desktop, BackKeyHoldTest,
    ::testing::Values(
        BackKeyCase{"HeldEscape", kw::sdl::BackKeyQuit::AfterHold, {{SDL_KEYDOWN, SDLK_ESCAPE}}, false, true},
        BackKeyCase{"HeldBackspace", kw::sdl::BackKeyQuit::AfterHold, {{SDL_KEYDOWN, SDLK_BACKSPACE}}, false, true},
        BackKeyCase{"ShortPress",
                    kw::sdl::BackKeyQuit::AfterHold,
                    {{SDL_KEYDOWN, SDLK_ESCAPE}, {SDL_KEYUP, SDLK_ESCAPE}},
                    false,
                    false},
        BackKeyCase{"AnotherKeyDuringTheHold",
                    kw::sdl::BackKeyQuit::AfterHold,
                    {{SDL_KEYDOWN, SDLK_ESCAPE}, {SDL_KEYDOWN, SDLK_a}},
                    false,
                    false},
        BackKeyCase{"ATouchDuringTheHold", kw::sdl::BackKeyQuit::AfterHold, {{SDL_KEYDOWN, SDLK_ESCAPE}}, true, false},
        BackKeyCase{"Kiosk", kw::sdl::BackKeyQuit::Never, {{SDL_KEYDOWN, SDLK_ESCAPE}}, false, false}),
    [](const ::testing::TestParamInfo<BackKeyCase>& param) { return std::string(param.param.name); });

// While the back key is held the top of the window says so, over a bar that fills with the hold.
TEST_F(DesktopRuntimeTest, AHeldBackKeyShowsItsHintOverAFillingBar) {
  kw::sdl::DesktopOptions o = options();
  o.window.frame = {640, 400};
  o.backKeyHoldSeconds = 1.0;
  // Half of the 1 s hold, so the picture catches the bar partly filled and is taken before the
  // hold can end the game.
  o.screenshotAfter = 0.5;
  o.screenshotPath = dir_ / "hold.png";
  restart(o);
  ProbeApp app;
  app.backEnds = true;
  key(SDL_KEYDOWN, SDLK_ESCAPE);
  EXPECT_EQ(runtime_->run(app), 0);
  SDL_Surface* loaded = IMG_Load((dir_ / "hold.png").c_str());
  ASSERT_NE(loaded, nullptr) << IMG_GetError();
  // Converted to 32 bits a pixel, so that each one can be read below as a Uint32 whatever format
  // the file was loaded in.
  SDL_Surface* shot = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  ASSERT_NE(shot, nullptr);
  int bar = 0, text = 0, below = 0;
  for (int y = 0; y < shot->h; ++y) {
    for (int x = 0; x < shot->w; ++x) {
      Uint8 r = 0, g = 0, b = 0;
      // The pitch is in bytes, so dividing by 4 turns the row's offset into an index of pixels.
      SDL_GetRGB(static_cast<const Uint32*>(shot->pixels)[y * shot->pitch / 4 + x], shot->format, &r, &g, &b);
      const bool orange = r > 230 && g > 140 && g < 200 && b < 40;
      // The hint belongs in the top fifth of the window: rows 0 to 79 of 400. Orange there is the
      // bar, orange further down is counted as a stray, and near-white in the top fifth is the
      // lettering.
      if (orange && y < shot->h / 5) ++bar;
      if (orange && y >= shot->h / 5) ++below;
      if (r > 200 && g > 200 && b > 200 && y < shot->h / 5) ++text;
    }
  }
  SDL_FreeSurface(shot);
  EXPECT_GT(bar, 40) << "the bar shows how far the hold has come";
  EXPECT_GT(text, 20) << "the hint's words are drawn";
  EXPECT_EQ(below, 0) << "the hint keeps to the top of the window";
}

// As the window opens (SDL's video starts with it); a short run opens it.
TEST_F(DesktopRuntimeTest, TheScreensaverIsHeldOffOnlyWhenAskedFor) {
  const auto screensaverOnce = [this](bool hold) {
    kw::sdl::DesktopOptions o = options();
    o.holdScreensaver = hold;
    restart(o);
    ProbeApp app;
    app.endAfter = 0.05;
    EXPECT_EQ(runtime_->run(app), 0);
    // Asked while the runtime of this run still exists, as it is replaced only by the next
    // restart().
    return SDL_IsScreenSaverEnabled() == SDL_TRUE;
  };
  EXPECT_TRUE(screensaverOnce(false));
  EXPECT_FALSE(screensaverOnce(true));
  // Repeated after the run that held it off: one runtime's setting must not carry over to the
  // next.
  EXPECT_TRUE(screensaverOnce(false));
}

TEST(VideoDriverCheck, StandInDriversAreRefusedUnlessNamed) {
  // The driver in use, the value of SDL_VIDEODRIVER (null when unset) and whether the pair is
  // refused. The rows show that an empty value counts as unset, that upper and lower case are
  // alike, that a comma-separated list may name the driver anywhere, and that part of a name, such
  // as "dumm", does not match.
  struct Case {
    const char* driver;
    const char* requested;
    bool refused;
  } cases[] = {
      {"x11", nullptr, false},        {"wayland", nullptr, false},
      {"KMSDRM", nullptr, false},     {"offscreen", nullptr, true},
      {"dummy", nullptr, true},       {"offscreen", "", true},
      {"offscreen", "x11", true},     {"offscreen", "offscreen", false},
      {"dummy", "DUMMY", false},      {"offscreen", "x11,offscreen", false},
      {"dummy", "wayland,x11", true}, {"dummy", "dumm", true},
  };
  for (const Case& c : cases) {
    const std::string problem = kw::sdl::standInVideoDriverProblem(c.driver, c.requested);
    EXPECT_EQ(!problem.empty(), c.refused)
        << c.driver << " with SDL_VIDEODRIVER=" << (c.requested ? c.requested : "(unset)");
    if (c.refused) {
      // The message has to spell out the setting that would allow this driver, for example
      // SDL_VIDEODRIVER=offscreen.
      EXPECT_NE(problem.find(std::string("SDL_VIDEODRIVER=") + c.driver), std::string::npos) << problem;
    }
  }
}

// A still frame is not drawn again, but a screenshot asked for is of the frame on screen.
TEST_F(DesktopRuntimeTest, AScreenshotOfAStillWindowShowsItsPicture) {
  runtime_.reset();
  kw::sdl::DesktopOptions options;
  options.window.frame = {320, 200};
  options.dataDir = dir_ / "data";
  options.resourceRoot = dir_;
  options.quietLog = true;
  options.screenshotAfter = 0.3;
  options.screenshotPath = dir_ / "still.png";
  runtime_ = std::make_unique<kw::sdl::DesktopRuntime>(options);
  ProbeApp app;
  app.furnish = [](kw::Layer& layer) {
    auto sprite = kw::Sprite::create("missing.png");
    sprite->setPosition(160, 100);
    layer.addChild(sprite);
  };
  EXPECT_EQ(runtime_->run(app), 0);
  // Proves that the window had gone still before the picture was taken; otherwise a freshly drawn
  // frame could pass the test.
  EXPECT_GE(runtime_->frames().skipped, 5u);
  SDL_Surface* loaded = IMG_Load((dir_ / "still.png").string().c_str());
  ASSERT_NE(loaded, nullptr) << IMG_GetError();
  SDL_Surface* shot = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  ASSERT_NE(shot, nullptr);
  // Adds up red, green and blue and leaves alpha out, so 0 means black. RGBA32 fixes the order of
  // the bytes in memory on every platform.
  auto at = [shot](int x, int y) {
    const auto* row = static_cast<const Uint8*>(shot->pixels) + y * shot->pitch;
    return row[x * 4] + row[x * 4 + 1] + row[x * 4 + 2];
  };
  EXPECT_GT(at(160, 100), 0);  // the picture in the middle
  EXPECT_EQ(at(2, 2), 0);      // the cleared frame around it
  SDL_FreeSurface(shot);
}

TEST(FittedWindowSize, EightTenthsOfTheUsableAreaAtTheGamesShape) {
  // 1.6875. For 1920 × 1040, eight tenths is 1536 × 832; the full width would need a height of
  // 910, so the height decides and the width is 832 × 1.6875 = 1404. For 1024 × 1400 the width of
  // 819 decides, and 819.2 / 1.6875 gives 485. For 300 × 200 the result would be 240 × 142, and
  // the minimum replaces it even though it is wider than the usable area.
  const float aspect = 1080.0f / 640.0f;
  struct Case {
    kw::Size usable, expected;
  } cases[] = {
      {{1920, 1040}, {1404, 832}},  // a panel along one edge: the height decides
      {{3840, 2160}, {2916, 1728}},
      {{1024, 1400}, {819, 485}},  // a tall screen: the width decides
      {{300, 200}, {320, 200}},    // never below the window's minimum
  };
  for (const Case& c : cases) {
    const kw::Size got = kw::sdl::fittedWindowSize(c.usable, aspect, 0.8f);
    EXPECT_EQ(got.width, c.expected.width) << c.usable.width << "x" << c.usable.height;
    EXPECT_EQ(got.height, c.expected.height) << c.usable.width << "x" << c.usable.height;
  }
}

}  // namespace
