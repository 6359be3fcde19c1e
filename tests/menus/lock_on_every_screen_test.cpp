// The main menu and its parent lock on every shape of screen the launch lays the game out for:
// the lock must cover the whole screen and take every touch, its panel must be whole and
// touchable, and the menu's own background must leave no bare band.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "game_fixture.h"
#include "menus/main_menu_scene.h"

namespace {

using nlohmann::json;

struct Shape {
  kw::Size frame;
  kw::Size visible;  // what the launch makes of that frame
  const char* name;
};

void PrintTo(const Shape& shape, std::ostream* out) { *out << shape.name; }

const Shape kShapes[] = {
    {{1280, 720}, {1080, 640}, "Wide1280x720"},        {{2560, 1440}, {1080, 640}, "Wide2560x1440"},
    {{1920, 1080}, {1080, 640}, "Wide1920x1080"},      {{2048, 1536}, {1080, 640}, "Tablet2048x1536"},
    {{2048, 1152}, {1024, 576}, "Wide2048x1152"},      {{2048, 1000}, {1024, 500}, "Short2048x1000"},
    {{1024, 768}, {1024, 768}, "Tablet1024x768"},      {{1024, 800}, {1024, 800}, "Tall1024x800"},
    {{1024, 1079}, {1024, 1079}, "Tall1024x1079"},     {{1024, 600}, {1024, 600}, "Short1024x600"},
    {{768, 1024}, {768, 1024}, "Portrait768x1024"},    {{600, 1024}, {600, 1024}, "Portrait600x1024"},
    {{1280, 1024}, {1024, 819.2f}, "Square1280x1024"}, {{960, 500}, {960, 500}, "Short960x500"},
    {{800, 480}, {1080, 640}, "Small800x480"},
};

class LockOnEveryScreen : public kwtest::GameTest, public ::testing::WithParamInterface<Shape> {
 protected:
  LockOnEveryScreen() : GameTest(GetParam().frame) {}

  void SetUp() override {
    ASSERT_NEAR(visible().width, GetParam().visible.width, 0.01);
    ASSERT_NEAR(visible().height, GetParam().visible.height, 0.01);
    engine().director().replaceScene(kinderwink::MainMenuScene::createScene());
    runtime->frame();
    events();
  }

  kinderwink::MainMenuScene& menu() {
    auto* m = kw::nodeAs<kinderwink::MainMenuScene>(engine().director().runningScene()->children().front().get());
    if (!m) throw std::runtime_error("the main menu is not on screen");
    return *m;
  }
  static kw::Vec2 centreOf(const kw::Node& node) {
    const kw::Rect b = node.worldBoundingBox();
    return {b.midX(), b.midY()};
  }
  kw::Rect screen() { return {{0, 0}, visible()}; }

  static bool covers(const kw::Rect& outer, const kw::Rect& inner) {
    const float slack = 0.01f;
    return outer.minX() <= inner.minX() + slack && outer.minY() <= inner.minY() + slack &&
           outer.maxX() >= inner.maxX() - slack && outer.maxY() >= inner.maxY() - slack;
  }
  static std::string describe(const kw::Rect& r) {
    return "[" + std::to_string(r.minX()) + ", " + std::to_string(r.minY()) + " .. " + std::to_string(r.maxX()) + ", " +
           std::to_string(r.maxY()) + "]";
  }

  // Opens the lock with a tap on the info button (target 2) or the showcase (target 1), showing
  // 4, 1, 7.
  void openFrom(int target) {
    script({3, 0, 6});
    runtime->tap(centreOf(target == 2 ? static_cast<kw::Node&>(*menu().infoButton) : *menu().showcaseButton));
    ASSERT_TRUE(menu().parentLock->lockMenu->isVisible());
    ASSERT_EQ(menu().parentLock->lockTarget, target);
    ASSERT_EQ(menu().parentLock->lockDigits, (std::array<int, 3>{4, 1, 7}));
    events();
  }

