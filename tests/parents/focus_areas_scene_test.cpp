/*
 * Opens the focus areas screen through the parents fixture and checks its layout, the areas, the
 * corner items, the back key, the rate counter and the sound switches. Areas are numbered from 1
 * while the lists that hold their items and highlights start at 0, so the code shifts by one
 * between them. Tests drop the opening's events, act, and compare the rest as whole lists, which
 * makes the order count and lets no extra event slip by. What the screen does at once is checked
 * before time advances, since afterwards another screen may have taken its place.
 */
#include <gtest/gtest.h>

#include "parents/focus_areas_scene.h"
#include "parents_fixture.h"

namespace {

using kinderwink::FocusAreasScene;

class FocusAreasTest : public kwtest::ParentsTest {
 protected:
  // A point where a tap reaches area k's item and no item drawn over it.
  kw::Vec2 pointOnArea(FocusAreasScene& screen, int k) {
    // Collects what may lie over area k: the areas with higher numbers, which are drawn later, and
    // the three corner items. For the last area the loop adds nothing and the corners remain.
    std::vector<kw::Rect> above;
    for (int later = k + 1; later <= FocusAreasScene::kAreas; ++later)
      above.push_back(screen.focusAreaItems[static_cast<std::size_t>(later - 1)]->worldBoundingBox());
    for (const auto& corner : {screen.privacyItem, screen.moreItem, screen.closeItem})
      above.push_back(corner->worldBoundingBox());
    // An empty result means no spot is left where a tap would reach this area alone; the throw
    // names the area instead of letting a tap go to its neighbour.
    const auto p = pointOnlyOn(screen.focusAreaItems[static_cast<std::size_t>(k - 1)]->worldBoundingBox(), above);
    if (!p) throw std::runtime_error("area " + std::to_string(k) + " is covered everywhere");
    return *p;
  }

  // Returns area numbers, not indexes, so {4} means the fourth highlight is the only one showing.
  std::vector<int> visibleHighlights(FocusAreasScene& screen) {
    std::vector<int> out;
    for (std::size_t i = 0; i < screen.highlights.size(); ++i)
      if (screen.highlights[i]->isVisible()) out.push_back(static_cast<int>(i) + 1);
    return out;
  }

