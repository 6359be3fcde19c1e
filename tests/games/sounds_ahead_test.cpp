// The sounds each game names ahead (a browser decodes them in the time its frames leave) are
// files of the pack, and the first of them is the first the game plays: a wrong name is passed
// over quietly, and that sound would be decoded in the frame it is first played again.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game_fixture.h"
#include "games/big_small_game_scene.h"
#include "games/jigsaw_game_scene.h"
#include "games/match_the_pairs_game_scene.h"
#include "games/odd_one_out_game_scene.h"
#include "games/question_game_scene.h"

namespace {

using namespace kinderwink;
using Make = std::function<std::shared_ptr<GameLayer>()>;

struct Case {
  int category;
  const char* game;
  Make make;
};

class SoundsAheadTest : public kwtest::GameTest {};

TEST_F(SoundsAheadTest, EachGameNamesFilesOfThePackTheFirstItPlaysFirst) {
  const std::vector<Case> cases = {
      {5, "jigsaw", [] { return JigsawGameScene::create(); }},
      {5, "big or small", [] { return BigSmallGameScene::create(); }},
      {9, "odd one out", [] { return OddOneOutGameScene::create(); }},
      {16, "odd one out", [] { return OddOneOutGameScene::create(); }},
      {3, "matching pairs", [] { return MatchThePairsGameScene::create(); }},
      {1, "question", [] { return QuestionGameScene::create(); }},
      {16, "question (colours)", [] { return QuestionGameScene::create(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.game) + " in category " + std::to_string(c.category));
    primeCategory(c.category);
    gm().fn_miniGameObject();  // the question asks about the object the game before it showed
    auto layer = stage(c.make());
    ASSERT_TRUE(layer);
    const std::vector<std::string> ahead = layer->soundsAhead();
    ASSERT_FALSE(ahead.empty());
    for (const std::string& sound : ahead)
      EXPECT_FALSE(engine().files().fullPathForFilename(sound).empty()) << sound << " is not in the pack";
    events();
    runtime->advance(0.6);
    const std::vector<std::string> played = effects(events());
    ASSERT_FALSE(played.empty());
    EXPECT_EQ(played.front(), ahead.front());
  }
}

}  // namespace