  // Every part of the lock that shows or takes touches, with a name for messages.
  std::vector<std::pair<std::string, kw::MenuItemImage*>> lockParts() {
    std::vector<std::pair<std::string, kw::MenuItemImage*>> parts = {
        {"panel", menu().parentLock->lockBase.get()}, {"close button", menu().parentLock->lockClose.get()}};
    for (std::size_t i = 0; i < 9; ++i)
      parts.emplace_back("key " + std::to_string(i + 1), menu().parentLock->digitButtons[i].get());
    for (std::size_t i = 0; i < 3; ++i)
      parts.emplace_back("entry box " + std::to_string(i + 1), menu().parentLock->entryBoxes[i].get());
    return parts;
  }
};

TEST_P(LockOnEveryScreen, TheMenuBackgroundLeavesNoBareBand) {
  const kw::Rect background = menu().background->worldBoundingBox();
  EXPECT_TRUE(covers(background, screen())) << "background " << describe(background) << " on " << describe(screen());
}

TEST_P(LockOnEveryScreen, TheBackdropCoversTheScreenOpenAndWhileThePanelShakes) {
  openFrom(2);
  const kw::Rect still = menu().parentLock->lockBackdrop->worldBoundingBox();
  EXPECT_TRUE(covers(still, screen())) << "backdrop " << describe(still) << " on " << describe(screen());

  // Wrong digits: the lock shakes sideways for 0.2 s before it closes.
  for (int digit : {1, 4, 7})
    runtime->tap(centreOf(*menu().parentLock->digitButtons[static_cast<std::size_t>(digit - 1)]));
  runtime->advance(0.2);
  for (int step = 0; step < 12 && menu().parentLock->lockMenu->isVisible(); ++step) {
    const kw::Rect moving = menu().parentLock->lockBackdrop->worldBoundingBox();
    EXPECT_TRUE(covers(moving, screen())) << "backdrop " << describe(moving) << " at step " << step;
    runtime->frame();
  }
  EXPECT_FALSE(menu().parentLock->lockMenu->isVisible());
}

TEST_P(LockOnEveryScreen, EveryPartOfThePanelIsWhollyOnScreenAndTakesItsOwnTouch) {
  openFrom(2);
  for (const auto& [name, part] : lockParts()) {
    const kw::Rect box = part->worldBoundingBox();
    EXPECT_TRUE(covers(screen(), box)) << name << " " << describe(box) << " on " << describe(screen());
  }
  // A finger on the middle of each button presses that button and nothing over or under it.
  std::vector<kw::MenuItemImage*> buttons{menu().parentLock->lockClose.get()};
  for (const auto& key : menu().parentLock->digitButtons) buttons.push_back(key.get());
  for (kw::MenuItemImage* button : buttons) {
    runtime->touch(kw::TouchPhase::Began, centreOf(*button));
    EXPECT_TRUE(button->isSelected()) << "tag " << button->tag();
    EXPECT_FALSE(menu().parentLock->lockBackdrop->isSelected());
    runtime->touch(kw::TouchPhase::Cancelled, centreOf(*button));
  }
  // The three digits, tapped, open the corner screen the info button asked for.
  for (int digit : {4, 1, 7})
    runtime->tap(centreOf(*menu().parentLock->digitButtons[static_cast<std::size_t>(digit - 1)]));
  runtime->advance(0.5);
  const auto scenes = events("scene");
  ASSERT_EQ(scenes.size(), 1u);
  EXPECT_EQ(scenes[0]["layer"], "FocusAreasScene");
}

TEST_P(LockOnEveryScreen, TheCloseButtonClosesTheLock) {
  openFrom(2);
  runtime->touch(kw::TouchPhase::Began, centreOf(*menu().parentLock->lockClose));
  ASSERT_TRUE(menu().parentLock->lockClose->isSelected()) << "the touch went to something else";
  runtime->touch(kw::TouchPhase::Ended, centreOf(*menu().parentLock->lockClose));
  EXPECT_FALSE(menu().parentLock->lockMenu->isVisible());
}

// Taps on the buttons under the lock and along every edge of the screen: each closes the lock
// (the rule for taps around the panel) and none reaches the menu under it, which would open the
// lock again with new digits, click, and change where a solved lock leads.
TEST_P(LockOnEveryScreen, ATapAnywhereAroundThePanelClosesTheLockAndReachesNothingUnderIt) {
  for (int target : {1, 2}) {
    const float W = visible().width, H = visible().height;
    const kw::Vec2 other = centreOf(target == 2 ? static_cast<kw::Node&>(*menu().showcaseButton) : *menu().infoButton);
    const kw::Vec2 own = centreOf(target == 2 ? static_cast<kw::Node&>(*menu().infoButton) : *menu().showcaseButton);
    const kw::Vec2 points[] = {other,
                               own,
                               {1, 1},
                               {W - 1, 1},
                               {1, H - 1},
                               {W - 1, H - 1},
                               {W / 2, 1},
                               {W / 2, H - 1},
                               {1, H / 2},
                               {W - 1, H / 2},
                               {W / 2, H - 5},
                               {W / 2, 5},
                               // Just past the corners, where the showcase button reaches.
                               {-5, -5},
                               {-5, H + 5}};
    for (const kw::Vec2 point : points) {
      SCOPED_TRACE("target " + std::to_string(target) + " tap at " + std::to_string(point.x) + ", " +
                   std::to_string(point.y));
      openFrom(target);
      ASSERT_FALSE(menu().parentLock->lockBase->worldBoundingBox().containsPoint(point)) << "the test taps the panel";
      script({1, 4, 8});  // digits a second opening would show
      runtime->tap(point);
      EXPECT_FALSE(menu().parentLock->lockMenu->isVisible());
      EXPECT_EQ(menu().parentLock->lockTarget, target);
      EXPECT_EQ(menu().parentLock->lockDigits, (std::array<int, 3>{4, 1, 7}));
      const auto after = events();
      EXPECT_TRUE(effects(after).empty()) << "a button under the lock clicked";
      for (const json& e : after) EXPECT_NE(e.value("kind", ""), "analytics") << e.dump();
      engine().random().clear();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, LockOnEveryScreen, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<Shape>& shape) { return std::string(shape.param.name); });

}  // namespace