  // True when all three show. Its opposite would hold with just one hidden, so tests that expect
  // them gone check each by itself.
  static bool cornerItemsVisible(FocusAreasScene& screen) {
    return screen.privacyItem->isVisible() && screen.moreItem->isVisible() && screen.closeItem->isVisible();
  }
};

TEST_F(FocusAreasTest, OpensOnAreaOneWithItsScreenViewAndTheAreasLaidOutOnTheBackground) {
  FocusAreasScene& screen = open<FocusAreasScene>();
  const auto list = events();
  ASSERT_FALSE(only(list, "analytics").empty());
  // The time is stripped from the event so that it can be compared with a fixed object.
  EXPECT_EQ(untimed(only(list, "analytics")).front(),
            (nlohmann::json{{"kind", "analytics"}, {"what", "screen"}, {"name", "SCREEN: Focus Areas"}}));
  EXPECT_EQ(only(list, "analytics").size(), 1u) << "opening sends no event";

  const kw::Size v = visible();
  EXPECT_EQ(screen.background->pictureName(), "0_moreSection/bgs/bg_focusArea_1.png");
  EXPECT_EQ(screen.background->position(), (kw::Vec2{v.width / 2, v.height / 2}));
  EXPECT_EQ(visibleHighlights(screen), std::vector<int>{1});

  // The offsets are fractions of the background's size on screen, measured from the middle of the
  // screen. Area 1 stands 0.18 of the width to the left and 0.322 of the height up, and the rest
  // follow clockwise, ending with area 6 at the far left.
  const kw::Size bg = screen.background->boundingBox().size;
  const float fx[] = {-0.18f, 0.18f, 0.306f, 0.18f, -0.18f, -0.306f};
  const float fy[] = {0.322f, 0.322f, 0.0f, -0.322f, -0.322f, 0.0f};
  for (std::size_t i = 0; i < 6; ++i) {
    const kw::Vec2 p = screen.focusAreaItems[i]->position();
    EXPECT_NEAR(p.x, v.width / 2 + fx[i] * bg.width, 0.01) << "area " << i + 1;
    EXPECT_NEAR(p.y, v.height / 2 + fy[i] * bg.height, 0.01) << "area " << i + 1;
    EXPECT_EQ(screen.highlights[i]->pictureName(), FocusAreasScene::areaItemPicture(static_cast<int>(i) + 1, true));
    EXPECT_EQ(screen.highlights[i]->parent(), screen.focusAreaItems[i].get());
    const kw::Size item = screen.focusAreaItems[i]->contentSize();
    // A highlight is a child of its item, so its position is in the item's own coordinates: half
    // the content size is the middle of the item, wherever that stands on the screen.
    EXPECT_EQ(screen.highlights[i]->position(), (kw::Vec2{item.width / 2, item.height / 2}));
  }

  const kw::Size p = screen.privacyItem->boundingBox().size;
  const kw::Size m = screen.moreItem->boundingBox().size;
  const kw::Size c = screen.closeItem->boundingBox().size;
  // Positions are centres, so half an item's size from the edges puts it flush in its corner. The
  // close item below stands a full width and height in, which leaves half its size free on both
  // sides.
  EXPECT_EQ(screen.privacyItem->position(), (kw::Vec2{p.width / 2, p.height / 2}));
  EXPECT_EQ(screen.moreItem->position(), (kw::Vec2{v.width - m.width / 2, m.height / 2}));
  EXPECT_EQ(screen.closeItem->position(), (kw::Vec2{v.width - c.width, v.height - c.height}));
  // The background must stay below both menus, or it would hide the items.
  EXPECT_EQ(screen.background->localZOrder(), 1);
  EXPECT_EQ(screen.cornerMenu->localZOrder(), 10);
  EXPECT_EQ(screen.focusMenu->localZOrder(), 10);
}

TEST_F(FocusAreasTest, TapOnAreaFourLeavesOnlyTheFourthHighlightAndItsBackground) {
  FocusAreasScene& screen = open<FocusAreasScene>();
  events();
  // The middle of an area can lie under a neighbour, so the tap goes to a point that belongs to
  // this area alone.
  runtime->tap(pointOnArea(screen, 4));
  const auto list = untimed(events());
  EXPECT_EQ(visibleHighlights(screen), std::vector<int>{4});
  EXPECT_EQ(screen.background->pictureName(), "0_moreSection/bgs/bg_focusArea_4.png");
  // The full list, in order: the analytics event, then the click. A change of screen or a second
  // event would fail here.
  EXPECT_EQ(without(list, "log"),
            (std::vector<nlohmann::json>{analyticsEvent("FOCUS AREAS", "area selected", "HAND-EYE COORDINATION"),
                                         clickEvent()}));
  EXPECT_EQ(runningLayer(), "FocusAreasScene") << "an area does not leave the screen";
}

TEST_F(FocusAreasTest, EveryAreaSendsItsTitleAndShowsItsBackgroundAlsoWhenTappedAgain) {
  FocusAreasScene& screen = open<FocusAreasScene>();
  const char* titles[] = {"FUN AND ENGAGEMENT",    "LANGUAGE SKILLS", "COGNITIVE SKILLS",
                          "HAND-EYE COORDINATION", "CONCENTRATION",   "ACTIVE LEARNERS"};
  // Visits each area in mixed order, taps 4 twice running, and ends on 1 again, so both a repeated
  // tap and a return to an earlier area must send the event and show the background.
  for (int k : {2, 3, 1, 6, 5, 4, 4, 1}) {
    // On the first turn this drops the opening's events, which include a screen view that would
    // spoil the count of 1.
    events();
    runtime->tap(pointOnArea(screen, k));
    const auto analytics = untimed(only(events(), "analytics"));
    ASSERT_EQ(analytics.size(), 1u) << "area " << k;
    EXPECT_EQ(analytics[0], analyticsEvent("FOCUS AREAS", "area selected", titles[k - 1])) << "area " << k;
    EXPECT_EQ(visibleHighlights(screen), std::vector<int>{k});
    EXPECT_EQ(screen.background->pictureName(), FocusAreasScene::areaBackground(k));
  }
}

TEST_F(FocusAreasTest, BackKeyDoesExactlyWhatTheCloseButtonDoes) {
  FocusAreasScene& first = open<FocusAreasScene>();
  events();
  runtime->key(kw::key::kBack);
  // Checked before time advances: the items vanish with the key press itself, and after the wait
  // this screen has been replaced and the reference must not be used.
  EXPECT_FALSE(first.privacyItem->isVisible());
  EXPECT_FALSE(first.moreItem->isVisible());
  EXPECT_FALSE(first.closeItem->isVisible());
  runtime->advance(1.1);
  const auto byKey = untimed(events());
  EXPECT_EQ(runningLayer(), "MainMenuScene");

  // The first screen has given way to the main menu, so the button gets a new one.
  FocusAreasScene& second = open<FocusAreasScene>();
  events();
  tapNode(*second.closeItem);
  EXPECT_FALSE(second.privacyItem->isVisible());
  EXPECT_FALSE(second.moreItem->isVisible());
  EXPECT_FALSE(second.closeItem->isVisible());
  // The same wait as for the key, because both lists run on into the main menu's opening and must
  // end at the same point to be equal.
  runtime->advance(1.1);
  const auto byButton = untimed(events());
  EXPECT_EQ(runningLayer(), "MainMenuScene");

  ASSERT_FALSE(only(byKey, "log").empty());
  EXPECT_EQ(only(byKey, "log").front()["line"], "Key with keycode 6 pressed");
  // The key press adds its log line; with log lines left out, the two ways must match event for
  // event.
  EXPECT_EQ(without(byKey, "log"), without(byButton, "log"));
  // What both did, in order: the event, the click, then the fade through white to the menu.
  const auto analytics = only(byButton, "analytics");
  ASSERT_FALSE(analytics.empty());
  EXPECT_EQ(analytics.front(), analyticsEvent("FOCUS AREAS", "button tap", "CLOSE BUTTON tapped"));
  ASSERT_FALSE(effects(byButton).empty());
  EXPECT_EQ(effects(byButton).front(), "audio/button.mp3");
  EXPECT_EQ(sceneChanges(byButton), std::vector<nlohmann::json>{fadeTo("MainMenuScene", 255, 255, 255)});
}

TEST_F(FocusAreasTest, OtherKeysAreOnlyLogged) {
  FocusAreasScene& screen = open<FocusAreasScene>();
  events();
  runtime->key(kw::key::kEnter);
  runtime->advance(0.1);
  const auto list = untimed(events());
  // The log line is the whole list: no sound, no analytics and no change of screen.
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["line"], "Key with keycode " + std::to_string(kw::key::kEnter) + " pressed");
  EXPECT_TRUE(cornerItemsVisible(screen));
  EXPECT_EQ(runningLayer(), "FocusAreasScene");
}

