#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "app/app_shell.h"
#include "app/game_manager.h"
#include "harness/scratch_folder.h"
#include "kw/headless/headless_runtime.h"

namespace kwharness {

struct SessionOptions {
  kw::Size frame{1280, 720};
  std::uint64_t seed = 1;
  // Empty: a scratch folder of the session's own, kept over relaunches and removed at the end.
  std::filesystem::path dataDir;
  std::filesystem::path resources;  // empty: the runtime's default
  std::shared_ptr<kw::ImageDecoder> images;
  kinderwink::Settings settings;
  // Off for long runs whose events nobody reads, which would only pile up.
  bool recordEvents = true;
  // As the window's store does: saves written on the store's own thread.
  bool storeSavesInBackground = false;
};

// The game in this process as a device runs it: a fresh game manager, the headless runtime on
// a virtual clock and the application object, made in that order and thrown away in the other
// (the engine first: its scenes still call the application and the manager). The application is
// made but not launched: launch() does that, as a device would.
class GameSession {
 public:
  explicit GameSession(SessionOptions options = {});
  ~GameSession();
  GameSession(const GameSession&) = delete;
  GameSession& operator=(const GameSession&) = delete;

  // Starts the application: context attributes, then the launch sequence (the splash comes on).
  void launch();
  // The game ended and started again, over the same data folder: what it saved is what the new
  // run finds; the manager, the runtime and the application are new. Launches the new run.
  void relaunch();

  kw::headless::HeadlessRuntime& runtime() { return *runtime_; }
  kw::Engine& engine() { return runtime_->engine(); }
  kinderwink::AppShell& app() { return *app_; }
  kinderwink::GameManager& manager() { return *kinderwink::GameManager::getInstance(); }
  const std::filesystem::path& dataDir() const { return runtime_->dataDir(); }
  // True once the game has ended itself (the back key on the main menu).
  bool ended() { return engine().director().hasEnded(); }

 private:
  void start();
  void stop();

  SessionOptions options_;
  std::optional<ScratchFolder> scratch_;
  std::unique_ptr<kw::headless::HeadlessRuntime> runtime_;
  std::unique_ptr<kinderwink::AppShell> app_;
};

}  // namespace kwharness
