/*
 * Plays the game from the splash through whole categories by tapping its own buttons, and lets the
 * harness play each game. The calls build on each other: launch, then openStrip, then playCategory
 * as often as wanted, since each success ends on the strip. Progress is judged by the type name of
 * the running scene's first child, polled frame by frame. On failure the methods return false,
 * with a message naming the layer then shown, and leave the game where it stopped.
 */
#include "game_session.h"

#include <algorithm>

#include "app/game_manager.h"
#include "harness/game_player.h"
#include "kw/scene.h"
#include "menus/main_menu_scene.h"
#include "menus/selection_screen.h"

namespace kwbench {

namespace {
constexpr int kGamesPerCategory = 16;  // eight mini-games, each followed by its question

kw::Vec2 centre(const kw::Node& node) {
  const kw::Rect box = node.worldBoundingBox();
  return {box.midX(), box.midY()};
}
}  // namespace

GameSession::GameSession() = default;

// Called by session_'s own initializer while the GameSession is still being built, so it is static
// and relies on no member.
kwharness::SessionOptions GameSession::unrecorded() {
  // As on the desktop: nobody reads the event stream here, and kept it would only grow.
  kwharness::SessionOptions options;
  options.recordEvents = false;
  options.storeSavesInBackground = true;  // as the window's store does
  return options;
}

std::string GameSession::shownLayer() {
  kw::Scene* scene = engine().director().runningScene();
  // With no scene or an empty one the name is empty, which matches no awaited layer.
  if (!scene || scene->children().empty()) return "";
  return scene->children().front()->typeName();
}

bool GameSession::waitForLayer(const std::string& type, double seconds) {
  for (double waited = 0; waited < seconds; waited += kw::headless::HeadlessRuntime::kFrameSeconds) {
    // The right layer counts only once the transition is over, so callers can tap it straight
    // away. The check precedes the frame, so a layer already in place costs no time.
    if (shownLayer() == type && !engine().director().isTransitioning()) return true;
    runtime().frame();
  }
  return false;
}

void GameSession::launch() { session_.launch(); }

bool GameSession::openStrip(std::string& error) {
  if (!waitForLayer("MainMenuScene", 5)) {
    error = "the main menu did not follow the splash (shown: " + shownLayer() + ")";
    return false;
  }
  // The cast relies on the wait above, which has just seen this type as the scene's first child.
  auto* menu = kw::nodeAs<kinderwink::MainMenuScene>(engine().director().runningScene()->children().front().get());
  runtime().tap(centre(*menu->playButton));
  if (!waitForLayer("SelectionScreen", 5)) {
    error = "the play button did not open the strip (shown: " + shownLayer() + ")";
    return false;
  }
  return true;
}

bool GameSession::playCategory(std::string& error) {
  runtime().advance(1.2);  // the strip scrolls to its category
  auto* strip = kw::nodeAs<kinderwink::SelectionScreen>(engine().director().runningScene()->children().front().get());
  if (!strip) {
    error = "the strip is not on screen (shown: " + shownLayer() + ")";
    return false;
  }
  // After the last category the strip starts over at the first.
  const int category = (kinderwink::GameManager::getInstance()->category - 1) % 16 + 1;
  const auto& order = kinderwink::SelectionScreen::onScreenOrder();
  // The category's place in the on-screen order is also its index among the buttons, so both lists
  // must run in the same order. In an order of 3, 1, 2, category 1 gives index 1; a category not
  // found gives the list's size.
  const auto at = static_cast<std::size_t>(std::find(order.begin(), order.end(), category) - order.begin());
  if (at >= order.size()) {
    error = "no button for category " + std::to_string(category);
    return false;
  }
  runtime().tap(centre(*strip->categoryButtons[at]));
  runtime().advance(0.6);
  for (int game = 0; game < kGamesPerCategory; ++game) {
    // An empty result means there was no game to play. Steps count from 0, so step 0 is the first
    // mini-game and step 1 its question.
    if (kwharness::playCurrentGame(runtime()).empty()) {
      error = "category " + std::to_string(category) + ": no game on screen at step " + std::to_string(game) +
              " (shown: " + shownLayer() + ")";
      return false;
    }
  }
  // Waiting for the strip here is what lets the next call start from it.
  if (!waitForLayer("SelectionScreen", 5)) {
    error = "category " + std::to_string(category) + " did not end on the strip (shown: " + shownLayer() + ")";
    return false;
  }
  return true;
}

}  // namespace kwbench