TEST_F(FocusAreasTest, MoreItemHidesNothingAndFadesToTheMoreAppsScreen) {
  FocusAreasScene& screen = open<FocusAreasScene>();
  events();
  tapNode(*screen.moreItem);
  // Unlike the close item, this one leaves the corner items showing while the change is under way.
  EXPECT_TRUE(cornerItemsVisible(screen));
  runtime->advance(1.1);
  const auto list = untimed(events());
  // At least one rather than exactly one, since the list may also hold events of the next screen;
  // the first entry is the tap's own.
  ASSERT_GE(only(list, "analytics").size(), 1u);
  EXPECT_EQ(only(list, "analytics")[0], analyticsEvent("FOCUS AREAS", "button tap", "APPS BUTTON tapped"));
  ASSERT_FALSE(effects(list).empty());
  EXPECT_EQ(effects(list)[0], "audio/button.mp3");
  EXPECT_EQ(sceneChanges(list), std::vector<nlohmann::json>{fadeTo("MoreAppsScene", 0, 165, 249)});
  EXPECT_EQ(runningLayer(), "MoreAppsScene");
}

TEST_F(FocusAreasTest, PrivacyItemOpensThePrivacyPolicyAndStaysOnScreen) {
  FocusAreasScene& screen = open<FocusAreasScene>();
  events();
  tapNode(*screen.privacyItem);
  runtime->advance(1.1);
  const auto list = untimed(events());
  // Three events in this order and nothing more, so the link is opened without a change of screen.
  // The address is taken from the settings, so the test follows a change made there.
  EXPECT_EQ(without(list, "log"),
            (std::vector<nlohmann::json>{analyticsEvent("FOCUS AREAS", "button tap", "PRIVACY POLICY tapped"),
                                         clickEvent(),
                                         {{"kind", "link"}, {"url", app->settings().privacyPolicyUrl}}}));
  EXPECT_TRUE(cornerItemsVisible(screen));
  EXPECT_EQ(runningLayer(), "FocusAreasScene");
}

