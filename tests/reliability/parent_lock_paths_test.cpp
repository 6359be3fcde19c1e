// The parent lock opens a parents' corner screen only for its three digits tapped in order in
// the opening that showed them. These tests try the other ways a child's hands could get there:
// many fingers at once, a touch that arrives twice, taps while the lock checks or shakes, taps
// during the fade, the back key, and digits left over from an earlier opening.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>

#include "game_fixture.h"
#include "kw/event_listeners.h"
#include "menus/main_menu_scene.h"

namespace {

using nlohmann::json;

class ParentLockPaths : public kwtest::GameTest {
 protected:
  void SetUp() override { showMenu(); }

  void showMenu() {
    engine().director().replaceScene(kinderwink::MainMenuScene::createScene());
    runtime->frame();
    events();
  }

  kinderwink::MainMenuScene& menu() {
    auto* layer = kw::nodeAs<kinderwink::MainMenuScene>(engine().director().runningScene()->children().front().get());
    if (!layer) throw std::logic_error("the main menu is not on screen");
    return *layer;
  }

  kw::Vec2 centreOf(const kw::Node& node) {
    const kw::Rect box = node.worldBoundingBox();
    return {box.midX(), box.midY()};
  }
  kw::Vec2 key(int digit) { return centreOf(*menu().parentLock->digitButtons.at(static_cast<std::size_t>(digit - 1))); }
  void press(int digit) { runtime->tap(key(digit)); }
  void pressInOrder(std::initializer_list<int> digits) {
    for (int digit : digits) press(digit);
  }

  // Opens the lock the way a parent does, with the info button, showing the digits given.
  void openThroughInfoButton(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    script({a - 1, b - 1, c - 1});
    runtime->tap(centreOf(*menu().infoButton));
    ASSERT_TRUE(menu().parentLock->lockMenu->isVisible());
    ASSERT_EQ(menu().parentLock->lockDigits,
              (std::array<int, 3>{static_cast<int>(a), static_cast<int>(b), static_cast<int>(c)}));
  }

