#include "harness/game_session.h"

namespace kwharness {

GameSession::GameSession(SessionOptions options) : options_(std::move(options)) {
  if (options_.dataDir.empty()) {
    scratch_.emplace("kinderwink-session");
    options_.dataDir = scratch_->path();
  }
  start();
}

GameSession::~GameSession() { stop(); }

void GameSession::start() {
  kinderwink::GameManager::discardForRelaunch();
  kw::headless::HeadlessOptions h;
  h.frame = options_.frame;
  h.seed = options_.seed;
  h.dataDir = options_.dataDir;
  h.resourceRoot = options_.resources;
  h.quietLog = true;
  h.images = options_.images;
  h.storeSavesInBackground = options_.storeSavesInBackground;
  runtime_ = std::make_unique<kw::headless::HeadlessRuntime>(h);
  if (!options_.recordEvents) engine().eventLog().setEnabled(false);
  app_ = std::make_unique<kinderwink::AppShell>(options_.settings);
}

void GameSession::stop() {
  runtime_.reset();
  app_.reset();
  kinderwink::GameManager::discardForRelaunch();
}

void GameSession::launch() { runtime_->launch(*app_); }

void GameSession::relaunch() {
  stop();
  start();
  launch();
}

}  // namespace kwharness
