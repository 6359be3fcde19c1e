#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game_fixture.h"
#include "games/big_small_game_scene.h"
#include "games/card_game.h"
#include "games/odd_one_out_game_scene.h"

namespace {

using kinderwink::CardGame;
using nlohmann::json;

constexpr double kFrame = kw::headless::HeadlessRuntime::kFrameSeconds;
constexpr const char* kWinJingle = "audio/others/sfx_win.mp3";

class CardGameTest : public kwtest::GameTest {
 protected:
  std::shared_ptr<CardGame> startBigSmall() {
    primeCategory(4);
    script({0, 0, 1});  // smallest, the first object set aside, card 2
    return stage(kinderwink::BigSmallGameScene::create());
  }
  std::shared_ptr<CardGame> startOddOneOut() {
    primeCategory(10);
    // The first object set aside is the odd one; the common one is drawn one above it.
    const auto odd = static_cast<std::uint32_t>(gm().objectVector.at(0));
    script({0, odd, 1});
    return stage(kinderwink::OddOneOutGameScene::create());
  }
  // Either game on its own scene, with card 2 as the right card.
  std::shared_ptr<CardGame> start(const std::string& name) {
    return name == "big or small" ? startBigSmall() : startOddOneOut();
  }

  // Taps card k at its outer corner, a spot no other card covers.
  void tapCard(const CardGame& game, int k) {
    const kw::Rect box = game.card(k)->worldBoundingBox();
    const float inset = 3;
    const float x = k <= 2 ? box.minX() + inset : box.maxX() - inset;
    const float y = k % 2 == 1 ? box.maxY() - inset : box.minY() + inset;
    runtime->tap({x, y});
  }

  static int count(const std::vector<std::string>& list, const std::string& prefix) {
    int n = 0;
    for (const auto& s : list) n += s.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }
};

TEST_F(CardGameTest, TheRightCardAnswersOnceHoweverOftenItIsTappedWhileWrongCardsStillAnswer) {
  for (const char* name : {"big or small", "odd one out"}) {
    SCOPED_TRACE(name);
    auto game = start(name);
    ASSERT_TRUE(game);
    ASSERT_EQ(game->rightCard(), 2);
    runtime->advance(1);
    events();

    // A double tap, one more tap in the same frame, then a wrong card and the right one again,
    // all before the celebration.
    tapCard(*game, 2);
    const double tapped = runtime->time();
    runtime->advance(0.1);
    tapCard(*game, 2);
    tapCard(*game, 2);
    runtime->advance(0.1);
    tapCard(*game, 4);
    runtime->advance(0.1);
    tapCard(*game, 2);
    runtime->advance(1.0);

    std::vector<std::string> labels, lines;
    std::vector<json> list = events();
    for (const auto& e : list) {
      if (e["kind"] == "analytics" && e["what"] == "event") labels.push_back(e["label"]);
      if (e["kind"] == "log") lines.push_back(e["line"]);
    }
    const auto played = effects(list);
    EXPECT_EQ(labels, (std::vector<std::string>{"tapped on RIGHT ANSWER", "tapped on WRONG ANSWER"}));
    EXPECT_EQ(count(lines, "correct answer"), 1);
    EXPECT_EQ(count(lines, "incorrect answer"), 1) << "a wrong card keeps its rule";
    EXPECT_EQ(count(played, "audio/right/right_"), 1);
    EXPECT_EQ(count(played, "audio/wrong/wrong_"), 1);
    ASSERT_EQ(count(played, kWinJingle), 1);
    for (const auto& e : list)
      if (e["kind"] == "audio" && e.value("path", "") == kWinJingle) {
        EXPECT_NEAR(e["t"].get<double>(), tapped + 0.5, kFrame + 1e-6) << "timed from the first tap";
      }
    EXPECT_EQ(game->card(2)->normalPicture(), "common/bn_card_2.png");
  }
}

}  // namespace
