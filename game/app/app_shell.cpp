#include "app/app_shell.h"

#include <cstdint>
#include <memory>

#include "app/game_manager.h"
#include "app/palettes.h"
#include "app/stored_keys.h"
#include "kw/engine.h"
#include "kw/scene.h"
#include "kw/sprite.h"
#include "menus/splash_scene.h"

namespace kinderwink {

namespace {

AppShell* runningShell = nullptr;

// v + 1 without overflow: a stored value is whatever the file said, INT32_MAX included, and
// wraps round as the device's arithmetic would.
std::int32_t successor(std::int32_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v) + 1u); }

template <class Rule>
void advanceCounter(const char* key, Rule next) {
  kw::KeyValueStore& store = kw::engine().store();
  const std::int32_t value = store.getIntegerForKey(key);
  store.setIntegerForKey(key, next(value));
  store.flush();
}

}  // namespace

DesignResolution chooseDesignResolution(kw::Size frame) {
  using kw::ResolutionPolicy;
  const float w = frame.width, h = frame.height;
  if (h >= 1440) return {{1080, 640}, ResolutionPolicy::ExactFit};
  if (w == 2048 || h == 2048) return {{1024, 768}, ResolutionPolicy::NoBorder};
  if (h >= 1080) return {{1080, 640}, ResolutionPolicy::ExactFit};
  if (w == 1024 || h == 1024) return {{1024, h}, ResolutionPolicy::NoBorder};
  if (h >= 540) return {{1080, 640}, ResolutionPolicy::ExactFit};
  if (w == 960 || h == 960) return {{960, 640}, ResolutionPolicy::NoBorder};
  // Small frames (800 x 480 and below) would take a 540 x 320 design, made for half-size art.
  // The only art is the "2x" set, drawn for 1080 x 640: on a 540 x 320 design every screen shows
  // at twice its size and the main menu's play button sits below the screen. So small frames get
  // the design the art was drawn for, scaled down to fit.
  return {{1080, 640}, ResolutionPolicy::ExactFit};
}

AppShell::AppShell(Settings settings) : settings_(std::move(settings)) {
  runningShell = this;
  if (!settings_.soundOn) {
    GameManager* manager = GameManager::getInstance();
    manager->soundOn = 0;
    manager->musicOn = 0;
  }
}

AppShell::~AppShell() {
  if (runningShell == this) runningShell = nullptr;
}

AppShell* AppShell::getDelegate() { return runningShell; }

void AppShell::initGLContextAttrs() {
  kw::GLContextAttrs attrs;
  attrs.red = attrs.green = attrs.blue = attrs.alpha = 8;
  attrs.depth = 24;
  attrs.stencil = 8;
  setGLContextAttrs(attrs);
}

bool AppShell::applicationDidFinishLaunching() {
  kw::Engine& engine = kw::engine();
  kw::Director& director = engine.director();
  if (!director.openGLView()) director.setOpenGLView(engine.views().createView("Kinderwink"));
  kw::GLView& view = *director.openGLView();

  engine.analytics().initialize();

  // The ad pace starts afresh with every run; the next counter step saves these.
  engine.store().setIntegerForKey(keys::kKidozCompleted, 0);
  engine.store().setIntegerForKey(keys::kKidozAborted, 0);
  applyStoredSoundSwitches();

  const kw::Size frame = view.frameSize();
  engine.log().writef("iOS device screen res is %f x %f", static_cast<double>(frame.width),
                      static_cast<double>(frame.height));
  const DesignResolution design = chooseDesignResolution(frame);
  view.setDesignResolutionSize(design.size.width, design.size.height, design.policy);

  engine.files().setSearchPaths({"2x"});
  director.runWithScene(SplashScene::createScene());
  return true;
}

// A parent's "off" holds from one run to the next. The switches only ever silence here: the
// manager starts with sound on, and a run started without sound stays without it.
void AppShell::applyStoredSoundSwitches() {
  const kw::KeyValueStore& store = kw::engine().store();
  GameManager* manager = GameManager::getInstance();
  if (store.getIntegerForKey(keys::kMusicSwitch, 1) == 0) manager->musicOn = 0;
  if (store.getIntegerForKey(keys::kVoiceSwitch, 1) == 0) manager->soundOn = 0;
}

void AppShell::applicationDidEnterBackground() { kw::engine().director().stopAnimation(); }

void AppShell::applicationWillEnterForeground() { kw::engine().director().startAnimation(); }

kw::Color3B AppShell::chooseColor() { return categoryColor(GameManager::getInstance()->category); }

kw::Color3B AppShell::borderColor(int index) { return optionFrameColor(index); }

kw::Color3B AppShell::borderColor16(int index) { return colorCategoryColor(index); }

void AppShell::incRateCounter() {
  advanceCounter(keys::kRateCounter, [](std::int32_t v) { return v > 2 ? 1 : successor(v); });
}

void AppShell::incKidozCounterComplete() {
  advanceCounter(keys::kKidozCompleted, [](std::int32_t v) { return v > 1 ? 0 : successor(v); });
}

void AppShell::incKidozCounterAbort() {
  advanceCounter(keys::kKidozAborted, [](std::int32_t v) { return v == 3 ? 0 : successor(v); });
}

}  // namespace kinderwink
