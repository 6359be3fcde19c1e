/*
 * Tests the parent lock twice: inside the main menu, where the outcome is read from scene events,
 * and alone on a bare layer, where a callback collects the targets it reports. The path is the
 * same in both: script the random draws, open the lock, tap digit keys, then let time pass. The
 * draws must be scripted before the opening, which uses them up to choose the digits. Time must
 * pass after the third digit because the check waits 0.2 s.
 */
#include <gtest/gtest.h>

#include <set>

#include "game_fixture.h"
#include "menus/main_menu_scene.h"
#include "menus/parent_lock.h"

namespace {

using nlohmann::json;

class ParentLockTest : public kwtest::GameTest {
 protected:
  void SetUp() override {
    engine().director().replaceScene(kinderwink::MainMenuScene::createScene());
    runtime->frame();
    events();
  }
  kinderwink::MainMenuScene& menu() {
    return *kw::nodeAs<kinderwink::MainMenuScene>(engine().director().runningScene()->children().front().get());
  }
  // Opens the lock from the info button (target 2, the focus areas) with the digits given.
  void openWith(int target, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    menu().parentLock->lockTarget = target;
    // A draw of n becomes digit n + 1, so 4, 1, 7 is scripted as 3, 0, 6. The digits must lie in 1
    // to 9 and differ: a 0 would wrap around in unsigned arithmetic, and a repeat is drawn anew
    // and would use up a further value.
    script({a - 1, b - 1, c - 1});
    menu().parentLock->fn_showLockScreen();
  }
  void press(int digit) { tapNode(*menu().parentLock->digitButtons[static_cast<std::size_t>(digit - 1)]); }
  std::vector<json> sceneChanges() {
    // Half a second outlasts the wait before the check, so a change of screen it causes is on
    // record by then.
    runtime->advance(0.5);
    return events("scene");
  }
};

TEST_F(ParentLockTest, OpensWithThreeDifferentDigitsSpelledInWordsAndEmptyBoxes) {
  // Nothing is scripted here, so the rounds run on the engine's own draws. The set drops
  // duplicates, and a size of 3 therefore means three different digits.
  for (int round = 0; round < 50; ++round) {
    menu().parentLock->fn_showLockScreen();
    std::set<int> digits(menu().parentLock->lockDigits.begin(), menu().parentLock->lockDigits.end());
    EXPECT_EQ(digits.size(), 3u);
    for (int d : menu().parentLock->lockDigits) {
      EXPECT_GE(d, 1);
      EXPECT_LE(d, 9);
    }
  }
  script({3, 3, 0, 0, 6});  // 4, then 4 again (drawn anew), 1, then 1 again, 7
  menu().parentLock->fn_showLockScreen();
  EXPECT_EQ(menu().parentLock->instructionLabel->getString(), "four, one, seven");
  for (const auto& label : menu().parentLock->entryLabels) EXPECT_EQ(label->getString(), "");
}

TEST_F(ParentLockTest, TheRightDigitsInOrderOpenTheTargetThroughTheCornerColour) {
  for (auto [target, layer] : {std::pair{2, "FocusAreasScene"}, std::pair{1, "MoreAppsScene"}}) {
    // The first pair leaves for another screen, so the second needs a new menu to work on.
    SetUp();
    openWith(target, 4, 1, 7);
    press(4);
    press(1);
    EXPECT_EQ(menu().parentLock->entryLabels[1]->getString(), "1");
    press(7);
    runtime->advance(0.1);
    EXPECT_TRUE(menu().parentLock->lockMenu->isVisible()) << "the check waits 0.2 s";
    const auto scenes = sceneChanges();
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0]["layer"], layer);
    EXPECT_EQ(scenes[0]["color"], json({32, 199, 100}));
    EXPECT_FLOAT_EQ(scenes[0]["duration"].get<float>(), 1.0f);
  }
}

TEST_F(ParentLockTest, TheRightDigitsInAnotherOrderShakeThePanelAndCloseIt) {
  openWith(2, 4, 1, 7);
  const float start = menu().parentLock->lockMenu->position().x;
  // The swing is measured against the panel, 5% of its width, so the test holds on other screen
  // sizes.
  const float d = 0.05f * menu().parentLock->lockBase->contentSize().width;
  press(1);
  press(4);
  press(7);
  runtime->advance(0.2);  // the check runs on this frame
  std::vector<float> xs;
  // One sample at the end of each 0.05 s leg: out to the right, back, out to the left, back.
  for (int i = 0; i < 4; ++i) {
    runtime->advance(0.05);
    xs.push_back(menu().parentLock->lockMenu->position().x - start);
  }
  ASSERT_EQ(xs.size(), 4u);
  EXPECT_NEAR(xs[0], d, 0.01);
  EXPECT_NEAR(xs[1], 0, 0.01);
  EXPECT_NEAR(xs[2], -d, 0.01);
  EXPECT_NEAR(xs[3], 0, 0.01);
  // The lock is hidden after the last leg, which takes one more frame.
  runtime->frame();
  EXPECT_FALSE(menu().parentLock->lockMenu->isVisible());
  EXPECT_TRUE(sceneChanges().empty());
}

