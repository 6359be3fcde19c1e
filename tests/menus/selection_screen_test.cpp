/*
 * Opens the selection screen on a prepared game manager and store, then checks what the opening
 * changes and how category taps, swipes, the back button and the back key behave. A category tap
 * fills the game manager's lists at once, while the change of screen is recorded with the next
 * frame, so state is checked right after a tap and scenes after a frame. Tests that touch moving
 * parts first wait 1.2 s, because the strip scrolls by itself shortly after opening.
 */
#include <gtest/gtest.h>

#include "game_fixture.h"
#include "menus/selection_screen.h"

namespace {

using nlohmann::json;

class SelectionTest : public kwtest::GameTest {
 protected:
  // The reference belongs to the scene now running; opening again replaces that scene, so loops
  // fetch a new one on each turn.
  kinderwink::SelectionScreen& open() {
    engine().director().replaceScene(kinderwink::SelectionScreen::createScene());
    runtime->frame();
    return screen();
  }
  kinderwink::SelectionScreen& screen() {
    return *kw::nodeAs<kinderwink::SelectionScreen>(engine().director().runningScene()->children().front().get());
  }
};

TEST_F(SelectionTest, OpeningShowsTheFeedAndEmptiesTheGameManagersLists) {
  // Filled beforehand, so that finding the lists empty later shows the opening cleared them.
  gm().minigameVector = {1, 2};
  gm().completedgameVector = {3};
  open();
  const auto all = events();
  ASSERT_FALSE(all.empty());
  std::vector<std::string> host;
  bool screenView = false;
  for (const auto& e : all) {
    if (e["kind"] == "host") host.push_back(e["method"]);
    if (e["kind"] == "analytics" && e["what"] == "screen") screenView = e["name"] == "SCREEN: Selection";
  }
  EXPECT_EQ(host, std::vector<std::string>{"showKidozFeed"});
  EXPECT_TRUE(screenView);
  EXPECT_TRUE(gm().minigameVector.empty());
  EXPECT_TRUE(gm().completedgameVector.empty());
}

TEST_F(SelectionTest, AnAbortedCounterAtThreeRequestsOneInterstitialAndWrapsToZero) {
  for (int stored : {0, 1, 2, 3}) {
    // Stored before opening, because the opening is what reads it. A 3 asks for the interstitial
    // and goes back to 0; 0, 1 and 2 stay as they were, so opening does not count up.
    engine().store().setIntegerForKey("kidozCounter-Aborted", stored);
    open();
    int interstitials = 0;
    for (const auto& e : events("host")) interstitials += e["method"] == "showKidozInterstitial";
    EXPECT_EQ(interstitials, stored == 3 ? 1 : 0) << stored;
    EXPECT_EQ(engine().store().getIntegerForKey("kidozCounter-Aborted"), stored == 3 ? 0 : stored);
  }
}

TEST_F(SelectionTest, TheStripScrollsToTheCurrentCategoryAMomentAfterOpening) {
  struct Case {
    int category;
    float percent;
  };
  // Category numbers do not follow the order on the strip: 15 belongs to the seventh button and
  // lands at 39.75%, while 14 sits at the far end. Categories 0 and 17 leave the strip at its
  // start.
  for (Case c : {Case{1, 0}, Case{0, 0}, Case{9, 67.04f}, Case{14, 100}, Case{15, 39.75f}, Case{17, 0}}) {
    gm().category = c.category;
    auto& s = open();
    runtime->advance(0.05);
    EXPECT_EQ(s.scrollView->contentOffset().x, 0) << "nothing moves before 0.1 s";
    // Brings the time to 1.15 s, by which the scroll has come to rest.
    runtime->advance(1.1);
    EXPECT_NEAR(s.scrollView->scrolledPercent(), c.percent, 0.01) << c.category;
  }
}

TEST_F(SelectionTest, TheButtonsStandInTheirOnScreenOrderAndTheSeventhStartsFlowers) {
  auto& s = open();
  for (std::size_t i = 1; i < s.categoryButtons.size(); ++i)
    EXPECT_GT(s.categoryButtons[i]->position().x, s.categoryButtons[i - 1]->position().x);
  // The index is the place on the strip, the tag is the category the button starts.
  EXPECT_EQ(s.categoryButtons[6]->tag(), 15);
  EXPECT_FLOAT_EQ(s.categoryButtons[0]->scale(), 0.9f);
  events();
  tapNode(*s.categoryButtons[6]);
  EXPECT_EQ(gm().category, 15);
  EXPECT_EQ(gm().minigameVector.size(), 7u) << "the controller took its first game";
  EXPECT_EQ(gm().objectVector.size(), 7u);
  const auto all = events();
  // Each matching event overwrites the flag, so the last one decides.
  bool label = false;
  for (const auto& e : all)
    if (e["kind"] == "analytics" && e["what"] == "event")
      label = e["category"] == "SELECTION SCREEN" && e["action"] == "button tap" && e["label"] == "FLOWERS tapped";
  EXPECT_TRUE(label);
  runtime->frame();
  const auto scenes = events("scene");
  ASSERT_EQ(scenes.size(), 1u);
  EXPECT_EQ(scenes[0]["layer"], "CategoryScene");
  EXPECT_EQ(scenes[0]["color"], json({250, 226, 141}));
  EXPECT_FLOAT_EQ(scenes[0]["duration"].get<float>(), 0.5f);
}

TEST_F(SelectionTest, ASwipeAlongTheStripNeverStartsACategory) {
  auto& s = open();
  // Lets the opening scroll end; otherwise the box read below could be out of date when the finger
  // lands.
  runtime->advance(1.2);
  events();
  const kw::Rect b = s.categoryButtons[0]->worldBoundingBox();
  runtime->drag({b.midX(), b.midY()}, {b.midX() - 400, b.midY()}, 0.4);
  runtime->advance(1);
  EXPECT_TRUE(events("scene").empty());
  // The offset goes negative as the content moves left. This shows the swipe really scrolled, so
  // the missing scene change is not due to a touch that hit nothing.
  EXPECT_LT(s.scrollView->contentOffset().x, -100);
}

TEST_F(SelectionTest, BackButtonAndBackKeyLeaveForTheMainMenu) {
  for (bool key : {false, true}) {
    auto& s = open();
    events();
    if (key)
      runtime->key(kw::key::kBack);
    else
      tapNode(*s.backButton);
    runtime->frame();
    const auto all = events();
    std::vector<json> scenes;
    for (const auto& e : all)
      if (e["kind"] == "scene") scenes.push_back(e);
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0]["layer"], "MainMenuScene");
    EXPECT_FLOAT_EQ(scenes[0]["duration"].get<float>(), 0.5f);
    const auto fx = effects(all);
    ASSERT_FALSE(fx.empty());
    // The two ways out differ in their first sound, though both lead to the same screen with the
    // same fade.
    EXPECT_EQ(fx.front(), key ? "audio/button.mp3" : "audio/others/sound_button.mp3");
  }
}

