/*
 * Plays the card-pairs layer on a headless runtime and checks its layout, turning, matching,
 * sounds, analytics and handover. A test first primes a category, then queues the random numbers
 * the layer will draw, and only then makes the layer, alone or under a category controller. From
 * there it taps cards, moves the clock and reads the recorded events. Reading events also empties
 * the record, so each check sees only what happened since the last read. Times are measured from a
 * noted moment: the layer's creation, the second tap, the compare or the completion.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game_fixture.h"
#include "games/match_the_pairs_game_scene.h"
#include "games/question_game_scene.h"
#include "harness/category_controller.h"
#include "kw/event_listeners.h"
#include "kw/sdl/offscreen_frame.h"
#include "play/category_scene.h"

namespace {

using kinderwink::CategoryScene;
using kinderwink::MatchThePairsGameScene;
using nlohmann::json;

constexpr double kFrame = kw::headless::HeadlessRuntime::kFrameSeconds;
// Timed changes are checked this much before and after the expected moment. A turn due to end at
// 0.5 s is looked at two frames early and two frames late, so rounding to whole frames does not
// fail a test.
constexpr double kSlack = 2 * kFrame;
// The double spaces matter: the same string is compared with the label and also forms the name of
// the title's audio file.
constexpr const char* kTitle = "FIND  THE  MATCHING  PAIRS";
constexpr const char* kWinJingle = "audio/others/sfx_win.mp3";
constexpr const char* kFaceOpen = "common/bn_card_1new.png";
constexpr const char* kFaceFound = "common/bn_card_2new.png";
constexpr const char* kFaceWrong = "common/bn_card_3new.png";

// Numbers are written without padding: category 9, object 14 gives
// "categories/category_9/category_9_14.png".
std::string picturePath(int category, int object) {
  return "categories/category_" + std::to_string(category) + "/category_" + std::to_string(category) + "_" +
         std::to_string(object) + ".png";
}

// The random values a layer draws while it is made, after the game manager's own draws:
// O1's index among the objects set aside, the raw draws for O2 and O3 (redraws included) and
// the six deal indexes. A plain deal (all zeros) leaves the pairs on cards 1+2, 3+4 and 5+6.
struct Draws {
  // Taken modulo the number of objects set aside, so 0 makes the first of them O1.
  std::uint32_t objectIndex = 0;
  std::vector<std::uint32_t> objects;  // empty: O2 and O3 are the two lowest numbers free of O1
  std::vector<std::uint32_t> deal = {0, 0, 0, 0, 0, 0};
};

// Adds scripted creation, taps by card number and readers for the recorded events to the common
// game fixture. The helpers share setAside and created, which are renewed each time a layer is
// started.
class MatchThePairsTest : public kwtest::GameTest {
 protected:
  // Primes a fresh playthrough of the category: a full list of kinds, eight objects set aside.
  void prime(int category) {
    // Both lists belong to the game manager and outlive a layer, so they are emptied before every
    // start; otherwise one table row would carry its progress into the next.
    gm().fn_clearminigameVector();
    gm().fn_clearcompletedgameVector();
    primeCategory(category);
  }

  // Lists the draws in the order the layer makes them: O1's index, the raws for O2 and O3, then
  // the deal. Call it after priming, because it reads the objects set aside, and before the layer
  // is made, because it keeps a copy of them for later checks.
  std::vector<std::uint32_t> creationValues(const Draws& d) {
    setAside = gm().objectVector;
    std::vector<std::uint32_t> values = {d.objectIndex};
    std::vector<std::uint32_t> objects = d.objects;
    if (objects.empty()) {
      const int o1 = setAside[d.objectIndex % setAside.size()];
      // Raw value r stands for object r + 1, so O1 is stepped over to avoid an unplanned redraw.
      // With O1 = 2 the raws are 0 and 2, giving objects 1 and 3; with O1 = 1 they are 1 and 2,
      // giving 2 and 3.
      for (std::uint32_t raw = 0; objects.size() < 2; ++raw)
        if (static_cast<int>(raw) + 1 != o1) objects.push_back(raw);
    }
    values.insert(values.end(), objects.begin(), objects.end());
    values.insert(values.end(), d.deal.begin(), d.deal.end());
    return values;
  }

  // Values are used up in the order pushed. One too many or too few shifts every later draw, so
  // the list must fit the creation exactly.
  void scriptAll(const std::vector<std::uint32_t>& values) {
    for (auto v : values) engine().random().push(v);
  }

  // A layer alone on its own scene; `prime` false when the test has primed the category itself.
  std::shared_ptr<MatchThePairsGameScene> start(int category, const Draws& d = {}, bool primeFirst = true) {
    if (primeFirst) prime(category);
    scriptAll(creationValues(d));
    // Noted just before creation, so that the title sound at 0.5 s and the button lock of 2 s can
    // be measured from it.
    created = runtime->time();
    return stage(MatchThePairsGameScene::create());
  }

  // A layer hosted by a category controller, which draws kind 4 first.
  std::shared_ptr<MatchThePairsGameScene> startInController(int category, const Draws& d = {}) {
    prime(category);
    // The controller draws the kind of game before the layer draws anything, so this value has to
    // come ahead of the creation values.
    std::vector<std::uint32_t> values = {6};  // index 6 of 1, 1, 2, 2, 3, 3, 4, 4
    const auto rest = creationValues(d);
    values.insert(values.end(), rest.begin(), rest.end());
    scriptAll(values);
    created = runtime->time();
    engine().director().replaceScene(CategoryScene::createScene(category));
    // The replaced scene is looked up only after a frame has run.
    runtime->frame();
    CategoryScene* c = controller();
    if (!c) return nullptr;
    // The controller's handle is weak, so the result is null if no pairs layer was made. The
    // returned pointer keeps the layer alive, which lets a test still question it after the
    // controller has taken it away.
    return c->matchLayer.lock();
  }

  CategoryScene* controller() { return kwharness::categoryController(engine()); }

  // A point on card k that the tap rule resolves to card k: inside its box and outside every
  // lower-numbered card still face down. Missing pictures make cards overlap, so the point is
  // searched for, nearest the centre first. With `alone`, outside every other face-down card too.
  kw::Vec2 pointOn(const MatchThePairsGameScene& game, int k, bool alone = false) {
    const kw::Rect box = game.card(k)->worldBoundingBox();
    kw::Vec2 best{};
    float bestDistance = -1;
    const int steps = 24;
    // Tries a grid of 23 by 23 inner points; starting at 1 and stopping before 24 keeps the points
    // off the box's edges, where a hit could go either way.
    for (int i = 1; i < steps; ++i) {
      for (int j = 1; j < steps; ++j) {
        const kw::Vec2 p{box.minX() + box.size.width * i / steps, box.minY() + box.size.height * j / steps};
        bool taken = false;
        for (int other = 1; other <= 6 && !taken; ++other) {
          // Open and found cards do not block a point. With `alone` unset, higher-numbered cards
          // do not either, since the lower number wins an overlap: for card 2 only a face-down
          // card 1 can be in the way.
          if (other == k || (!alone && other > k) || game.isOpen(other) || game.isMatched(other)) continue;
          taken = game.card(other)->worldBoundingBox().containsPoint(p);
        }
        const float distance = (p - kw::Vec2{box.midX(), box.midY()}).length();
        if (!taken && (bestDistance < 0 || distance < bestDistance)) {
          best = p;
          bestDistance = distance;
        }
      }
    }
    // A negative distance means that no grid point was free. The test is then marked as failed but
    // goes on with the default point.
    EXPECT_GE(bestDistance, 0) << "no spot picks card " << k;
    return best;
  }

  void tapCard(const MatchThePairsGameScene& game, int k) { runtime->tap(pointOn(game, k)); }

  // Taps two cards and waits for the end of the attempt.
  void playAttempt(const MatchThePairsGameScene& game, int a, int b) {
    tapCard(game, a);
    tapCard(game, b);
    // The compare comes 0.5 s after the second tap. A wrong pair then needs 1.0 s to shake and
    // turn back, a right one only 0.5 s, so this wait covers both.
    runtime->advance(0.5 + 1.0 + kSlack);
  }

  // Works towards an absolute time, so the overshoot of earlier steps does not add up. If the
  // moment has already passed, nothing runs.
  void advanceTo(double from, double seconds) {
    const double left = from + seconds - runtime->time();
    if (left > 0) runtime->advance(left);
  }

  // The log lines of `list` that start with `prefix`, without the engine's notes on missing files.
  static std::vector<std::string> logLines(const std::vector<json>& list, const std::string& prefix = "") {
    std::vector<std::string> out;
    for (const auto& e : list) {
      if (e.value("kind", "") != "log") continue;
      const std::string line = e["line"];
      // An rfind from position 0 tests only the start of the line; the empty prefix fits every
      // line.
      if (line.rfind(prefix, 0) == 0 && line.rfind("Missing ", 0) != 0) out.push_back(line);
    }
    return out;
  }
  // Collects the labels in order and, on the way, checks the fields that all events of this game
  // share, so each caller tests those too.
  static std::vector<std::string> labels(const std::vector<json>& list) {
    std::vector<std::string> out;
    for (const auto& e : list)
      if (e.value("kind", "") == "analytics" && e["what"] == "event") {
        EXPECT_EQ(e["category"], "MATCH THE PAIRS");
        EXPECT_EQ(e["action"], "button tap");
        EXPECT_EQ(e["value"], 0);
        out.push_back(e["label"]);
      }
    return out;
  }
  static int count(const std::vector<json>& list, const std::string& kind, const std::string& op) {
    return static_cast<int>(std::count_if(list.begin(), list.end(), [&](const json& e) {
      return e.value("kind", "") == kind && e.value("op", "") == op;
    }));
  }
  // Gives the time of the first exact match, or -1 if there is none, which then falls outside the
  // range the caller expects. The two lookups below work the same way.
  static double timeOfLine(const std::vector<json>& list, const std::string& line) {
    for (const auto& e : list)
      if (e.value("kind", "") == "log" && e["line"] == line) return e["t"];
    return -1;
  }
  static double timeOfLabel(const std::vector<json>& list, const std::string& label) {
    for (const auto& e : list)
      if (e.value("kind", "") == "analytics" && e.value("label", "") == label) return e["t"];
    return -1;
  }
  static double timeOf(const std::vector<json>& list, const std::string& path) {
    for (const auto& e : list)
      if (e.value("kind", "") == "audio" && e["op"] == "effect" && e["path"] == path) return e["t"];
    return -1;
  }

  // The objects as they were before the layer was made; the entry at objectIndex is the expected
  // O1.
  std::vector<std::int32_t> setAside;
  double created = 0;
};

// Goes through three categories that differ in card back, picture size and deal, and compares
// every card with positions, objects and log lines worked out here. Priming is done in the loop,
// not in start(), because the scripted raws for category 16 depend on the objects already set
// aside.
TEST_F(MatchThePairsTest, LaysSixCardsOverThreeDealtPairs) {
  struct Row {
    int category;
    const char* back;
    float pictureScale;
    std::vector<std::uint32_t> deal;
    std::vector<int> faces;  // which object (1 = O1, ...) each card shows
  };
  // The deal can be followed as picks from the shrinking list 1, 1, 2, 2, 3, 3. In the second row
  // index 3 takes a 2, index 2 of 1, 1, 2, 3, 3 takes the other 2, then 0 and 3 % 3 = 0 take both
  // 1s, which leaves 3, 3: faces 2, 2, 1, 1, 3, 3.
  const Row rows[] = {
      {1, "common/bn_card_0.png", 0.55f, {0, 0, 0, 0, 0, 0}, {1, 1, 2, 2, 3, 3}},
      // Unsigned remainders: 0xFFFFFFFF % 6 = 3, 7 % 5 = 2.
      {9, "common/bn_card2_0.png", 0.6f, {0xFFFFFFFFu, 7, 0, 3, 1, 0}, {2, 2, 1, 1, 3, 3}},
      {16, "common/bn_card_0.png", 0.55f, {5, 4, 3, 2, 1, 0}, {3, 3, 2, 2, 1, 1}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("category " + std::to_string(row.category));
    Draws draws;
    draws.deal = row.deal;
    prime(row.category);
    if (row.category == 16) {
      // O2 draws O1 first and is drawn again; O3 draws O1, then O2, then 20: beyond the ten
      // objects the game manager hands out in this category.
      const std::uint32_t o1raw = static_cast<std::uint32_t>(gm().objectVector[0] - 1);
      // An object is raw % 20 + 1. So 13 gives 14 for O2, and 53 % 20 = 13 gives 14 again and is
      // refused for O3, while 19 gives 20. Adding 20 or 40 shows that the remainder is compared,
      // not the raw value.
      draws.objects = {o1raw + 20, 13, o1raw, 13 + 40, 19};
    }
    auto game = start(row.category, draws, false);
    ASSERT_TRUE(game);
    EXPECT_EQ(MatchThePairsGameScene::currentCategory, row.category);
    const int o1 = setAside[0];
    EXPECT_EQ(game->object(1), o1);
    EXPECT_EQ(gm().questionObject, o1) << "the question game asks about O1";
    if (row.category == 16) {
      EXPECT_EQ(game->object(2), 14);
      EXPECT_EQ(game->object(3), 20);
    }
    EXPECT_NE(game->object(1), game->object(2));
    EXPECT_NE(game->object(1), game->object(3));
    EXPECT_NE(game->object(2), game->object(3));

    kw::Sprite* measuring = nullptr;
    for (const auto& child : game->children())
      if (child->localZOrder() == 1) measuring = kw::nodeAs<kw::Sprite>(child.get());
    ASSERT_NE(measuring, nullptr);
    const float bgW = measuring->boundingBox().size.width, bgH = measuring->boundingBox().size.height;
    const kw::Size v = visible();
    const float xs[3] = {v.width / 2 - 0.256f * bgW, v.width / 2, v.width / 2 + 0.256f * bgW};
    const float ys[2] = {v.height / 2 + 0.143f * bgH, v.height / 2 - 0.216f * bgH};

    std::vector<std::string> wantLog;
    for (int k = 1; k <= 6; ++k) {
      SCOPED_TRACE("card " + std::to_string(k));
      kw::Sprite* card = game->card(k);
      EXPECT_EQ(card->parent(), game.get());
      EXPECT_EQ(card->tag(), k);
      EXPECT_EQ(card->localZOrder(), 2);
      // Cards run left to right, top row first: card 5 has index 4, so column 4 % 3 = 1 and row 4
      // / 3 = 1, the middle of the lower row.
      EXPECT_NEAR(card->position().x, xs[(k - 1) % 3], 1e-3);
      EXPECT_NEAR(card->position().y, ys[(k - 1) / 3], 1e-3);
      EXPECT_FLOAT_EQ(card->scale(), 0.8f);
      EXPECT_EQ(card->pictureName(), row.back);
      EXPECT_EQ(card->texture(), game->card(1)->texture()) << "one texture for all backs";
      EXPECT_TRUE(card->isCascadeOpacityEnabled());

      kw::Sprite* face = game->face(k);
      EXPECT_EQ(face->parent(), card);
      EXPECT_EQ(face->name(), "frame");
      EXPECT_EQ(face->pictureName(), kFaceOpen);
      EXPECT_FALSE(face->isVisible());
      // In category 9 the face must not pass its opacity on, because an open card there has a face
      // of opacity 0 with its picture still fully shown.
      EXPECT_EQ(face->isCascadeOpacityEnabled(), row.category != 9);
      EXPECT_NEAR(face->position().x, card->contentSize().width / 2, 1e-3);
      EXPECT_NEAR(face->position().y, card->contentSize().height / 2, 1e-3);

      kw::Sprite* picture = game->pictureOn(k);
      ASSERT_NE(picture, nullptr);
      const int object = game->object(row.faces[static_cast<std::size_t>(k - 1)]);
      EXPECT_EQ(picture->tag(), object);
      EXPECT_EQ(picture->pictureName(), picturePath(row.category, object));
      EXPECT_FLOAT_EQ(picture->scale(), row.pictureScale);
      EXPECT_TRUE(picture->isFlippedX()) << "mirrored until its card has turned";
      EXPECT_NEAR(picture->position().x, face->contentSize().width / 2, 1e-3);
      EXPECT_NEAR(picture->position().y, face->contentSize().height / 2, 1e-3);
      wantLog.push_back("frame" + std::to_string(k) + " tag " + std::to_string(object));
    }

    auto list = events();
    EXPECT_EQ(logLines(list, "frame"), wantLog);
    EXPECT_EQ(std::count_if(list.begin(), list.end(),
                            [](const json& e) { return e.value("name", "") == "SCREEN: Match The Pairs"; }),
              1);
    EXPECT_EQ(game->title(), kTitle);
    EXPECT_EQ(game->titleLabel()->getString(), kTitle);
    EXPECT_EQ(game->repeatButton()->opacity(), 127);
    runtime->advance(0.5 + kSlack);
    list = events();
    EXPECT_EQ(effects(list), std::vector<std::string>{std::string("audio/miniGames/") + kTitle + ".mp3"});
    EXPECT_NEAR(timeOf(list, std::string("audio/miniGames/") + kTitle + ".mp3"), created + 0.5, kSlack);
    // Dimmed and locked go together: the button has opacity 127 until 2 s after creation and 255
    // once it can be used.
    advanceTo(created, 2 - kSlack);
    EXPECT_FALSE(game->repeatButton()->isEnabled()) << "locked for 2 s";
    advanceTo(created, 2 + kSlack);
    EXPECT_TRUE(game->repeatButton()->isEnabled());
    EXPECT_EQ(game->repeatButton()->opacity(), 255);
  }
}

// Opens one card of each column on a fresh layer and samples the turn around its middle and its
// end. The face may appear only at 0.25 s, when the first half is over.
TEST_F(MatchThePairsTest, CardTurnsInTwoHalvesAndShowsItsFaceAtMidTurn) {
  // Columns lean their turns differently; every opening ends face up, the picture reading right.
  const float totals[3] = {-176.3f, -181.0f, -181.6f};
  // Angles at mid-turn. The second half makes up the rest: in the first column -66.3 is followed
  // by another -110 to reach -176.3.
  const float halves[3] = {-66.3f, -90.0f, -113.6f};
  for (int k = 1; k <= 3; ++k) {
    SCOPED_TRACE("card " + std::to_string(k));
    auto game = start(1);
    runtime->advance(1);
    const double t = runtime->time();
    tapCard(*game, k);
    EXPECT_TRUE(game->isOpen(k));
    EXPECT_EQ(game->openCount(), 1);
    advanceTo(t, 0.25 - kSlack);
    EXPECT_FALSE(game->face(k)->isVisible());
    // The angle falls from 0, so a greater value means the first half has not yet ended.
    EXPECT_GT(game->card(k)->rotationY(), halves[k - 1]);
    advanceTo(t, 0.25 + kSlack);
    EXPECT_TRUE(game->face(k)->isVisible());
    advanceTo(t, 0.5 + kSlack);
    EXPECT_NEAR(game->card(k)->rotationY(), totals[k - 1], 1e-3);
    // Turned past 90° the card draws mirrored, which the mirrored picture undoes.
    EXPECT_LT(std::cos(game->card(k)->rotationY() * 3.14159265f / 180), 0);
    EXPECT_TRUE(game->pictureOn(k)->isFlippedX());
  }
}

TEST_F(MatchThePairsTest, APairStaysFoundAndEndsTheAttemptHalfASecondAfterTheCompare) {
  auto game = start(4);
  const int o1 = game->object(1);
  runtime->advance(1);
  events();
  tapCard(*game, 1);
  EXPECT_EQ(count(events(), "audio", "stopAllEffects"), 0) << "the first card cuts no sound";
  runtime->advance(0.1);  // the first turn is still under way
  script({4});            // the right voice 2
  tapCard(*game, 2);
  const double second = runtime->time();
  EXPECT_EQ(game->openCount(), 2);
  EXPECT_EQ(count(events(), "audio", "stopAllEffects"), 1) << "the second card cuts what is sounding";

  advanceTo(second, 0.5 - kSlack);
  // Nothing may be recorded between the second tap and the compare, so sound, log and analytics
  // all have to come from the compare itself.
  EXPECT_TRUE(events().empty());
  advanceTo(second, 0.5 + kSlack);
  auto list = events();
  EXPECT_EQ(effects(list), std::vector<std::string>{"audio/right/right_2.mp3"});
  EXPECT_NEAR(timeOf(list, "audio/right/right_2.mp3"), second + 0.5, kSlack);
  // The compare logs the object of each card and then the verdict; for a right pair both numbers
  // are O1.
  EXPECT_EQ(logLines(list), (std::vector<std::string>{std::to_string(o1), std::to_string(o1), "correct answer"}));
  EXPECT_EQ(labels(list), std::vector<std::string>{"pair MATCHED"});
  EXPECT_EQ(game->face(1)->pictureName(), kFaceFound);
  EXPECT_EQ(game->face(2)->pictureName(), kFaceFound);
  EXPECT_TRUE(game->isMatched(1) && game->isMatched(2));

  advanceTo(second, 1.0 - kSlack);
  EXPECT_EQ(game->openCount(), 2) << "still ending the attempt";
  advanceTo(second, 1.0 + kSlack);
  EXPECT_EQ(game->openCount(), 0);
  EXPECT_FALSE(game->isOpen(1) || game->isOpen(2));
  EXPECT_TRUE(game->isMatched(1) && game->isMatched(2));
  EXPECT_TRUE(game->face(1)->isVisible() && game->face(2)->isVisible()) << "a pair stays face up";
  EXPECT_LT(game->card(1)->rotationY(), -170);
}

// Follows a wrong pair: a shake of 0.2 s, a pause of 0.3 s and a closing turn of 0.5 s, 1.0 s in
// all from the compare. Cards 4 and 6 hold O2 and O3 under the plain deal.
TEST_F(MatchThePairsTest, AWrongPairShakesAndTurnsBackWithinOneSecond) {
  auto game = start(2);
  runtime->advance(1);
  events();
  tapCard(*game, 4);  // O2
  script({2});        // the wrong voice 3
  tapCard(*game, 6);  // O3
  const double second = runtime->time();
  const kw::Vec2 home4 = game->card(4)->position(), home6 = game->card(6)->position();
  // The shake: right, back, left, back, by 5 % of the card's own width, right after the compare.
  advanceTo(second, 0.5 - kSlack);
  float lo = home4.x, hi = home4.x;
  // Records the furthest left and right positions frame by frame. A frame can miss the exact peak,
  // so the reach is checked below to within 5 % of itself.
  while (runtime->time() < second + 0.5 + 0.2 + kSlack) {
    runtime->frame();
    lo = std::min(lo, game->card(4)->position().x);
    hi = std::max(hi, game->card(4)->position().x);
  }
  auto list = events();
  // The logged time of the compare replaces the estimate of second + 0.5 from here on, so its
  // frame error is not added to the later checks.
  const double compare = timeOfLine(list, "incorrect answer");
  EXPECT_NEAR(compare, second + 0.5, kSlack);
  EXPECT_EQ(effects(list), (std::vector<std::string>{"audio/wrong/wrong_3.mp3"}));
  EXPECT_EQ(logLines(list), (std::vector<std::string>{std::to_string(game->object(2)), std::to_string(game->object(3)),
                                                      "incorrect answer"}));
  EXPECT_EQ(labels(list), std::vector<std::string>{"pair NOT MATCHED"});
  EXPECT_EQ(game->face(4)->pictureName(), kFaceWrong);
  EXPECT_EQ(game->face(6)->pictureName(), kFaceWrong);

  const float d = 0.05f * game->card(4)->boundingBox().size.width;
  EXPECT_NEAR(hi - home4.x, d, 0.05f * d);
  EXPECT_NEAR(home4.x - lo, d, 0.05f * d);
  EXPECT_NEAR(game->card(4)->position().x, home4.x, 1e-3);
  EXPECT_NEAR(game->card(6)->position().x, home6.x, 1e-3);

  // Then 0.3 s still, and the closing turn, the face dropped at its middle.
  advanceTo(compare, 0.5 - kSlack);
  EXPECT_LT(game->card(4)->rotationY(), -170);
  advanceTo(compare, 0.75 - kSlack);
  EXPECT_TRUE(game->face(4)->isVisible());
  EXPECT_EQ(game->face(6)->pictureName(), kFaceWrong);
  advanceTo(compare, 0.75 + kSlack);
  EXPECT_FALSE(game->face(4)->isVisible());
  EXPECT_FALSE(game->face(6)->isVisible());
  // The red-marked state must not outlast the attempt: the open picture is back as soon as the
  // face is hidden, ready for the next opening.
  EXPECT_EQ(game->face(4)->pictureName(), kFaceOpen);
  EXPECT_EQ(game->face(6)->pictureName(), kFaceOpen);
  advanceTo(compare, 1.0 - kSlack);
  EXPECT_EQ(game->openCount(), 2);
  advanceTo(compare, 1.0 + kSlack);
  EXPECT_EQ(game->openCount(), 0);
  for (int k : {4, 6}) {
    EXPECT_FALSE(game->isOpen(k) || game->isMatched(k));
    EXPECT_NEAR(game->card(k)->rotationY(), 0, 1e-3) << "face down again";
  }
  EXPECT_TRUE(labels(events()).empty());
}

// Sends taps in each state where they must have no effect and looks for three traces of a tap
// taken by mistake: an open card, a started turn and a cut sound.
TEST_F(MatchThePairsTest, TapsOnOpenOrFoundCardsAndDuringACompareAreIgnored) {
  auto game = start(5);
  runtime->advance(1);
  events();

  tapCard(*game, 1);
  // The point avoids every other face-down card, so if anything opens it is not because the tap
  // hit a neighbour.
  runtime->tap(pointOn(*game, 1, true));  // the open card again
  EXPECT_EQ(game->openCount(), 1);
  EXPECT_EQ(count(events(), "audio", "stopAllEffects"), 0);

  tapCard(*game, 3);  // a wrong pair: the compare is pending
  EXPECT_EQ(game->openCount(), 2);
  events();
  // Spots that would take cards 2 and 5 if taps were taken now.
  for (int k : {2, 5}) runtime->tap(pointOn(*game, k));
  runtime->advance(0.3);
  EXPECT_FALSE(game->isOpen(2) || game->isOpen(5));
  EXPECT_EQ(game->card(5)->rotationY(), 0);
  EXPECT_EQ(count(events(), "audio", "stopAllEffects"), 0);
  // Still ignored while the wrong pair shakes and turns back.
  runtime->advance(0.5);
  runtime->tap(pointOn(*game, 5));
  EXPECT_FALSE(game->isOpen(5));
  runtime->advance(1.0);
  EXPECT_EQ(game->openCount(), 0);

  events();
  // A full attempt right afterwards shows that taps are taken again, and the single label below
  // shows that the ignored ones were not saved up.
  playAttempt(*game, 1, 2);
  ASSERT_TRUE(game->isMatched(1));
  runtime->tap(pointOn(*game, 1, true));  // a found card
  runtime->tap({1, 1});                   // no card at all
  EXPECT_EQ(game->openCount(), 0);
  runtime->advance(1);
  auto list = events();
  EXPECT_EQ(labels(list), std::vector<std::string>{"pair MATCHED"}) << "one compare, of 1 and 2";
}

// Plays whole games under the controller, including a wrong attempt, and checks the ending:
// completion 1.0 s after the last tap, blasts 0.25 s later, removal from 2.15 s and the question
// layer in place after a fade of 0.5 s.
TEST_F(MatchThePairsTest, TheThirdPairCelebratesAndHandsTheLayerToTheController) {
  struct Row {
    int category;
    int soundOn;
  };
  for (Row row : {Row{1, 1}, Row{9, 1}, Row{14, 0}}) {
    SCOPED_TRACE("category " + std::to_string(row.category) + ", sound " + std::to_string(row.soundOn));
    // Set before the layer is made, because without sound the repeat button is never attached to a
    // parent.
    GameTest::gm().soundOn = row.soundOn;
    auto game = startInController(row.category);
    ASSERT_TRUE(game);
    const int o1 = game->object(1);
    EXPECT_EQ(game->repeatButton()->parent() != nullptr, row.soundOn == 1);
    runtime->advance(1);

    if (row.category == 9) {
      tapCard(*game, 1);
      runtime->advance(0.5);
      EXPECT_TRUE(game->face(1)->isVisible());
      EXPECT_EQ(game->face(1)->opacity(), 0) << "in places only the picture shows";
      EXPECT_EQ(game->pictureOn(1)->displayedOpacity(), 255);
      tapCard(*game, 2);
      runtime->advance(1.0 + kSlack);
    } else {
      playAttempt(*game, 1, 2);
    }
    playAttempt(*game, 3, 5);  // wrong
    playAttempt(*game, 3, 4);
    events();
    tapCard(*game, 6);
    tapCard(*game, 5);
    const double second = runtime->time();
    advanceTo(second, 1.0 + kSlack);
    auto list = events();
    const double done = timeOfLabel(list, "pairs COMPLETED");
    EXPECT_NEAR(done, second + 1.0, kSlack);
    // Completion is reported when the last attempt closes, not at its compare, so the two labels
    // are half a second apart.
    EXPECT_EQ(labels(list), (std::vector<std::string>{"pair MATCHED", "pairs COMPLETED"}));
    if (row.soundOn == 1) {
      EXPECT_NEAR(timeOf(list, kWinJingle), done, 1e-6);
    } else {
      EXPECT_TRUE(effects(list).empty()) << "without sound the game is silent";
    }
    EXPECT_FALSE(game->repeatButton()->isVisible());
    EXPECT_FALSE(game->repeatButton()->isTouchEnabled());

    advanceTo(done, 0.25 - kSlack);
    EXPECT_FALSE(game->blast(5)->isVisible());
    advanceTo(done, 0.25 + kSlack);
    EXPECT_TRUE(game->blast(5)->isVisible());
    EXPECT_EQ(game->opacity(), 255);

    advanceTo(done, 2.15 + kSlack);
    list = events();
    // The cut made by the second tap was already read with the list above, so the one counted here
    // belongs to the removal.
    EXPECT_EQ(count(list, "audio", "stopAllEffects"), 1) << "the removal";
    for (int k = 1; k <= 6; ++k) {
      SCOPED_TRACE("card " + std::to_string(k));
      if (row.category == 9) {
        EXPECT_EQ(game->card(k)->pictureName(), "common/card.png");
        EXPECT_EQ(game->face(k)->pictureName(), "common/card.png");
        EXPECT_EQ(game->face(k)->opacity(), 255);
        EXPECT_EQ(game->card(k)->opacity(), 255) << "the final look shows the backs";
        EXPECT_TRUE(game->face(k)->isCascadeOpacityEnabled());
        EXPECT_TRUE(game->pictureOn(k)->isCascadeOpacityEnabled());
      } else {
        EXPECT_EQ(game->card(k)->pictureName(), kFaceFound);
        EXPECT_EQ(game->face(k)->pictureName(), kFaceFound);
      }
    }
    EXPECT_LT(game->opacity(), 255) << "the controller fades the layer out";
    EXPECT_EQ(gm().questionObject, o1);
    advanceTo(done, 2.15 + 0.5 + kSlack);
    EXPECT_EQ(game->parent(), nullptr) << "taken away";
    CategoryScene* c = controller();
    ASSERT_NE(c, nullptr);
    auto question = c->questionLayer.lock();
    ASSERT_TRUE(question);
    EXPECT_EQ(question->parent(), c);
  }
}

// Pixels of two frames of the same size that differ by more than blending and rounding could.
int differingPixels(const kw::Image& a, const kw::Image& b) {
  EXPECT_EQ(a.width, b.width);
  EXPECT_EQ(a.height, b.height);
  int n = 0;
  for (std::size_t i = 0; i + 3 < std::min(a.rgba.size(), b.rgba.size()); i += 4) {
    bool differs = false;
    for (std::size_t c = 0; c < 3; ++c)
      differs = differs || std::abs(static_cast<int>(a.rgba[i + c]) - static_cast<int>(b.rgba[i + c])) > 3;
    n += differs;
  }
  return n;
}

// Judges category 9 by drawn pixels instead of node properties, comparing frames with parts of a
// card hidden. This catches a back that still shows through although each opacity looks right.
TEST_F(MatchThePairsTest, InPlacesAnOpenOrFoundCardShowsOnlyItsPicture) {
  auto game = startInController(9);  // pairs on cards 1 + 2, 3 + 4, 5 + 6
  ASSERT_TRUE(game);
  runtime->advance(1);
  kw::sdl::FrameCapture capture;
  auto shot = [&] {
    kw::sdl::OffscreenFrame* frame = capture.render(engine());
    // Ends the test at once, since there would be no image to compare.
    if (!frame) throw std::runtime_error("no frame to draw");
    return frame->image();
  };
  // What card k draws over the screen, its picture left out: the frame with the picture hidden
  // against the frame without the card at all. And what its picture draws.
  struct Drawn {
    int besidesPicture, picture;
  };
  // The clock does not move between the three frames, so the hidden node is the only difference.
  // The picture count is taken against the frame without the card, so it stands for the picture
  // alone only when besidesPicture is 0. Both nodes are shown again for the play that follows.
  auto drawnBy = [&](int k) {
    kw::Sprite& card = *game->card(k);
    kw::Sprite& picture = *game->pictureOn(k);
    const auto whole = shot();
    picture.setVisible(false);
    const auto withoutPicture = shot();
    card.setVisible(false);
    const auto withoutCard = shot();
    card.setVisible(true);
    picture.setVisible(true);
    return Drawn{differingPixels(*withoutPicture, *withoutCard), differingPixels(*whole, *withoutCard)};
  };
  // A full back would be about 324 x 288 = 93,000 pixels; a limit near a fifth of that leaves room
  // for parts that resemble the background.
  constexpr int kWholeBack = 20000;  // a card is about 270 x 240 points, 1.2 pixels a point

  EXPECT_GT(drawnBy(1).besidesPicture, kWholeBack) << "face down, the back shows";

  tapCard(*game, 1);
  runtime->advance(0.5 + kSlack);
  Drawn open = drawnBy(1);
  EXPECT_EQ(open.besidesPicture, 0) << "an open card shows its picture and nothing of its back";
  EXPECT_GT(open.picture, 0);

  tapCard(*game, 2);
  runtime->advance(1.0 + kSlack);
  ASSERT_TRUE(game->isMatched(1) && game->isMatched(2));
  for (int k : {1, 2}) {
    SCOPED_TRACE("found card " + std::to_string(k));
    Drawn found = drawnBy(k);
    EXPECT_EQ(found.besidesPicture, 0);
    EXPECT_GT(found.picture, 0);
  }

  playAttempt(*game, 3, 5);
  ASSERT_FALSE(game->isOpen(3) || game->isMatched(3));
  EXPECT_GT(drawnBy(3).besidesPicture, kWholeBack) << "turned back after a wrong pair, the back shows again";
}

// Sends the back key after the third pair is found but before the layer is removed: playAttempt
// ends about 0.5 s after completion, and the removal starts at 2.15 s.
TEST_F(MatchThePairsTest, OnceCompletedOnlyTheControllerHearsTheBackKey) {
  auto game = startInController(7);
  runtime->advance(1);
  playAttempt(*game, 1, 2);
  playAttempt(*game, 3, 4);
  playAttempt(*game, 5, 6);
  events();
  runtime->key(kw::key::kBack);
  auto list = events();
  const auto lines = logLines(list);
  // Each listener that hears the key would log its own line, so a count of one shows that the
  // layer no longer reacts.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Key with keycode 6 pressed"), 1);
  EXPECT_EQ(effects(list), (std::vector<std::string>{"audio/button.mp3", "audio/others/sound_button.mp3"}));
}

}  // namespace
