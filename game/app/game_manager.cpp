#include "app/game_manager.h"

#include <algorithm>
#include <memory>

#include "kw/engine.h"

namespace kinderwink {

namespace {

std::unique_ptr<GameManager>& instanceSlot() {
  static std::unique_ptr<GameManager> instance;
  return instance;
}

// A random index into a list of `size` entries (size > 0).
std::size_t drawIndex(std::size_t size) {
  const std::uint32_t value = kw::engine().random().next();
  return static_cast<std::size_t>(value % static_cast<std::uint32_t>(size));
}

template <class T>
void releaseStorage(std::vector<T>& list) {
  std::vector<T>().swap(list);
}

void playMusic(const char* tune, float volume) {
  kw::AudioEngine& audio = kw::engine().audio();
  audio.stopBackgroundMusic(false);
  audio.preloadBackgroundMusic(tune);
  audio.playBackgroundMusic(tune, true);
  audio.setBackgroundMusicVolume(volume);
}

constexpr std::size_t kObjectsPerPlaythrough = 8;
constexpr std::size_t kKindsBeforeRepeat = 4;

}  // namespace

GameManager* GameManager::getInstance() {
  auto& instance = instanceSlot();
  if (!instance) instance.reset(new GameManager());
  return instance.get();
}

void GameManager::resetForTesting() { instanceSlot().reset(); }

void GameManager::fn_fillminigameVector() {
  for (std::int32_t kind = 1; kind <= 4; ++kind) {
    minigameVector.push_back(kind);
    minigameVector.push_back(kind);
    kw::engine().log().writef("%d,%d", kind, kind);
  }
}

void GameManager::fn_clearminigameVector() { releaseStorage(minigameVector); }

void GameManager::fn_clearcompletedgameVector() { releaseStorage(completedgameVector); }

int GameManager::fn_nextMinigame() {
  if (minigameVector.empty()) return 0;
  // A list in which every kind left was played lately (it cannot arise in a playthrough that
  // starts on the selection screen) would make the draw below spin for ever; take the draw as
  // it falls instead.
  const bool anyAcceptable =
      completedgameVector.size() >= kKindsBeforeRepeat ||
      std::any_of(minigameVector.begin(), minigameVector.end(), [this](std::int32_t kind) {
        return std::find(completedgameVector.begin(), completedgameVector.end(), kind) == completedgameVector.end();
      });
  if (!anyAcceptable) kw::engine().log().write("fn_nextMinigame: every kind left was played lately; taking any");

  std::size_t index = drawIndex(minigameVector.size());
  while (anyAcceptable && !fn_compare(static_cast<int>(index))) index = drawIndex(minigameVector.size());

  const std::int32_t kind = minigameVector[index];
  completedgameVector.push_back(kind);
  minigameVector.erase(minigameVector.begin() + static_cast<std::ptrdiff_t>(index));
  return kind;
}

bool GameManager::fn_compare(int index) {
  if (completedgameVector.size() >= kKindsBeforeRepeat) {
    completedgameVector.clear();  // keeps its storage
    return true;
  }
  if (index < 0 || static_cast<std::size_t>(index) >= minigameVector.size()) return false;
  const std::int32_t kind = minigameVector[static_cast<std::size_t>(index)];
  return std::find(completedgameVector.begin(), completedgameVector.end(), kind) == completedgameVector.end();
}

void GameManager::fn_decideQuestions() {
  const std::int32_t last = category == 16 ? 10 : 20;
  std::vector<std::int32_t> pool;
  for (std::int32_t n = 1; n <= last; ++n) pool.push_back(n);
  for (std::size_t i = 0; i < kObjectsPerPlaythrough; ++i) {
    const std::size_t index = drawIndex(pool.size());
    objectVector.push_back(pool[index]);
    pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(index));
  }
  for (const std::int32_t object : objectVector) kw::engine().log().writef("questionInGames %d", object);
}

int GameManager::fn_miniGameObject() {
  if (objectVector.empty()) {
    // No caller should get here: eight objects are set aside for eight mini-games.
    kw::engine().log().write("fn_miniGameObject: no object number left; answering 0");
    return 0;
  }
  const std::size_t index = drawIndex(objectVector.size());
  const std::int32_t value = objectVector[index];
  questionObject = value;
  objectVector.erase(objectVector.begin() + static_cast<std::ptrdiff_t>(index));
  return value;
}

void GameManager::fn_bg_gameplay() {
  if (musicOn != 1) return;
  playMusic("audio/bg/bg_gameplay.mp3", 0.5f);
}

void GameManager::fn_bg_mainMenu() {
  if (musicOn != 1) return;
  playMusic("audio/bg/bg_mainMenu.mp3", 1.0f);
}

}  // namespace kinderwink
