#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/app_shell.h"
#include "app/game_manager.h"
#include "harness/printers.h"
#include "harness/recording.h"
#include "harness/scratch_folder.h"
#include "kw/engine.h"
#include "kw/headless/headless_runtime.h"

namespace apptest {

// A fresh headless runtime and a fresh game manager for every test, with a fixed seed.
class AppTest : public ::testing::Test {
 protected:
  AppTest() { kinderwink::GameManager::discardForRelaunch(); }
  ~AppTest() override {
    shell.reset();
    runtime.reset();
    kinderwink::GameManager::discardForRelaunch();
  }

  // The runtime alone (no application), for the game manager's own operations.
  void start(kw::Size frame = {1280, 720}, std::uint64_t seed = 1, std::filesystem::path dataDir = {}) {
    shell.reset();
    runtime.reset();
    kw::headless::HeadlessOptions options;
    options.frame = frame;
    options.seed = seed;
    options.dataDir = std::move(dataDir);
    options.quietLog = true;
    runtime = std::make_unique<kw::headless::HeadlessRuntime>(options);
  }

  // The runtime and a launched AppShell, as a device starts the game.
  void launch(kw::Size frame = {1280, 720}, kinderwink::Settings settings = {}, std::filesystem::path dataDir = {}) {
    start(frame, 1, std::move(dataDir));
    shell = std::make_unique<kinderwink::AppShell>(std::move(settings));
    runtime->launch(*shell);
  }

  kw::Engine& engine() { return runtime->engine(); }
  kinderwink::GameManager& manager() { return *kinderwink::GameManager::getInstance(); }

  // Events of one kind since the last take (the others are dropped), oldest first, without `t`.
  std::vector<nlohmann::json> take(const std::string& kind) {
    std::vector<nlohmann::json> out = kwharness::takeEvents(*runtime, kind);
    for (auto& e : out) e.erase("t");
    return out;
  }

  // Log lines since the last take that start with `prefix`.
  std::vector<std::string> logLines(const std::string& prefix) { return kwharness::logLines(take("log"), prefix); }

  std::unique_ptr<kw::headless::HeadlessRuntime> runtime;
  std::unique_ptr<kinderwink::AppShell> shell;
};

// A folder that outlives one runtime, so a second launch sees what the first one saved.
using TemporaryFolder = kwharness::ScratchFolder;

}  // namespace apptest
