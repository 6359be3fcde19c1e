/*
 * Plays the odd-one-out game in the headless runtime with scripted random values, and checks the
 * cards, sounds, analytics, timing and fades that come out. A test primes a category, which also
 * copies the objects set aside for it, then queues the draws and puts the layer on stage, because
 * the layer takes its draws while it is created. Taps and clock steps follow, and the outcome is
 * read from the runtime's event list; a bare events() call drops what has piled up so far. The
 * last two tests start from the category controller instead, to follow the hand-off to the
 * question game.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "game_fixture.h"
#include "games/odd_one_out_game_scene.h"
#include "games/question_game_scene.h"
#include "harness/category_controller.h"
#include "play/category_scene.h"

namespace {

using kinderwink::CategoryScene;
using kinderwink::OddOneOutGameScene;
using nlohmann::json;

constexpr double kFrame = kw::headless::HeadlessRuntime::kFrameSeconds;
constexpr const char* kWinJingle = "audio/others/sfx_win.mp3";

// Objects are numbered from 1, so category 16 and object 4 give
// categories/category_16/category_16_4.png.
std::string objectFile(int category, int object) {
  const std::string c = std::to_string(category);
  return "categories/category_" + c + "/category_" + c + "_" + std::to_string(object) + ".png";
}

class OddOneOutGameTest : public kwtest::GameTest {
 protected:
  // Primes the category; the object set aside at index 0 is the one the game takes when it
  // draws 0.
  void prime(int category) {
    primeCategory(category);
    // Copied before the layer exists, so a test can work out the odd object from the draw it
    // scripts: the draw modulo the list's size is the index into this copy.
    setAside = gm().objectVector;
  }

  // An odd-one-out layer on its own scene; the random values are those of its creation: the
  // odd object's index, the common object's draws, the right card.
  std::shared_ptr<OddOneOutGameScene> start(std::initializer_list<std::uint32_t> draws) {
    // The draws must be queued before create(), which uses them up. The clock is read before it
    // too, so that created marks the moment from which the lock of the repeat button is counted.
    script(draws);
    created = runtime->time();
    return stage(OddOneOutGameScene::create());
  }

  // Taps card k at its outer corner, a spot no other card covers even when missing pictures
  // make the cards overlap.
  void tapCard(const OddOneOutGameScene& game, int k) {
    // Cards 1 and 2 stand on the left, 3 and 4 on the right; odd numbers take the edge of greatest
    // y, even ones that of least y. Card 3 is thus tapped 3 points inside its maxX, maxY corner.
    const kw::Rect box = game.card(k)->worldBoundingBox();
    const float inset = 3;
    const float x = k <= 2 ? box.minX() + inset : box.maxX() - inset;
    const float y = k % 2 == 1 ? box.maxY() - inset : box.minY() + inset;
    runtime->tap({x, y});
  }

  // Steps to a fixed moment counted from the given start, not by a length of time, so that small
  // errors of earlier steps do not pile up. When the moment has already passed, the clock stays
  // where it is.
  void advanceTo(double from, double seconds) {
    const double left = from + seconds - runtime->time();
    if (left > 0) runtime->advance(left);
  }

  // Audio, analytics events and the game's own log lines, in order, as short words.
  static std::vector<std::string> outline(const std::vector<json>& list) {
    std::vector<std::string> out;
    // The kind is tested before other keys are read: operator[] on a constant json object requires
    // the key to be there, and the short circuit keeps events of other kinds away from it. Events
    // that match nothing are left out, so comparing the whole outline fails on an extra sound or
    // report but not on an unrelated event.
    for (const auto& e : list) {
      const std::string kind = e.value("kind", "");
      if (kind == "audio" && e["op"] == "effect") out.push_back("effect " + e["path"].get<std::string>());
      if (kind == "audio" && e["op"] == "stopAllEffects") out.push_back("stop");
      if (kind == "analytics" && e["what"] == "event")
        out.push_back("event " + e["category"].get<std::string>() + "/" + e["action"].get<std::string>() + "/" +
                      e["label"].get<std::string>() + "/" + std::to_string(e["value"].get<int>()));
      if (kind == "log" && (e["line"] == "correct answer" || e["line"] == "incorrect answer"))
        out.push_back("log " + e["line"].get<std::string>());
    }
    return out;
  }

  std::vector<std::int32_t> setAside;
  double created = 0;
};

// Entry category - 1 is the title on screen and, with .mp3 added, also the name of the spoken
// file, so the double spaces count in both. Categories 12 and 16 share one title.
const char* const kTitles[16] = {
    "WHICH  WILD  ANIMAL  IS  DIFFERENT?",  "WHICH  FARM  ANIMAL  IS  DIFFERENT?",
    "WHICH  SEA  CREATURE  IS  DIFFERENT?", "WHICH  BIRD  IS  DIFFERENT?",
    "WHICH  FRUIT  IS  DIFFERENT?",         "WHICH  VEGETABLE  IS  DIFFERENT?",
    "WHICH  TRANSPORT  IS  DIFFERENT?",     "WHICH  SHAPE  IS  DIFFERENT?",
    "WHICH  PLACE  IS  DIFFERENT?",         "WHICH  SPORT  IS  DIFFERENT?",
    "WHICH  OCCUPATION  IS  DIFFERENT?",    "WHICH  ITEM  IS  DIFFERENT?",
    "WHICH  BODY  PART  IS  DIFFERENT?",    "WHICH  INSECT  IS  DIFFERENT?",
    "WHICH  FLOWER  IS  DIFFERENT?",        "WHICH  ITEM  IS  DIFFERENT?",
};

TEST_F(OddOneOutGameTest, ThreeCardsShowTheCommonObjectAndTheRightCardTheOddOne) {
  for (int category = 1; category <= 16; ++category) {
    SCOPED_TRACE("category " + std::to_string(category));
    prime(category);
    // 2^32 - 1 leaves 15 modulo 20 and 3 modulo 12; the odd object is one set aside that differs
    // from it (the redraw has its own test).
    const int drawn = category == 16 ? 4 : 16;
    // Starting at the category number tries different places of the set-aside list. Stepping past
    // an object equal to drawn keeps the game from drawing again, which would use up the value
    // meant for the right card.
    std::uint32_t index = static_cast<std::uint32_t>(category);
    while (setAside[index % setAside.size()] == drawn) ++index;
    const int odd = setAside[index % setAside.size()];
    // The two lowest bits pick the card, and 5 leaves 1 modulo 4, so the card follows the
    // category: category 1 gives 5, bits 1, card 2; category 4 gives 20, bits 0, card 1.
    const std::uint32_t right = static_cast<std::uint32_t>(category) * 5;  // covers all four cards
    auto game = start({index, 0xFFFFFFFFu, right});
    ASSERT_TRUE(game);
    const int wantRight = static_cast<int>(right & 3u) + 1;

    EXPECT_EQ(OddOneOutGameScene::currentCategory, category);
    EXPECT_EQ(game->title(), kTitles[category - 1]);
    EXPECT_EQ(game->titleLabel()->getString(), kTitles[category - 1]);
    EXPECT_EQ(game->oddObject(), odd);
    EXPECT_EQ(gm().questionObject, odd) << "the question that follows asks about the odd object";
    EXPECT_EQ(game->rightCard(), wantRight);
    const float scale = category == 9 ? 0.55f : 0.5f;
    for (int k = 1; k <= 4; ++k) {
      EXPECT_EQ(game->picture(k)->pictureName(), objectFile(category, k == wantRight ? odd : drawn)) << "card " << k;
      EXPECT_FLOAT_EQ(game->picture(k)->scale(), scale) << "card " << k;
      EXPECT_EQ(game->picture(k)->parent(), game->card(k));
    }
    auto list = events();
    EXPECT_EQ(std::count_if(list.begin(), list.end(),
                            [](const json& e) { return e.value("name", "") == "SCREEN: Odd One Out"; }),
              1);
    runtime->advance(0.6);
    EXPECT_EQ(effects(events()),
              (std::vector<std::string>{"audio/miniGames/" + std::string(kTitles[category - 1]) + ".mp3"}));
    // The lock is checked from both sides: two frames before it ends and one frame after, with
    // 1e-4 seconds added so that rounding cannot leave the clock just short of that frame.
    advanceTo(created, 3 - 2 * kFrame);
    EXPECT_FALSE(game->repeatButton()->isEnabled()) << "the repeat button is locked for three seconds";
    advanceTo(created, 3 + kFrame + 1e-4);
    EXPECT_TRUE(game->repeatButton()->isEnabled());
  }
}

TEST_F(OddOneOutGameTest, CommonObjectIsDrawnAgainUntilItDiffersFromTheOddOne) {
  struct Row {
    int category;
    std::uint32_t draw;  // the value that is not the odd object
    int common;
  };
  // COLORS draws from 1 to 12 (two more than it hands out), every other category from 1 to 20.
  const Row rows[] = {{16, 11, 12}, {16, 12, 1}, {16, 23, 12}, {5, 19, 20}, {5, 20, 1}, {9, 39, 20}};
  // An object is the draw modulo the range, plus 1: in category 16, 11 gives 12, 12 wraps to 1 and
  // 23 gives 12 again; elsewhere 19 gives 20, 20 wraps to 1 and 39 gives 20.
  for (const Row& r : rows) {
    SCOPED_TRACE("category " + std::to_string(r.category) + ", draw " + std::to_string(r.draw));
    prime(r.category);
    // The odd object must differ from the row's common one, or r.draw would be refused as well and
    // the game would go on to the next value.
    const std::uint32_t index = setAside[0] == r.common ? 1 : 0;
    const int odd = setAside[index];
    // Odd object 7 in a category of 20 gives 6 here, and the second value is then 26. Both lead to
    // object 7 although the numbers differ, so the game has to compare objects and not raw draws.
    const std::uint32_t sameAsOdd = static_cast<std::uint32_t>(odd - 1);
    // Twice the odd object, then a different one; the right card 1.
    auto game = start({index, sameAsOdd, sameAsOdd + (r.category == 16 ? 12u : 20u), r.draw, 0});
    EXPECT_EQ(game->rightCard(), 1);
    EXPECT_EQ(game->picture(1)->pictureName(), objectFile(r.category, odd));
    for (int k = 2; k <= 4; ++k) EXPECT_EQ(game->picture(k)->pictureName(), objectFile(r.category, r.common));
  }
}

TEST_F(OddOneOutGameTest, RightTapReportsFirstThenSpeaksDimsTheOthersAndCelebrates) {
  prime(14);
  auto game = start({0, 0, 2});  // right card 3
  EXPECT_TRUE(game->card(1)->isCascadeOpacityEnabled());
  EXPECT_EQ(game->card(1)->opacity(), 255);
  runtime->advance(1);
  events();

  script({2});
  tapCard(*game, 2);
  // The order matters: log line, analytics, stop, and the new voice last, since a stop after it
  // would silence it at once.
  EXPECT_EQ(outline(events()),
            (std::vector<std::string>{"log incorrect answer", "event ODD ONE OUT/button tap/tapped on WRONG ANSWER/0",
                                      "stop", "effect audio/wrong/wrong_3.mp3"}));
  EXPECT_EQ(game->card(2)->normalPicture(), "common/bn_card_3.png");
  EXPECT_FALSE(game->card(2)->isTouchEnabled());
  runtime->advance(0.3);

  script({0});
  tapCard(*game, 3);
  const double tapped = runtime->time();
  EXPECT_EQ(outline(events()),
            (std::vector<std::string>{"log correct answer", "event ODD ONE OUT/button tap/tapped on RIGHT ANSWER/0",
                                      "stop", "effect audio/right/right_1.mp3"}));
  EXPECT_EQ(game->card(3)->normalPicture(), "common/bn_card_2.png");
  // 127 is half of 255, rounded down. The picture shows 127 too because the card passes its
  // opacity on. Card 2, tapped wrongly before, is dimmed like the rest.
  for (int k : {1, 2, 4}) {
    EXPECT_EQ(game->card(k)->opacity(), 127) << "card " << k;
    EXPECT_EQ(game->picture(k)->displayedOpacity(), 127) << "card " << k;
  }

  advanceTo(tapped, 0.5 + kFrame + 1e-4);
  EXPECT_EQ(effects(events()), (std::vector<std::string>{kWinJingle}));
  for (int k = 1; k <= 4; ++k) EXPECT_FALSE(game->card(k)->isTouchEnabled());
  EXPECT_FALSE(game->repeatButton()->isVisible());
  EXPECT_FALSE(game->repeatButton()->isTouchEnabled());
  advanceTo(tapped, 0.75 + kFrame + 1e-4);
  for (int i = 1; i <= 5; ++i) EXPECT_TRUE(game->blast(i)->isVisible());
}

// PLACES cards have opacity 0 and keep cascading off: with it on, each picture would be multiplied
// by that 0 and vanish. What the player sees is therefore checked on the pictures, not on the
// cards.
TEST_F(OddOneOutGameTest, PlacesCardsAreInvisibleShakeTheirPicturesAndDimNothing) {
  prime(9);
  auto game = start({0, 0, 3});  // right card 4
  for (int k = 1; k <= 4; ++k) {
    SCOPED_TRACE("card " + std::to_string(k));
    EXPECT_EQ(game->card(k)->opacity(), 0);
    EXPECT_FALSE(game->card(k)->isCascadeOpacityEnabled());
    EXPECT_EQ(game->picture(k)->displayedOpacity(), 255) << "only the picture shows";
    EXPECT_FLOAT_EQ(game->picture(k)->scale(), 0.55f);
  }
  runtime->advance(1);
  events();

  // The expected swing is 5 % of the card's width, towards larger x first. It is looked for at
  // 0.05 seconds with a third of the swing as tolerance, because the frame may fall beside the
  // peak.
  const float d = 0.05f * game->card(1)->boundingBox().size.width;
  const float home = game->picture(1)->worldBoundingBox().midX();
  tapCard(*game, 1);
  const double wrongAt = runtime->time();
  EXPECT_FALSE(game->card(1)->isTouchEnabled());
  advanceTo(wrongAt, 0.05 + 1e-4);
  EXPECT_NEAR(game->picture(1)->worldBoundingBox().midX(), home + d, d / 3 + 1e-3) << "the picture shakes";
  advanceTo(wrongAt, 0.3);
  EXPECT_FLOAT_EQ(game->picture(1)->worldBoundingBox().midX(), home);
  tapCard(*game, 1);
  events();

  tapCard(*game, 4);
  const double tapped = runtime->time();
  // Log line, analytics event, stop and voice. Counting them is enough, so the random voice needs
  // no script.
  EXPECT_EQ(outline(events()).size(), 4u);
  for (int k = 1; k <= 3; ++k) {
    EXPECT_EQ(game->card(k)->opacity(), 0) << "nothing is dimmed";
    EXPECT_EQ(game->picture(k)->displayedOpacity(), 255);
  }

  // At the removal the cards pass their opacity on, as in every category.
  advanceTo(tapped, 2.65 - 2 * kFrame);
  EXPECT_FALSE(game->card(1)->isCascadeOpacityEnabled());
  advanceTo(tapped, 2.65 + kFrame + 1e-4);
  for (int k = 1; k <= 4; ++k) EXPECT_TRUE(game->card(k)->isCascadeOpacityEnabled()) << "card " << k;
}

TEST_F(OddOneOutGameTest, WithoutSoundTheGamePlaysSilently) {
  gm().soundOn = 0;
  prime(7);
  auto game = start({0, 0, 0});  // right card 1
  // The button object is still made, but it has not joined the layer, so a test may ask for it
  // without a null check.
  EXPECT_EQ(game->repeatButton()->parent(), nullptr);
  runtime->advance(1);
  tapCard(*game, 2);
  tapCard(*game, 1);
  runtime->advance(3);
  const auto list = events();
  EXPECT_TRUE(effects(list).empty());
  // Both taps still report to the log and to analytics. The wrong one sends no stop, and a single
  // stop follows the right answer.
  EXPECT_EQ(outline(list), (std::vector<std::string>{
                               "log incorrect answer", "event ODD ONE OUT/button tap/tapped on WRONG ANSWER/0",
                               "log correct answer", "event ODD ONE OUT/button tap/tapped on RIGHT ANSWER/0", "stop"}));
  EXPECT_EQ(game->card(2)->normalPicture(), "common/bn_card_3.png");
  EXPECT_EQ(game->card(3)->opacity(), 127);
  EXPECT_TRUE(game->blast(1)->isVisible());
}

TEST_F(OddOneOutGameTest, PlacesKindTwoIsOddOneOutAndLeavesThroughTheFadingHandOff) {
  prime(9);
  // The controller draws kind index 2 (kind 2); the game: object index 0, a common object one
  // above it (never the same), card 2.
  script({2, 0, static_cast<std::uint32_t>(setAside[0]), 1});
  // The four draws are queued before the scene is built, since the controller and the game take
  // them in turn from one queue. If the first set-aside object is 7, the common draw 7 gives
  // object 8; 20 would wrap to 1.
  auto scene = CategoryScene::createScene(9);
  engine().director().replaceScene(scene);
  runtime->frame();
  auto* controller = kwharness::categoryController(engine());
  ASSERT_NE(controller, nullptr);
  EXPECT_TRUE(controller->bigSmallLayer.expired());
  // The shared pointer from lock() keeps the layer alive after the controller has taken it out, so
  // its parent can still be asked for at the end.
  auto game = controller->oddOneOutLayer.lock();
  ASSERT_TRUE(game);
  EXPECT_EQ(game->card(1)->opacity(), 0) << "PLACES cards are invisible";
  const int odd = game->oddObject();
  EXPECT_EQ(odd, setAside[0]);
  runtime->advance(1);

  tapCard(*game, 2);
  const double tapped = runtime->time();
  advanceTo(tapped, 2.65 + kFrame + 1e-4);
  EXPECT_EQ(game->parent(), controller) << "stays for the fade-out";
  runtime->advance(0.2);
  EXPECT_LT(game->opacity(), 255);
  EXPECT_GT(game->opacity(), 0);
  advanceTo(tapped, 2.65 + 0.5 + kFrame + 1e-4);
  EXPECT_EQ(game->parent(), nullptr) << "removed half a second after the hand-off";
  auto question = controller->questionLayer.lock();
  ASSERT_TRUE(question);
  EXPECT_EQ(gm().questionObject, odd);
}

// The hand-off fade, frame by frame: the PLACES pictures go out with the layer, where their
// invisible cards would take them out at once.
TEST_F(OddOneOutGameTest, PlacesPicturesFadeOutWithTheLayerAtTheHandOff) {
  prime(9);
  script({2, 0, static_cast<std::uint32_t>(setAside[0]), 2});  // kind 2; the right card 3
  engine().director().replaceScene(CategoryScene::createScene(9));
  runtime->frame();
  auto* controller = kwharness::categoryController(engine());
  ASSERT_NE(controller, nullptr);
  auto game = controller->oddOneOutLayer.lock();
  ASSERT_TRUE(game);
  runtime->advance(1);
  tapCard(*game, 3);
  const double tapped = runtime->time();
  // One frame before the hand-off the pictures must still be full. Their boxes are kept to show
  // that from then on the opacity changes and the place does not.
  advanceTo(tapped, 2.65 - kFrame);
  std::array<kw::Rect, 4> before;
  for (int k = 1; k <= 4; ++k) {
    ASSERT_EQ(game->picture(k)->displayedOpacity(), 255);
    before[static_cast<std::size_t>(k - 1)] = game->picture(k)->worldBoundingBox();
  }

  // A fade over 0.4 seconds loses 255 / 24, about 10.6, in a frame of 1/60 second; cut to 10, plus
  // 2 for rounding, that allows 12 a frame.
  const int perFrame = static_cast<int>(255 * kFrame / 0.4) + 2;
  std::array<int, 4> last{255, 255, 255, 255};
  bool halfway = false;
  // Ends at 0.45 seconds, when the fade is over but the layer is not yet removed at 0.5; the
  // parent check ends the loop if the layer goes sooner.
  while (runtime->time() < tapped + 2.65 + 0.45 && game->parent()) {
    runtime->frame();
    for (int k = 1; k <= 4; ++k) {
      SCOPED_TRACE("card " + std::to_string(k) + " at " + std::to_string(runtime->time() - tapped));
      const int shown = game->picture(k)->displayedOpacity();
      EXPECT_LE(shown, last[static_cast<std::size_t>(k - 1)]);
      EXPECT_LE(last[static_cast<std::size_t>(k - 1)] - shown, perFrame) << "no sudden drop";
      EXPECT_NEAR(shown, game->displayedOpacity(), 2) << "with the layer";
      last[static_cast<std::size_t>(k - 1)] = shown;
      // Set once a picture is seen between 101 and 154, so a fade that skips the middle fails the
      // test.
      halfway = halfway || (shown > 100 && shown < 155);
      const kw::Rect now = game->picture(k)->worldBoundingBox();
      EXPECT_FLOAT_EQ(now.midX(), before[static_cast<std::size_t>(k - 1)].midX()) << "stays where it stood";
      EXPECT_FLOAT_EQ(now.midY(), before[static_cast<std::size_t>(k - 1)].midY());
      EXPECT_FLOAT_EQ(now.size.width, before[static_cast<std::size_t>(k - 1)].size.width);
    }
  }
  EXPECT_TRUE(halfway);
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(last[static_cast<std::size_t>(k - 1)], 0) << "out by the end of the fade";
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(game->card(k)->opacity(), 0) << "the cards never show";
}

}  // namespace