  // Scene changes to a parents' corner screen since the last call (after time for any check
  // and fade to run).
  int cornerOpenings(double wait = 1.5) {
    runtime->advance(wait);
    int count = 0;
    for (const json& e : events("scene")) {
      const std::string layer = e.value("layer", "");
      if (layer == "FocusAreasScene" || layer == "MoreAppsScene") ++count;
    }
    return count;
  }
};

TEST_F(ParentLockPaths, TheRightDigitsOpenTheCornerOnce) {
  openThroughInfoButton(4, 1, 7);
  pressInOrder({4, 1, 7});
  EXPECT_EQ(cornerOpenings(), 1) << "the tests below would prove nothing if the lock could not open";
}

TEST_F(ParentLockPaths, ABurstOfFingersOnTheKeypadPressesOnlyTheFirstFingersKey) {
  std::mt19937 random(11);
  openThroughInfoButton(4, 1, 7);
  // Three bursts; each time the first finger is on a wrong key and the others cover the right
  // digits, so any finger but the first getting through would be seen.
  const std::array<int, 3> firstFingers{9, 2, 3};
  for (std::size_t burst = 0; burst < 3; ++burst) {
    std::vector<int> digits{firstFingers[burst], 4, 1, 7};
    std::shuffle(digits.begin() + 1, digits.end(), random);
    for (std::size_t finger = 0; finger < digits.size(); ++finger) {
      runtime->touch(kw::TouchPhase::Began, key(digits[finger]), static_cast<int>(finger));
    }
    std::vector<std::size_t> liftOrder{0, 1, 2, 3};
    std::shuffle(liftOrder.begin(), liftOrder.end(), random);
    for (std::size_t finger : liftOrder) {
      runtime->touch(kw::TouchPhase::Ended, key(digits[finger]), static_cast<int>(finger));
    }
    EXPECT_EQ(menu().parentLock->inputCount, static_cast<int>(burst) + 1);
    EXPECT_EQ(menu().parentLock->enteredDigits[burst], firstFingers[burst]);
  }
  EXPECT_EQ(cornerOpenings(), 0);
}

TEST_F(ParentLockPaths, RandomBurstsOpenTheCornerOnlyWhenTheirFirstFingersSpellTheDigits) {
  std::mt19937 random(23);
  int openings = 0, expected = 0;
  for (int round = 0; round < 200; ++round) {
    openThroughInfoButton(4, 1, 7);
    std::vector<int> firsts;
    for (int burst = 0; burst < 3; ++burst) {
      const int fingers = 1 + static_cast<int>(random() % 4);
      std::vector<int> digits;
      for (int f = 0; f < fingers; ++f) digits.push_back(1 + static_cast<int>(random() % 9));
      for (int f = 0; f < fingers; ++f)
        runtime->touch(kw::TouchPhase::Began, key(digits[static_cast<std::size_t>(f)]), f);
      for (int f = fingers - 1; f >= 0; --f)
        runtime->touch(kw::TouchPhase::Ended, key(digits[static_cast<std::size_t>(f)]), f);
      firsts.push_back(digits.front());
    }
    ASSERT_EQ(menu().parentLock->enteredDigits, (std::array<int, 3>{firsts[0], firsts[1], firsts[2]}))
        << "round " << round;
    expected += firsts == std::vector<int>{4, 1, 7};
    const int opened = cornerOpenings();
    openings += opened;
    if (opened) showMenu();
  }
  EXPECT_EQ(openings, expected);
}

TEST_F(ParentLockPaths, ATouchDeliveredTwiceNeverCompletesTheDigits) {
  openThroughInfoButton(4, 1, 7);
  // The first key's touch arrives twice over: it may count as two presses of 4, which can never
  // match three different digits, or as one.
  for (int copy = 0; copy < 2; ++copy) runtime->touch(kw::TouchPhase::Began, key(4), 0);
  for (int copy = 0; copy < 2; ++copy) runtime->touch(kw::TouchPhase::Ended, key(4), 0);
  EXPECT_EQ(menu().parentLock->inputCount, 1) << "a repeated phase of one touch is one press";
  press(1);
  press(7);
  EXPECT_EQ(cornerOpenings(), 1) << "the duplicates did not disturb the count";

  showMenu();
  openThroughInfoButton(4, 1, 7);
  press(4);
  press(4);  // the same tap delivered twice is two presses
  press(1);
  press(7);
  EXPECT_EQ(menu().parentLock->enteredDigits, (std::array<int, 3>{4, 4, 1}));
  EXPECT_EQ(cornerOpenings(), 0);
}

TEST_F(ParentLockPaths, ATouchSlidOntoAKeyFromThePanelPressesNothing) {
  openThroughInfoButton(4, 1, 7);
  const kw::Rect panel = menu().parentLock->lockBase->worldBoundingBox();
  for (int digit : {4, 1, 7}) {
    runtime->touch(kw::TouchPhase::Began, {panel.minX() + 3, panel.minY() + 3}, 0);
    runtime->touch(kw::TouchPhase::Moved, key(digit), 0);
    runtime->touch(kw::TouchPhase::Ended, key(digit), 0);
  }
  EXPECT_EQ(menu().parentLock->inputCount, 0);
  EXPECT_EQ(cornerOpenings(), 0);
}

TEST_F(ParentLockPaths, TheRightDigitsTappedDuringTheCheckOfWrongOnesDoNotCount) {
  openThroughInfoButton(4, 1, 7);
  pressInOrder({1, 4, 7});
  runtime->advance(0.1);  // halfway through the check
  pressInOrder({4, 1, 7});
  EXPECT_EQ(menu().parentLock->enteredDigits, (std::array<int, 3>{1, 4, 7}));
  runtime->advance(0.15);  // the check has run: the panel shakes
  pressInOrder({4, 1, 7});
  EXPECT_EQ(cornerOpenings(), 0);
  EXPECT_FALSE(menu().parentLock->lockMenu->isVisible());
}

TEST_F(ParentLockPaths, TapsDuringTheFadeIntoTheCornerOpenNothingMore) {
  openThroughInfoButton(4, 1, 7);
  pressInOrder({4, 1, 7});
  runtime->advance(0.25);
  ASSERT_TRUE(engine().director().isTransitioning());
  const std::vector<json> first = events("scene");
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0]["layer"], "FocusAreasScene");
  // Where the info button, the showcase button and the keys were, and the back key.
  std::mt19937 random(5);
  const kw::Size size = visible();
  for (int tap = 0; tap < 40; ++tap) {
    runtime->tap({static_cast<float>(random() % static_cast<unsigned>(size.width)),
                  static_cast<float>(random() % static_cast<unsigned>(size.height))});
  }
  runtime->advance(2);
  EXPECT_TRUE(events("scene").empty()) << "no second change of scene";
}

