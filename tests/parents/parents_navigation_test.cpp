/*
 * Walks the routes between the main menu and the two parents' screens by tapping nodes, and checks
 * the running layer, the recorded scene changes and rateCounter on the way. A bare events() call
 * throws away what was recorded so far, so a later list holds only the step under test. Screens
 * are fetched again through current() after a change, because an earlier reference belongs to the
 * scene that was replaced.
 */
#include <gtest/gtest.h>

#include "menus/main_menu_scene.h"
#include "parents/focus_areas_scene.h"
#include "parents/more_apps_scene.h"
#include "parents_fixture.h"

namespace {

using kinderwink::FocusAreasScene;
using kinderwink::MainMenuScene;
using kinderwink::MoreAppsScene;

class ParentsNavigationTest : public kwtest::ParentsTest {
 protected:
  // Taps the three digits the lock asks for and waits for the fade into the parents' corner.
  void solveLock(MainMenuScene& menu) {
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_TRUE(menu.parentLock->lockMenu->isVisible());
    // Digits count from 1 and the buttons from index 0, so digit 4 taps digitButtons[3].
    for (int digit : menu.parentLock->lockDigits)
      tapNode(*menu.parentLock->digitButtons[static_cast<std::size_t>(digit - 1)]);
    // The new layer is already the running one at this point, although its fade lasts a full
    // second; callers advance further before they go on.
    runtime->advance(0.3);
  }
};

TEST_F(ParentsNavigationTest, TheInfoButtonAndTheLockLeadToFocusAreasThenOnAndBackToTheMenu) {
  open<MainMenuScene>();
  events();
  tapNode(*current<MainMenuScene>().infoButton);
  solveLock(current<MainMenuScene>());
  EXPECT_EQ(runningLayer(), "FocusAreasScene");
  runtime->advance(1.0);
  auto list = events();
  EXPECT_EQ(sceneChanges(list), std::vector<nlohmann::json>{fadeTo("FocusAreasScene", 32, 199, 100)});
  EXPECT_EQ(rateCounter(), 1);

  tapNode(*current<FocusAreasScene>().moreItem);
  runtime->advance(1.1);
  EXPECT_EQ(runningLayer(), "MoreAppsScene");
  EXPECT_EQ(rateCounter(), 2);

  tapNode(*current<MoreAppsScene>().infoItem);
  runtime->advance(1.1);
  EXPECT_EQ(runningLayer(), "FocusAreasScene");
  EXPECT_EQ(rateCounter(), 3) << "also when reached from the more apps screen";

  tapNode(*current<FocusAreasScene>().moreItem);
  runtime->advance(1.1);
  EXPECT_EQ(rateCounter(), 1) << "the counter goes round 1, 2, 3, 1";

  events();
  tapNode(*current<MoreAppsScene>().closeItem);
  runtime->advance(1.1);
  list = events();
  EXPECT_EQ(runningLayer(), "MainMenuScene");
  EXPECT_EQ(sceneChanges(list), std::vector<nlohmann::json>{fadeTo("MainMenuScene", 255, 255, 255)});
  EXPECT_EQ(gm().category, 1);
}

TEST_F(ParentsNavigationTest, TheShowcaseButtonAndTheLockLeadToMoreAppsAndTheBackKeyToTheMenu) {
  open<MainMenuScene>();
  events();
  tapNode(*current<MainMenuScene>().showcaseButton);
  solveLock(current<MainMenuScene>());
  EXPECT_EQ(runningLayer(), "MoreAppsScene");
  runtime->advance(1.0);
  EXPECT_EQ(sceneChanges(events()), std::vector<nlohmann::json>{fadeTo("MoreAppsScene", 32, 199, 100)});
  EXPECT_EQ(rateCounter(), 1);

  runtime->key(kw::key::kBack);
  runtime->advance(1.1);
  EXPECT_EQ(runningLayer(), "MainMenuScene");
  EXPECT_EQ(sceneChanges(events()), std::vector<nlohmann::json>{fadeTo("MainMenuScene", 255, 255, 255)});
}

TEST_F(ParentsNavigationTest, TouchesDuringTheFadeOutReachNeitherScreen) {
  FocusAreasScene& screen = open<FocusAreasScene>();
  tapNode(*screen.moreItem);
  runtime->frame();
  // Drops the first tap's scene change, so the empty list below speaks for the second tap alone.
  events();
  // The fade has begun: a second tap where the more item was changes nothing.
  tapNode(*screen.moreItem);
  runtime->advance(1.1);
  EXPECT_EQ(sceneChanges(events()), std::vector<nlohmann::json>{});
  EXPECT_EQ(runningLayer(), "MoreAppsScene");
  // Opening the first screen counts 1 and the more apps screen 2; a second more apps screen would
  // have made it 3.
  EXPECT_EQ(rateCounter(), 2);
}

}  // namespace
