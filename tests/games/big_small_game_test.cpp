/*
 * Plays the game in which four cards show one picture and the child must tap the card whose
 * picture is the odd size. A test scripts the random draws, stages the layer, taps cards by their
 * screen position and moves a virtual clock forward. Results are read from the layer itself and
 * from the recorded events. Calling events() hands over what was recorded since the last call, so
 * a bare call throws away earlier entries before the step under test. The last test runs the game
 * inside its category scene, to cover the change to the question that follows.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game_fixture.h"
#include "games/big_small_game_scene.h"
#include "games/question_game_scene.h"
#include "harness/category_controller.h"
#include "play/category_scene.h"

namespace {

using kinderwink::BigSmallGameScene;
using kinderwink::CategoryScene;
using nlohmann::json;

// Timed steps happen on whole frames, so one can run up to a frame late. Time checks therefore
// allow this much, and advances that must pass a mark go one frame beyond it.
constexpr double kFrame = kw::headless::HeadlessRuntime::kFrameSeconds;
constexpr const char* kWinJingle = "audio/others/sfx_win.mp3";

class BigSmallGameTest : public kwtest::GameTest {
 protected:
  // A big-or-small layer on its own scene; the random values are those of its creation: the
  // target, the object's index among those set aside, the right card.
  std::shared_ptr<BigSmallGameScene> start(int category, std::uint32_t target, std::uint32_t objectIndex,
                                           std::uint32_t right) {
    primeCategory(category);
    // Copied after priming fills the list and before creation takes the chosen object out, so
    // tests can work out which object a draw picks.
    setAside = gm().objectVector;
    // The draws have to be queued before create(), which uses them up in this order.
    script({target, objectIndex, right});
    // Taken before creation, so that the delays counted from the start of the game can be checked
    // against it.
    created = runtime->time();
    auto layer = stage(BigSmallGameScene::create());
    return layer;
  }

  // Taps card k at its outer corner, a spot no other card covers even when missing pictures
  // make the cards overlap.
  void tapCard(const BigSmallGameScene& game, int k) {
    const kw::Rect box = game.card(k)->worldBoundingBox();
    const float inset = 3;
    // Cards 1 and 2 form the left column and the odd numbers the top row. Card 1 is thus tapped 3
    // points inside its top left corner, and card 4 inside its bottom right.
    const float x = k <= 2 ? box.minX() + inset : box.maxX() - inset;
    const float y = k % 2 == 1 ? box.maxY() - inset : box.minY() + inset;
    runtime->tap({x, y});
  }

  // Runs frames until `seconds` after `from` on the virtual clock.
  void advanceTo(double from, double seconds) {
    // Does nothing when the moment has already passed. Measuring each wait from the same start
    // keeps frame rounding from adding up over several calls.
    const double left = from + seconds - runtime->time();
    if (left > 0) runtime->advance(left);
  }

  // Audio, analytics events and the game's own log lines, in order, as short words.
  static std::vector<std::string> outline(const std::vector<json>& list) {
    std::vector<std::string> out;
    for (const auto& e : list) {
      const std::string kind = e.value("kind", "");
      // The kind is tested first, so "op" is looked up only in audio entries; operator[] on a
      // const json object must not be given a key it lacks.
      if (kind == "audio" && e["op"] == "effect") out.push_back("effect " + e["path"].get<std::string>());
      if (kind == "audio" && e["op"] == "stopAllEffects") out.push_back("stop");
      if (kind == "analytics" && e["what"] == "event")
        out.push_back("event " + e["category"].get<std::string>() + "/" + e["action"].get<std::string>() + "/" +
                      e["label"].get<std::string>() + "/" + std::to_string(e["value"].get<int>()));
      // Any other log line is dropped, so extra logging does not upset the exact lists the tests
      // compare.
      if (kind == "log" && (e["line"] == "correct answer" || e["line"] == "incorrect answer"))
        out.push_back("log " + e["line"].get<std::string>());
    }
    return out;
  }

  static double timeOfEffect(const std::vector<json>& list, const std::string& path) {
    for (const auto& e : list)
      if (e.value("kind", "") == "audio" && e["op"] == "effect" && e["path"] == path) return e["t"];
    // A time no effect can have, so an effect that was not played makes the caller's time
    // comparison fail.
    return -1;
  }

  std::vector<std::int32_t> setAside;
  double created = 0;
};

struct TitleRow {
  int category;
  const char* smallest;
  const char* biggest;
};

// The double spaces are part of the text. The same string is expected as the title and as the file
// name of the spoken instruction, so both change together.
const TitleRow kTitles[] = {
    {1, "FIND  THE  SMALLEST  WILD  ANIMAL", "FIND  THE  BIGGEST  WILD  ANIMAL"},
    {2, "FIND  THE  SMALLEST  FARM  ANIMAL", "FIND  THE  BIGGEST  FARM  ANIMAL"},
    {3, "FIND  THE  SMALLEST  SEA  CREATURE", "FIND  THE  BIGGEST  SEA  CREATURE"},
    {4, "FIND  THE  SMALLEST  BIRD", "FIND  THE  BIGGEST  BIRD"},
    {5, "FIND  THE  SMALLEST  FRUIT", "FIND  THE  BIGGEST  FRUIT"},
    {6, "FIND  THE  SMALLEST  VEGETABLE", "FIND  THE  BIGGEST  VEGETABLE"},
    {7, "FIND  THE  SMALLEST  TRANSPORT", "FIND  THE  BIGGEST  TRANSPORT"},
    {8, "FIND  THE  SMALLEST  SHAPE", "FIND  THE  BIGGEST  SHAPE"},
    {9, "FIND  THE  SMALLEST  PLACE", "FIND  THE  BIGGEST  PLACE"},
    {10, "FIND  THE  SMALLEST  FIGURE", "FIND  THE  BIGGEST  FIGURE"},
    {11, "FIND  THE  SMALLEST  FIGURE", "FIND  THE  BIGGEST  FIGURE"},
    {12, "FIND  THE  SMALLEST  ITEM", "FIND  THE  BIGGEST  ITEM"},
    {13, "FIND  THE  SMALLEST  BODY  PART", "FIND  THE  BIGGEST  BODY  PART"},
    {14, "FIND  THE  SMALLEST  INSECT", "FIND  THE  BIGGEST  INSECT"},
    {15, "FIND  THE  SMALLEST  FLOWER", "FIND  THE  BIGGEST  FLOWER"},
    {16, "FIND  THE  SMALLEST  ITEM", "FIND  THE  BIGGEST  ITEM"},
};

TEST_F(BigSmallGameTest, TitleInstructionAndTheOddSizeFollowTheDraws) {
  // Target from the lowest bit, right card from the two lowest bits, object by remainder.
  struct Draw {
    std::uint32_t target, objectIndex, right;
    int wantTarget, wantRight;
  };
  // In the second row 0xFFFFFFFF has its lowest bit set, giving target 2, and 0xFFFFFFFE ends in
  // binary 10, giving card 2 + 1 = 3. In the third, 6 is even, giving target 1, and 5 ends in 01,
  // giving card 2.
  const Draw draws[] = {{0, 0, 0, 1, 1}, {0xFFFFFFFFu, 13, 0xFFFFFFFEu, 2, 3}, {6, 7, 5, 1, 2}, {1, 9, 7, 2, 4}};
  int row = 0;
  for (const TitleRow& t : kTitles) {
    // The sixteen categories go through the four draws in turn, so each draw is used with four
    // categories.
    const Draw& d = draws[row++ % 4];
    SCOPED_TRACE("category " + std::to_string(t.category) + ", target " + std::to_string(d.wantTarget));
    auto game = start(t.category, d.target, d.objectIndex, d.right);
    ASSERT_TRUE(game);
    // The index wraps round: with ten objects set aside, a draw of 13 would pick the one at index
    // 3.
    const int object = setAside[d.objectIndex % setAside.size()];
    const std::string want = d.wantTarget == 1 ? t.smallest : t.biggest;

    EXPECT_EQ(BigSmallGameScene::currentCategory, t.category);
    EXPECT_EQ(game->target(), d.wantTarget);
    EXPECT_EQ(game->title(), want);
    EXPECT_EQ(game->titleLabel()->getString(), want);
    EXPECT_EQ(game->rightCard(), d.wantRight);
    EXPECT_EQ(game->objectNumber(), object);
    EXPECT_EQ(gm().questionObject, object);
    EXPECT_EQ(std::count(gm().objectVector.begin(), gm().objectVector.end(), object), 0) << "taken out";

    const std::string file = "categories/category_" + std::to_string(t.category) + "/category_" +
                             std::to_string(t.category) + "_" + std::to_string(object) + ".png";
    // For "smallest" the right card's picture is at 0.35 among others at 0.5; for "biggest" the
    // two scales change places.
    const float odd = d.wantTarget == 1 ? 0.35f : 0.5f, others = d.wantTarget == 1 ? 0.5f : 0.35f;
    for (int k = 1; k <= 4; ++k) {
      EXPECT_EQ(game->picture(k)->pictureName(), file) << "card " << k;
      EXPECT_FLOAT_EQ(game->picture(k)->scale(), k == d.wantRight ? odd : others) << "card " << k;
    }

    auto list = events();
    EXPECT_EQ(std::count_if(list.begin(), list.end(),
                            [](const json& e) { return e.value("name", "") == "SCREEN: Big Small"; }),
              1);
    // The instruction is due half a second after creation, so this passes it while leaving too
    // little time for anything much later.
    runtime->advance(0.6);
    list = events();
    EXPECT_EQ(effects(list), (std::vector<std::string>{"audio/miniGames/" + want + ".mp3"}));
    EXPECT_NEAR(timeOfEffect(list, "audio/miniGames/" + want + ".mp3"), created + 0.5, kFrame + 1e-6);
  }
}

TEST_F(BigSmallGameTest, CardsFormTheBlockOverTheBackgroundWithTheHeaderAbove) {
  auto game = start(5, 0, 0, 0);
  const kw::Size v = visible();
  // The measuring background is the hidden sprite at z 1.
  kw::Sprite* measuring = nullptr;
  for (const auto& child : game->children())
    if (auto* s = kw::nodeAs<kw::Sprite>(child.get()); s && child->localZOrder() == 1) measuring = s;
  ASSERT_NE(measuring, nullptr);
  EXPECT_FALSE(measuring->isVisible());
  const float bgW = measuring->boundingBox().size.width, bgH = measuring->boundingBox().size.height;

  // In card order: left top, left bottom, right top, right bottom. The rows are 0.137 above and
  // 0.227 below the middle, so the block as a whole sits 0.045 of the background's height below
  // the centre.
  const kw::Vec2 places[4] = {{v.width / 2 - 0.141f * bgW, v.height / 2 + 0.137f * bgH},
                              {v.width / 2 - 0.141f * bgW, v.height / 2 - 0.227f * bgH},
                              {v.width / 2 + 0.141f * bgW, v.height / 2 + 0.137f * bgH},
                              {v.width / 2 + 0.141f * bgW, v.height / 2 - 0.227f * bgH}};
  for (int k = 1; k <= 4; ++k) {
    SCOPED_TRACE("card " + std::to_string(k));
    kw::Button* card = game->card(k);
    EXPECT_EQ(card->parent(), game.get());
    EXPECT_EQ(card->tag(), k);
    EXPECT_EQ(card->localZOrder(), 3);
    EXPECT_NEAR(card->position().x, places[k - 1].x, 1e-3);
    EXPECT_NEAR(card->position().y, places[k - 1].y, 1e-3);
    EXPECT_EQ(card->normalPicture(), "common/bn_card_1.png");
    EXPECT_TRUE(card->isCascadeOpacityEnabled());
    // World boxes are needed because a picture's own position is relative to its card, while a
    // card's is relative to the game.
    const kw::Rect cardBox = card->worldBoundingBox(), pictureBox = game->picture(k)->worldBoundingBox();
    EXPECT_EQ(game->picture(k)->parent(), card);
    EXPECT_NEAR(pictureBox.midX(), cardBox.midX(), 1e-3);
    EXPECT_NEAR(pictureBox.midY(), cardBox.midY(), 1e-3);
  }

  kw::Label* title = game->titleLabel();
  EXPECT_EQ(title->localZOrder(), 2);
  EXPECT_NEAR(title->position().x, v.width / 2, 1e-3);
  EXPECT_NEAR(title->position().y, gm().headerStripY, 1e-3);
  EXPECT_EQ(title->color(), kw::kBlack);
  // The size grows with the screen: 70 at a width of 1920, or 35 at 960.
  EXPECT_NEAR(title->fontSize(), v.width / 1920 * 70, 1e-3);
  kw::Button* repeat = game->repeatButton();
  EXPECT_EQ(repeat->parent(), game.get());
  EXPECT_EQ(repeat->localZOrder(), 3);
  EXPECT_NEAR(repeat->position().x, v.width - 0.7f * repeat->boundingBox().size.width, 1e-3);
  EXPECT_NEAR(repeat->position().y, gm().headerStripY, 1e-3);

  // Locked for three seconds from the start.
  EXPECT_EQ(repeat->opacity(), 127);
  EXPECT_FALSE(repeat->isEnabled());
  // Looks two frames before the three-second mark and then just after it, so an unlock that comes
  // early or late by more than that fails.
  advanceTo(created, 3 - 2 * kFrame);
  EXPECT_FALSE(repeat->isEnabled());
  advanceTo(created, 3 + kFrame + 1e-4);
  EXPECT_TRUE(repeat->isEnabled());
  EXPECT_EQ(repeat->opacity(), 255);
}

TEST_F(BigSmallGameTest, WrongCardIsMarkedShakesOnceAndNeverAnswersAgain) {
  auto game = start(3, 0, 0, 0);  // right card 1
  runtime->advance(1);
  // Drops the instruction that sounded at half a second, which would otherwise show up in the list
  // below.
  events();
  kw::Button* wrong = game->card(4);
  const kw::Vec2 home = wrong->position();
  // The shake reaches 5% of a card's width to either side. Card 1 can stand in for the wrong card,
  // since all four start with the same picture.
  const float d = 0.05f * game->card(1)->boundingBox().size.width;

  // Dividing 5 by the three voices leaves 2, and numbering from one makes that voice 3.
  script({5});  // the wrong voice 3
  tapCard(*game, 4);
  // The order counts: sounds are stopped before the voice starts, as a stop after it would cut the
  // voice off.
  EXPECT_EQ(outline(events()),
            (std::vector<std::string>{"stop", "effect audio/wrong/wrong_3.mp3", "log incorrect answer",
                                      "event BIG SMALL/button tap/tapped on WRONG ANSWER/0"}));
  EXPECT_EQ(wrong->normalPicture(), "common/bn_card_3.png");
  EXPECT_FALSE(wrong->isTouchEnabled());

  // Four moves of 0.05 s: right, back, left, back.
  const float expected[4] = {home.x + d, home.x, home.x - d, home.x};
  const double tapped = runtime->time();
  for (int step = 0; step < 4; ++step) {
    advanceTo(tapped, 0.05 * (step + 1) + 1e-4);
    // The check can fall up to a frame after a move has ended, when the next has already begun; d
    // / 3 allows for that.
    EXPECT_NEAR(wrong->position().x, expected[step], d / 3 + 1e-3) << "after move " << step + 1;
  }
  runtime->advance(0.1);
  // Once the shake is over the card must be back exactly, or repeated shakes could make cards
  // drift.
  EXPECT_FLOAT_EQ(wrong->position().x, home.x);
  EXPECT_FLOAT_EQ(wrong->position().y, home.y);

  tapCard(*game, 4);
  EXPECT_TRUE(outline(events()).empty()) << "a wrong card is dead";
  for (int k = 1; k <= 3; ++k) {
    EXPECT_EQ(game->card(k)->normalPicture(), "common/bn_card_1.png");
    EXPECT_EQ(game->card(k)->opacity(), 255);
    EXPECT_TRUE(game->card(k)->isTouchEnabled());
  }
}

TEST_F(BigSmallGameTest, RightCardAfterThreeWrongOnesDimsTheRestAndCelebratesHalfASecondLater) {
  auto game = start(5, 1, 0, 2);  // biggest; right card 3
  // Goes past both the instruction and the three-second lock on the repeat button, so neither gets
  // mixed up with the answers.
  runtime->advance(3.1);
  events();
  script({0, 1, 2});
  for (int k : {1, 2, 4}) tapCard(*game, k);
  // A shake lasts 4 × 0.05 = 0.2 s, so all three cards are still again before they are tapped a
  // second time.
  runtime->advance(0.3);
  EXPECT_EQ(effects(events()), (std::vector<std::string>{"audio/wrong/wrong_1.mp3", "audio/wrong/wrong_2.mp3",
                                                         "audio/wrong/wrong_3.mp3"}));
  // No voice is scripted here, because dead cards must not react at all.
  for (int k : {1, 2, 4}) tapCard(*game, k);
  EXPECT_TRUE(outline(events()).empty()) << "only the right card is left";

  const kw::Vec2 home = game->card(3)->position();
  script({4});  // the right voice 2
  tapCard(*game, 3);
  const double tapped = runtime->time();
  EXPECT_EQ(outline(events()), (std::vector<std::string>{"stop", "effect audio/right/right_2.mp3", "log correct answer",
                                                         "event BIG SMALL/button tap/tapped on RIGHT ANSWER/0"}));
  EXPECT_EQ(game->card(3)->normalPicture(), "common/bn_card_2.png");
  EXPECT_EQ(game->card(3)->opacity(), 255);
  for (int k : {1, 2, 4}) {
    EXPECT_EQ(game->card(k)->opacity(), 127) << "card " << k;
    // The card's own opacity is set to 127, and the picture takes it over through cascading;
    // displayedOpacity is the value after that.
    EXPECT_EQ(game->picture(k)->displayedOpacity(), 127) << "its picture dims with it";
    EXPECT_EQ(game->card(k)->normalPicture(), "common/bn_card_3.png") << "keeps its wrong look";
  }

  runtime->advance(0.2);
  EXPECT_EQ(game->card(3)->position(), home) << "the right card does not shake";
  // For half a second after the right answer the game is still live: the cards take touches and
  // the repeat button shows.
  EXPECT_TRUE(game->card(3)->isTouchEnabled());
  EXPECT_TRUE(game->repeatButton()->isVisible());

  // Counted from the right tap, the jingle and the lock come at 0.5 s, the bursts at 0.75 s and
  // the end at 2.65 s, which is 0.75 + 1.9.
  advanceTo(tapped, 0.5 + kFrame + 1e-4);
  auto list = events();
  EXPECT_EQ(effects(list), (std::vector<std::string>{kWinJingle}));
  EXPECT_NEAR(timeOfEffect(list, kWinJingle), tapped + 0.5, kFrame + 1e-6);
  for (int k = 1; k <= 4; ++k) EXPECT_FALSE(game->card(k)->isTouchEnabled()) << "card " << k;
  EXPECT_FALSE(game->repeatButton()->isTouchEnabled());
  EXPECT_FALSE(game->repeatButton()->isVisible());
  // The bursts are still hidden now, as they start a quarter of a second after the jingle.
  for (int i = 1; i <= 5; ++i) EXPECT_FALSE(game->blast(i)->isVisible());

  tapCard(*game, 3);
  EXPECT_TRUE(outline(events()).empty()) << "no tap counts once the celebration has started";

  advanceTo(tapped, 0.75 + kFrame + 1e-4);
  for (int i = 1; i <= 5; ++i) EXPECT_TRUE(game->blast(i)->isVisible());

  // 1.9 s after the burst the layer stops; alone on its scene it finds no controller and stays.
  advanceTo(tapped, 2.65 + kFrame + 1e-4);
  list = events();
  // Being an ASSERT, this also guarantees that the list is not empty before front() is read.
  ASSERT_EQ(outline(list), (std::vector<std::string>{"stop"}));
  EXPECT_NEAR(list.front()["t"].get<double>(), tapped + 2.65, kFrame + 1e-6);
  EXPECT_EQ(game->parent()->typeName(), "Scene");
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(game->blast(i)->numberOfRunningActions(), 0u);
}

TEST_F(BigSmallGameTest, CardsStillAnswerInTheHalfSecondBeforeTheCelebration) {
  auto game = start(8, 0, 0, 1);  // right card 2
  runtime->advance(1);
  script({0});
  tapCard(*game, 2);
  const double tapped = runtime->time();
  runtime->advance(0.25);
  // Discards the right answer's sounds and events, leaving only what the late wrong tap causes.
  events();
  script({1});
  tapCard(*game, 1);
  EXPECT_EQ(outline(events()),
            (std::vector<std::string>{"stop", "effect audio/wrong/wrong_2.mp3", "log incorrect answer",
                                      "event BIG SMALL/button tap/tapped on WRONG ANSWER/0"}));
  EXPECT_EQ(game->card(1)->normalPicture(), "common/bn_card_3.png");
  // Still timed from the right tap: the wrong answer in between neither delays the jingle nor
  // makes it play twice.
  advanceTo(tapped, 0.5 + kFrame + 1e-4);
  EXPECT_EQ(effects(events()), (std::vector<std::string>{kWinJingle}));
}

TEST_F(BigSmallGameTest, WithoutSoundNothingSoundsButEverythingElseHappens) {
  // Has to be set before the game is created, because whether the repeat button is added is
  // already settled when start returns.
  gm().soundOn = 0;
  auto game = start(13, 0, 0, 3);  // right card 4
  // The button object still exists and can be asked for; it just has no parent.
  EXPECT_EQ(game->repeatButton()->parent(), nullptr) << "no repeat button without sound";
  runtime->advance(1);
  tapCard(*game, 1);
  tapCard(*game, 4);
  const double tapped = runtime->time();
  EXPECT_EQ(game->card(1)->normalPicture(), "common/bn_card_3.png");
  EXPECT_EQ(game->card(4)->normalPicture(), "common/bn_card_2.png");
  EXPECT_EQ(game->card(2)->opacity(), 127);
  advanceTo(tapped, 0.75 + kFrame + 1e-4);
  EXPECT_TRUE(game->blast(5)->isVisible()) << "the same timing, silent";
  runtime->advance(2);
  const auto list = events();
  EXPECT_TRUE(effects(list).empty());
  // The two answers no longer stop any sounds, so the single "stop" is the one at the end of the
  // game.
  EXPECT_EQ(outline(list), (std::vector<std::string>{
                               "log incorrect answer", "event BIG SMALL/button tap/tapped on WRONG ANSWER/0",
                               "log correct answer", "event BIG SMALL/button tap/tapped on RIGHT ANSWER/0", "stop"}));
}

TEST_F(BigSmallGameTest, FinishedGameVanishesAtOnceAndTheQuestionFadesIn) {
  primeCategory(5);
  // The controller draws kind index 2 (kind 2); the game: smallest, object index 0, right card 1.
  script({2, 0, 0, 0});
  auto scene = CategoryScene::createScene(5);
  engine().director().replaceScene(scene);
  runtime->frame();
  auto* controller = kwharness::categoryController(engine());
  ASSERT_NE(controller, nullptr);
  // The controller's pointer is weak, so lock() gives the test a share in the game and keeps it
  // readable after the controller removes it.
  auto game = controller->bigSmallLayer.lock();
  ASSERT_TRUE(game);
  runtime->advance(1);
  // Read now, while the game is still in place, to compare with what the question asks about at
  // the end.
  const int object = game->objectNumber();

  tapCard(*game, 1);
  const double tapped = runtime->time();
  // Two frames before the end the game is still attached and fully opaque, which rules out a fade
  // that starts early.
  advanceTo(tapped, 2.65 - 2 * kFrame);
  EXPECT_EQ(game->parent(), controller);
  EXPECT_EQ(game->displayedOpacity(), 255);
  advanceTo(tapped, 2.65 + kFrame + 1e-4);
  EXPECT_EQ(game->parent(), nullptr) << "removed at once, without a fade";
  // The test's own share has to go first; expired() then shows that nothing else keeps the
  // finished game alive.
  game.reset();
  EXPECT_TRUE(controller->bigSmallLayer.expired());

  auto question = controller->questionLayer.lock();
  ASSERT_TRUE(question);
  EXPECT_EQ(question->parent(), controller);
  EXPECT_EQ(question->localZOrder(), 4);
  // The check comes about a frame after the swap, so the opacity may have risen a little from zero
  // but not far.
  EXPECT_LT(question->opacity(), 30) << "just begun to fade in";
  runtime->advance(0.5);
  EXPECT_EQ(question->opacity(), 255);
  EXPECT_EQ(gm().questionObject, object) << "the question asks about the object on the cards";
}

}  // namespace
