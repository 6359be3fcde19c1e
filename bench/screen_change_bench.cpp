// What building each screen costs: the strip with its sixteen large pictures, a category
// controller with its first game, and each game layer on its own. "cold" is the first time in
// the process (every picture decoded from its file), "warm" with every picture already loaded.
// The first frame's drawing is not included (playthrough_frames times whole frames).
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

#include "app/game_manager.h"
#include "game_session.h"
#include "games/big_small_game_scene.h"
#include "games/jigsaw_game_scene.h"
#include "games/match_the_pairs_game_scene.h"
#include "games/odd_one_out_game_scene.h"
#include "games/question_game_scene.h"
#include "kw/scene.h"
#include "menus/selection_screen.h"
#include "play/category_scene.h"

namespace {

using Builder = std::function<std::shared_ptr<kw::Node>()>;
constexpr int kCategory = 1;

// The game manager as the strip leaves it when the category's button is tapped.
void primeCategory(kwbench::GameSession& session) {
  auto* gm = kinderwink::GameManager::getInstance();
  gm->fn_clearminigameVector();
  gm->fn_clearcompletedgameVector();
  gm->category = kCategory;
  gm->fn_fillminigameVector();
  gm->objectVector.clear();
  gm->fn_decideQuestions();
  gm->headerStripY = session.engine().director().visibleSize().height - 40;
  session.engine().random().push(0);  // the controller's first game: the first kind, the jigsaw
}

std::unique_ptr<kwbench::GameSession> launchedSession() {
  auto session = std::make_unique<kwbench::GameSession>();
  session->launch();
  primeCategory(*session);
  return session;
}

void cold(benchmark::State& state, const Builder& build) {
  for (auto _ : state) {
    state.PauseTiming();
    auto session = launchedSession();
    state.ResumeTiming();
    auto screen = build();
    benchmark::DoNotOptimize(screen.get());
    state.PauseTiming();
    screen.reset();
    session.reset();
    state.ResumeTiming();
  }
}

void warm(benchmark::State& state, const Builder& build) {
  auto session = launchedSession();
  const auto loaded = build();  // keeps every picture of the screen in the cache
  for (auto _ : state) {
    state.PauseTiming();
    primeCategory(*session);
    state.ResumeTiming();
    auto screen = build();
    benchmark::DoNotOptimize(screen.get());
  }
}

template <class Layer>
Builder layer() {
  return [] { return std::static_pointer_cast<kw::Node>(Layer::create()); };
}

const Builder kStrip = [] { return std::static_pointer_cast<kw::Node>(kinderwink::SelectionScreen::createScene()); };
const Builder kCategoryWithFirstGame = [] {
  return std::static_pointer_cast<kw::Node>(kinderwink::CategoryScene::createScene(kCategory));
};

void registerScreen(const char* name, const Builder& build) {
  const std::string base = name;
  benchmark::RegisterBenchmark((base + "/cold").c_str(), [build](benchmark::State& s) { cold(s, build); })
      ->Unit(benchmark::kMillisecond)
      ->Iterations(10);
  benchmark::RegisterBenchmark((base + "/warm").c_str(), [build](benchmark::State& s) {
    warm(s, build);
  })->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
  registerScreen("SelectionStrip", kStrip);
  registerScreen("CategoryWithFirstGame", kCategoryWithFirstGame);
  registerScreen("BigSmallGame", layer<kinderwink::BigSmallGameScene>());
  registerScreen("OddOneOutGame", layer<kinderwink::OddOneOutGameScene>());
  registerScreen("MatchThePairsGame", layer<kinderwink::MatchThePairsGameScene>());
  registerScreen("JigsawGame", layer<kinderwink::JigsawGameScene>());
  registerScreen("QuestionGame", layer<kinderwink::QuestionGameScene>());
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