TEST_F(SelectionTest, TwoCategoriesTappedInOneFrameStartOnlyTheFirst) {
  auto& s = open();
  runtime->advance(1.2);
  events();
  // Two fingers on two buttons, lifted before the frame ends.
  const kw::Rect first = s.categoryButtons[0]->worldBoundingBox(), second = s.categoryButtons[1]->worldBoundingBox();
  // Both fingers are down before either lifts, and both lift with no frame between, so the second
  // tap arrives before the first one's change of screen has happened.
  runtime->touch(kw::TouchPhase::Began, {first.midX(), first.midY()}, 0);
  runtime->touch(kw::TouchPhase::Began, {second.midX(), second.midY()}, 1);
  runtime->touch(kw::TouchPhase::Ended, {first.midX(), first.midY()}, 0);
  runtime->touch(kw::TouchPhase::Ended, {second.midX(), second.midY()}, 1);
  runtime->frame();
  EXPECT_EQ(gm().category, s.categoryButtons[0]->tag());
  EXPECT_EQ(gm().minigameVector.size(), 7u) << "one playthrough primed, its first kind taken";
  EXPECT_EQ(gm().objectVector.size(), 7u);
  int taps = 0;
  // The default keeps events without a category field from throwing; they count as 0.
  for (const auto& e : events("analytics")) taps += e.value("category", "") == "SELECTION SCREEN";
  EXPECT_EQ(taps, 1);
}

TEST_F(SelectionTest, ACategoryAndTheBackButtonInOneFrameLeaveOnceForTheCategory) {
  auto& s = open();
  runtime->advance(1.2);
  events();
  // No frame runs between the two taps, so the back button is hit while the category's exit is
  // still pending, and the first exit must win.
  tapNode(*s.categoryButtons[0]);
  tapNode(*s.backButton);
  runtime->frame();
  std::vector<json> scenes = events("scene");
  ASSERT_EQ(scenes.size(), 1u);
  EXPECT_EQ(scenes[0]["layer"], "CategoryScene");
}

}  // namespace
