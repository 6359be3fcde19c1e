#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app_shell.h"
#include "app/game_manager.h"
#include "kw/engine.h"
#include "kw/headless/headless_runtime.h"
#include "kw/scene.h"

namespace kwtest {

// The game launched as on a device (a 1280×720 frame, design 1080×640, unless another frame is
// given), with a fresh game manager, the real content pack when it is built, and the events
// recorded. Tests then set the game manager up and put the screen they exercise on stage.
class GameTest : public ::testing::Test {
 protected:
  explicit GameTest(kw::Size frame = {1280, 720}) {
    kinderwink::GameManager::resetForTesting();
    kw::headless::HeadlessOptions options;
    options.quietLog = true;
    options.frame = frame;
    runtime = std::make_unique<kw::headless::HeadlessRuntime>(options);
    app = std::make_unique<kinderwink::AppShell>();
    runtime->launch(*app);
    runtime->advance(0.1);
    runtime->events().take();
  }
  ~GameTest() override {
    runtime.reset();
    app.reset();
    kinderwink::GameManager::resetForTesting();
  }

  kinderwink::GameManager& gm() { return *kinderwink::GameManager::getInstance(); }
  kw::Engine& engine() { return runtime->engine(); }
  kw::Size visible() { return engine().director().visibleSize(); }

  // Primes the game manager as opening the strip and tapping the category's button do.
  void primeCategory(int category) {
    gm().fn_clearminigameVector();
    gm().fn_clearcompletedgameVector();
    gm().category = category;
    gm().fn_fillminigameVector();
    gm().objectVector.clear();
    gm().fn_decideQuestions();
    gm().headerStripY = visible().height - 40;
  }

  // Shows `layer` as the only layer of a new scene, at once.
  template <class T>
  std::shared_ptr<T> stage(std::shared_ptr<T> layer) {
    auto scene = kw::Scene::create();
    scene->addChild(layer);
    engine().director().replaceScene(scene);
    runtime->frame();
    return layer;
  }

  // The next values of the random source, in order.
  void script(std::initializer_list<std::uint32_t> values) {
    for (auto v : values) engine().random().push(v);
  }

  // Events since the last call, oldest first; only those of `kind` when given.
  std::vector<nlohmann::json> events(const std::string& kind = "") {
    std::vector<nlohmann::json> out;
    for (auto& e : runtime->events().take())
      if (kind.empty() || e.value("kind", "") == kind) out.push_back(e);
    return out;
  }

  // Paths of the effects among `list`, in order.
  static std::vector<std::string> effects(const std::vector<nlohmann::json>& list) {
    std::vector<std::string> out;
    for (const auto& e : list)
      if (e.value("kind", "") == "audio" && e.value("op", "") == "effect") out.push_back(e["path"]);
    return out;
  }

  // Taps the centre of a node's world bounding box.
  void tapNode(const kw::Node& node) {
    const kw::Rect box = node.worldBoundingBox();
    runtime->tap({box.midX(), box.midY()});
  }

  std::unique_ptr<kw::headless::HeadlessRuntime> runtime;
  std::unique_ptr<kinderwink::AppShell> app;
};

}  // namespace kwtest