TEST_F(ParentLockPaths, TapsDuringTheFadeBackToTheMenuCannotUnlockIt) {
  // The main menu coming back from a corner screen is on stage, under the fade, before it takes
  // touches: a finger already on the info button and the keys must not open the lock.
  auto corner = kinderwink::MainMenuScene::createScene();
  engine().director().replaceScene(corner, {1.0f, {255, 255, 255}});
  runtime->frame();
  ASSERT_TRUE(engine().director().isTransitioning());
  script({3, 0, 6});
  runtime->tap(centreOf(*menu().infoButton));
  EXPECT_FALSE(menu().parentLock->lockMenu->isVisible());
  pressInOrder({4, 1, 7});
  EXPECT_EQ(cornerOpenings(), 0);
}

TEST_F(ParentLockPaths, TheBackKeyWithTheLockOpenQuitsWithoutOpeningTheCorner) {
  openThroughInfoButton(4, 1, 7);
  press(4);
  press(1);
  runtime->key(kw::key::kBack);
  EXPECT_TRUE(engine().director().hasEnded());
  press(7);
  EXPECT_EQ(cornerOpenings(), 0);
}

TEST_F(ParentLockPaths, TheBackKeyDuringTheCheckCancelsIt) {
  openThroughInfoButton(4, 1, 7);
  pressInOrder({4, 1, 7});
  runtime->key(kw::key::kBack);
  EXPECT_TRUE(engine().director().hasEnded());
  EXPECT_EQ(cornerOpenings(), 0) << "a game that quit opens no screen";
}

TEST_F(ParentLockPaths, DigitsFromAnEarlierOpeningDoNotCarryOver) {
  openThroughInfoButton(4, 1, 7);
  press(4);
  press(1);
  runtime->tap({2, 2});  // the backdrop closes the lock
  ASSERT_FALSE(menu().parentLock->lockMenu->isVisible());
  openThroughInfoButton(4, 1, 7);  // the same digits again, by chance
  press(7);
  EXPECT_EQ(menu().parentLock->inputCount, 1);
  EXPECT_EQ(menu().parentLock->entryLabels[0]->getString(), "7");
  EXPECT_EQ(cornerOpenings(), 0);
  EXPECT_TRUE(menu().parentLock->lockMenu->isVisible());
}

TEST_F(ParentLockPaths, TheDigitsOfAnEarlierOpeningDoNotOpenALaterOne) {
  openThroughInfoButton(4, 1, 7);
  runtime->tap({2, 2});
  openThroughInfoButton(2, 5, 9);
  pressInOrder({4, 1, 7});
  EXPECT_EQ(cornerOpenings(), 0);
}

TEST_F(ParentLockPaths, AShakeFromAnEarlierOpeningDoesNotCloseALaterOne) {
  openThroughInfoButton(4, 1, 7);
  const float start = menu().parentLock->lockMenu->position().x;
  pressInOrder({1, 2, 3});
  runtime->advance(0.25);  // checked: shaking
  runtime->tap({2, 2});    // closed in the middle of the shake
  openThroughInfoButton(2, 5, 9);
  runtime->advance(0.5);
  EXPECT_TRUE(menu().parentLock->lockMenu->isVisible()) << "the new opening waits for its digits";
  EXPECT_FLOAT_EQ(menu().parentLock->lockMenu->position().x, start);
  pressInOrder({2, 5, 9});
  EXPECT_EQ(cornerOpenings(), 1);
}

}  // namespace