TEST_F(FocusAreasTest, ButtonSoundPlaysWhatever_soundOn_Says) {
  // Set before the opening, so the screen runs with it from the start; each tap below must still
  // click once.
  gm().soundOn = 0;
  FocusAreasScene& screen = open<FocusAreasScene>();
  events();
  runtime->tap(pointOnArea(screen, 2));
  EXPECT_EQ(effects(events()), std::vector<std::string>{"audio/button.mp3"});
  tapNode(*screen.privacyItem);
  EXPECT_EQ(effects(events()), std::vector<std::string>{"audio/button.mp3"});
  tapNode(*screen.moreItem);
  // Read before any time passes, so sounds of the next screen cannot mix in.
  EXPECT_EQ(effects(events()), std::vector<std::string>{"audio/button.mp3"});
  runtime->advance(1.1);
  // The tap on the more item led away, so the back key needs a newly opened screen.
  open<FocusAreasScene>();
  events();
  runtime->key(kw::key::kBack);
  EXPECT_EQ(effects(events()), std::vector<std::string>{"audio/button.mp3"});
}

TEST_F(FocusAreasTest, EachOpeningAdvancesTheRateCounterOnce) {
  EXPECT_EQ(rateCounter(), 0);
  open<FocusAreasScene>();
  EXPECT_EQ(rateCounter(), 1);
  const auto sets = untimed(only(events(), "store"));
  // Counts the writes of the value 1: one opening must store it exactly once, which the counter's
  // final value alone would not show.
  EXPECT_EQ(std::count(sets.begin(), sets.end(),
                       nlohmann::json{{"kind", "store"}, {"op", "set"}, {"key", "rateCounter"}, {"value", 1}}),
            1);
  // Fetches the screen opened above, because opening it again would advance the counter.
  FocusAreasScene& screen = current<FocusAreasScene>();
  runtime->tap(pointOnArea(screen, 3));
  tapNode(*screen.privacyItem);
  runtime->advance(0.5);
  EXPECT_EQ(rateCounter(), 1) << "only an opening counts";
  // From 1 the openings give 2, then 3, then 1 again: after 3 the counter wraps to 1, not to the 0
  // it had before the first opening.
  for (int expected : {2, 3, 1}) {
    open<FocusAreasScene>();
    EXPECT_EQ(rateCounter(), expected);
  }
}

}  // namespace

namespace {

// The sound switches sit in the upper left corner over nothing else of the screen.
TEST_F(FocusAreasTest, SoundSwitchesCoverNoneOfTheScreensOtherItems) {
  FocusAreasScene& screen = open<FocusAreasScene>();
  // Stops the test here if the screen has no switches, since they are dereferenced below.
  ASSERT_NE(screen.soundSwitches, nullptr);
  const kw::Size v = visible();
  std::vector<kw::Rect> others;
  for (const auto& item : screen.focusAreaItems) others.push_back(item->worldBoundingBox());
  for (const auto& corner : {screen.privacyItem, screen.moreItem, screen.closeItem})
    others.push_back(corner->worldBoundingBox());
  const auto& switches = {screen.soundSwitches->musicItem(), screen.soundSwitches->voiceItem()};
  // Boxes already checked. The first switch finds it empty and the second is compared with the
  // first, so the two cannot overlap each other.
  std::vector<kw::Rect> mine;
  for (const auto& item : switches) {
    const kw::Rect box = item->worldBoundingBox();
    // Together the four bounds keep the whole box inside the upper left quarter of the screen: not
    // past the left or top edge, and short of both middle lines.
    EXPECT_GE(box.minX(), 0);
    EXPECT_LE(box.maxY(), v.height);
    EXPECT_LT(box.maxX(), v.width / 2) << "left half";
    EXPECT_GT(box.minY(), v.height / 2) << "upper half";
    for (const kw::Rect& other : others) EXPECT_FALSE(box.intersects(other));
    for (const kw::Rect& earlier : mine) EXPECT_FALSE(box.intersects(earlier));
    mine.push_back(box);
  }
}

}  // namespace