TEST_F(ParentLockTest, PanelTapsAreIgnoredBackdropTapsCloseAndExtraTapsChangeNothing) {
  openWith(2, 4, 1, 7);
  const kw::Rect panel = menu().parentLock->lockBase->worldBoundingBox();
  runtime->tap({panel.minX() + 4, panel.minY() + 4});  // on the panel, between the keys
  EXPECT_TRUE(menu().parentLock->lockMenu->isVisible());
  EXPECT_EQ(menu().parentLock->inputCount, 0);
  runtime->tap({2, 2});  // the dark area around it
  EXPECT_FALSE(menu().parentLock->lockMenu->isVisible());

  openWith(2, 4, 1, 7);
  press(4);
  press(1);
  press(7);
  press(2);  // during the check
  // The fourth tap falls into the 0.2 s wait; it must neither overwrite an entry nor start a
  // second check.
  EXPECT_EQ(menu().parentLock->enteredDigits, (std::array<int, 3>{4, 1, 7}));
  EXPECT_EQ(sceneChanges().size(), 1u);
}

TEST_F(ParentLockTest, ACheckFromAnEarlierOpeningNeverOpensALaterOne) {
  openWith(2, 4, 1, 7);
  press(4);
  press(1);
  press(7);
  // Closes the lock while the check of the three right digits is still pending.
  menu().parentLock->bn_close_tapped();
  // Reopened at once with digits the old entries happen to match.
  openWith(2, 4, 1, 7);
  press(4);
  // Long enough for the old check to fire if closing had not disposed of it. The lock must also
  // stay open, since that check may not close it either.
  runtime->advance(1);
  EXPECT_TRUE(events("scene").empty()) << "one digit in this opening must not open the corner";
  EXPECT_TRUE(menu().parentLock->lockMenu->isVisible());
}

TEST_F(ParentLockTest, ASecondFingerCannotPressAnotherKeyWhileTheFirstIsDown) {
  openWith(2, 4, 1, 7);
  const kw::Rect four = menu().parentLock->digitButtons[3]->worldBoundingBox();
  const kw::Rect one = menu().parentLock->digitButtons[0]->worldBoundingBox();
  // The last argument is the finger. Finger 1 goes down and up on key 1 while finger 0 holds key
  // 4, and only the 4 is entered.
  runtime->touch(kw::TouchPhase::Began, {four.midX(), four.midY()}, 0);
  runtime->touch(kw::TouchPhase::Began, {one.midX(), one.midY()}, 1);
  runtime->touch(kw::TouchPhase::Ended, {one.midX(), one.midY()}, 1);
  runtime->touch(kw::TouchPhase::Ended, {four.midX(), four.midY()}, 0);
  EXPECT_EQ(menu().parentLock->inputCount, 1);
  EXPECT_EQ(menu().parentLock->enteredDigits[0], 4);
}

}  // namespace

namespace {

// The lock on a screen of its own: it reports what it was opened for and changes no screen.
class LockUnitTest : public kwtest::GameTest {
 protected:
  void SetUp() override {
    layer = stage(kw::make<kw::Layer>());
    lock =
        std::make_unique<kinderwink::ParentLock>(*layer, visible(), [this](int target) { reported.push_back(target); });
    events();
  }
  void enter(std::initializer_list<int> digits) {
    for (int d : digits) tapNode(*lock->digitButtons[static_cast<std::size_t>(d - 1)]);
    runtime->advance(0.5);
  }

  // Declared before the lock, so the lock is destroyed first, while the layer it was built on
  // still exists.
  std::shared_ptr<kw::Layer> layer;
  std::unique_ptr<kinderwink::ParentLock> lock;
  std::vector<int> reported;
};

TEST_F(LockUnitTest, ReportsUnlockedWithItsTargetOnlyForTheRightDigits) {
  script({3, 0, 6});  // 4, 1, 7
  lock->open(kinderwink::ParentLock::kFocusAreas);
  enter({1, 4, 7});
  EXPECT_TRUE(reported.empty()) << "a wrong order reports nothing";
  EXPECT_FALSE(lock->lockMenu->isVisible());

  // The first opening used up its three draws, so the second needs them scripted again.
  script({3, 0, 6});
  lock->open(kinderwink::ParentLock::kMoreApps);
  enter({4, 1, 7});
  // A list of exactly one target also proves that the failed try before it reported nothing late.
  EXPECT_EQ(reported, std::vector<int>{kinderwink::ParentLock::kMoreApps});
  EXPECT_FALSE(lock->lockMenu->isVisible());
  EXPECT_TRUE(events("scene").empty()) << "the screen it covers decides where the way leads";
}

}  // namespace
