#include "lock_session.h"

#include <stdexcept>
#include <string>

#include "kw/director.h"
#include "kw/engine.h"
#include "kw/scene.h"
#include "menus/main_menu_scene.h"

namespace kwlocktrial {
namespace {

constexpr double kLaunchSeconds = 5;

kwharness::SessionOptions sessionOptions(const TrialOptions& trial) {
  kwharness::SessionOptions options;
  options.seed = trial.seed;
  options.resources = trial.resources;
  return options;
}

std::string layerType(kw::Director& director) {
  kw::Scene* scene = director.runningScene();
  if (!scene || scene->children().empty()) return {};
  return scene->children().front()->typeName();
}

}  // namespace

LockSession::LockSession(const TrialOptions& options)
    : session_(sessionOptions(options)),
      runtime_(&session_.runtime()),
      hand_(options.seed),
      gap_(options.tapsPerSecond) {
  session_.launch();
  runtime_->advance(kLaunchSeconds);  // the splash and its fade
  clock_ = runtime_->time();
  if (layerType(runtime_->engine().director()) != "MainMenuScene") {
    throw std::runtime_error("the game did not reach its main menu after the splash");
  }
}

void LockSession::backToMenu() {
  kw::Director& director = runtime_->engine().director();
  while (director.isTransitioning()) wait(kw::headless::HeadlessRuntime::kFrameSeconds);
  director.replaceScene(kinderwink::MainMenuScene::createScene());
  wait(kw::headless::HeadlessRuntime::kFrameSeconds);
  runtime_->events().take();  // nobody reads them; they would only pile up
}

kinderwink::MainMenuScene& LockSession::menu() {
  kw::Scene* scene = runtime_->engine().director().runningScene();
  auto* layer = scene && !scene->children().empty()
                    ? kw::nodeAs<kinderwink::MainMenuScene>(scene->children().front().get())
                    : nullptr;
  if (!layer) {
    throw std::runtime_error("the main menu is not on screen but " + layerType(runtime_->engine().director()) +
                             " after " + std::to_string(runtime_->time()) + " s");
  }
  return *layer;
}

void LockSession::tapCentreOf(const kw::Node& node) {
  const kw::Rect box = node.worldBoundingBox();
  runtime_->tap({box.midX(), box.midY()});
}

void LockSession::openLock() {
  kinderwink::MainMenuScene& m = menu();
  tapCentreOf(hand_() % 2 ? *m.infoButton : *m.showcaseButton);
  if (!m.parentLock->lockMenu->isVisible())
    throw std::runtime_error("a tap on the menu's button did not open the lock");
}

bool LockSession::lockOpen() { return menu().parentLock->lockMenu->isVisible(); }

void LockSession::wait(double seconds) {
  clock_ += seconds;
  const double behind = clock_ - runtime_->time();
  if (behind > 0) runtime_->advance(behind);
}

void LockSession::waitForNextTap() { wait(gap_(hand_)); }

void LockSession::tapKey(int digit) {
  tapCentreOf(*menu().parentLock->digitButtons.at(static_cast<std::size_t>(digit - 1)));
}

void LockSession::tapAnywhere() {
  const kw::Size size = runtime_->engine().director().visibleSize();
  std::uniform_real_distribution<float> x(0, size.width), y(0, size.height);
  runtime_->tap({x(hand_), y(hand_)});
}

bool LockSession::cornerShown() {
  const std::string layer = layerType(runtime_->engine().director());
  return layer == "FocusAreasScene" || layer == "MoreAppsScene";
}

}  // namespace kwlocktrial
