#include "invariants.h"

#include <array>
#include <string_view>

#include "app/game_manager.h"
#include "app/stored_keys.h"
#include "game_session.h"
#include "kw/scene.h"

namespace kwmonkey {

namespace {

using kinderwink::GameManager;

// A playthrough starts with eight kinds and eight objects; the played kinds are emptied
// after four.
constexpr std::size_t kKindsAtStart = 8;
constexpr std::size_t kObjectsAtStart = 8;
constexpr std::size_t kPlayedBeforeRepeat = 4;

struct Cycle {
  const char* key;
  int highest;
};
constexpr std::array<Cycle, 3> kCycles = {{{kinderwink::keys::kRateCounter, 3},
                                           {kinderwink::keys::kKidozCompleted, 2},
                                           {kinderwink::keys::kKidozAborted, 3}}};

std::optional<std::string> checkLists() {
  const GameManager& gm = *GameManager::getInstance();
  auto tooLong = [](const char* name, std::size_t size, std::size_t most) -> std::optional<std::string> {
    if (size <= most) return std::nullopt;
    return std::string(name) + " holds " + std::to_string(size) + " entries (a playthrough starts with at most " +
           std::to_string(most) + ")";
  };
  if (auto e = tooLong("minigameVector", gm.minigameVector.size(), kKindsAtStart)) return e;
  if (auto e = tooLong("objectVector", gm.objectVector.size(), kObjectsAtStart)) return e;
  return tooLong("completedgameVector", gm.completedgameVector.size(), kPlayedBeforeRepeat);
}

std::optional<std::string> checkCounters(kw::KeyValueStore& store) {
  for (const Cycle& c : kCycles) {
    const int value = store.getIntegerForKey(c.key);
    if (value < 0 || value > c.highest)
      return std::string("stored counter ") + c.key + " is " + std::to_string(value) + ", outside its cycle 0 to " +
             std::to_string(c.highest);
  }
  return std::nullopt;
}

std::optional<std::string> checkLog(const std::vector<nlohmann::json>& events) {
  for (const auto& e : events) {
    if (e.value("kind", "") != "log") continue;
    const std::string line = e.value("line", "");
    if (isErrorLine(line)) return "error in the log: " + line;
  }
  return std::nullopt;
}

void collect(kw::Node& node, std::vector<std::weak_ptr<kw::Node>>& out) {
  out.push_back(node.weak_from_this());
  for (const auto& child : node.children()) collect(*child, out);
}

std::string layerOf(const kw::Scene& scene) {
  return scene.children().empty() ? scene.typeName() : scene.children().front()->typeName();
}

}  // namespace

bool isErrorLine(const std::string& line) {
  static constexpr std::string_view kStarts[] = {
      "Missing ",       "Broken ",      "Refused ",           "Cannot read",      "Settings file",
      "Could not save", "Sprite sheet", "fn_miniGameObject:", "fn_nextMinigame:", "no mini-game of kind"};
  for (std::string_view start : kStarts)
    if (line.rfind(start, 0) == 0) return true;
  return false;
}

std::optional<std::string> InvariantChecker::check(GameSession& session, const std::vector<nlohmann::json>& events) {
  if (auto e = checkScenes(session)) return e;
  if (auto e = checkLists()) return e;
  if (auto e = checkCounters(session.engine().store())) return e;
  if (auto e = checkLog(events)) return e;
  return checkRetired(session);
}

std::optional<std::string> InvariantChecker::checkScenes(GameSession& session) {
  kw::Scene* running = session.engine().director().runningScene();
  if (!running) return "no scene is running";
  if (!running->isRunning()) return "the director's scene (" + layerOf(*running) + ") is not running";
  if (kw::Scene::runningCount() != 1)
    return std::to_string(kw::Scene::runningCount()) + " scenes are running at once (on screen: " + layerOf(*running) +
           ")";
  return std::nullopt;
}

std::optional<std::string> InvariantChecker::checkRetired(GameSession& session) {
  kw::Director& director = session.engine().director();
  kw::Scene* running = director.runningScene();
  if (running != watched_.lock().get()) {
    // The scene that was on screen has been replaced: all of it must go once the change is over.
    retired_.insert(retired_.end(), watchedNodes_.begin(), watchedNodes_.end());
    retiredLayer_ = watchedLayer_;
  }
  remember(running);
  if (director.isTransitioning() || retired_.empty()) return std::nullopt;
  std::size_t alive = 0;
  std::string first;
  for (const auto& weak : retired_) {
    if (auto node = weak.lock()) {
      if (alive++ == 0) first = node->typeName();
    }
  }
  retired_.clear();
  if (alive == 0) return std::nullopt;
  return std::to_string(alive) + " nodes of the replaced " + retiredLayer_ + " scene are still alive (first: " + first +
         ")";
}

void InvariantChecker::remember(kw::Scene* scene) {
  watched_.reset();
  watchedNodes_.clear();
  if (!scene) return;
  watched_ = scene->weak_from_this();
  watchedLayer_ = layerOf(*scene);
  collect(*scene, watchedNodes_);
}

std::optional<std::string> InvariantChecker::checkSessionGone() {
  watched_.reset();
  watchedNodes_.clear();
  retired_.clear();
  const std::size_t left = kw::Node::liveCount();
  if (left == 0) return std::nullopt;
  return std::to_string(left) + " nodes outlived the game session that made them";
}

}  // namespace kwmonkey
