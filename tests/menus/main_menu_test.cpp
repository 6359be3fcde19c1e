/*
 * Puts the main menu on the director of a launched game and judges it by the events the engine
 * records: scene changes, sounds, analytics, host calls and log lines. Reading events() also
 * empties the record, so a test calls it once to drop what came before and again to see what its
 * own action caused. Effects of a touch or key are recorded at once, but a change of screen shows
 * up after the next frame, so tests run a frame before they look for one.
 */
#include <gtest/gtest.h>

#include "game_fixture.h"
#include "kw/scene.h"
#include "menus/main_menu_scene.h"
#include "menus/splash_scene.h"

namespace {

using nlohmann::json;

class MainMenuTest : public kwtest::GameTest {
 protected:
  // Looks the menu up afresh on each call, so a test keeps no reference to a menu that a later
  // scene change has replaced. A running scene whose front child is of another type gives null
  // here, and the throw turns that into a readable failure.
  kinderwink::MainMenuScene& menu() {
    auto* m = kw::nodeAs<kinderwink::MainMenuScene>(engine().director().runningScene()->children().front().get());
    if (!m) throw std::runtime_error("the main menu is not on screen");
    return *m;
  }
  // Opens the main menu as the splash does, and waits for its fade to end.
  void openMenu() {
    engine().director().replaceScene(kinderwink::MainMenuScene::createScene());
    runtime->frame();
    // Discards what the opening itself recorded, so the first read in a test holds nothing but the
    // test's own effects.
    events();
  }
  // Press and release are separate helpers because some buttons react to the press and others to
  // the release.
  void touchBegan(const kw::Node& n) {
    const kw::Rect b = n.worldBoundingBox();
    runtime->touch(kw::TouchPhase::Began, {b.midX(), b.midY()});
  }
  void touchEnded(const kw::Node& n) {
    const kw::Rect b = n.worldBoundingBox();
    runtime->touch(kw::TouchPhase::Ended, {b.midX(), b.midY()});
  }
};

TEST_F(MainMenuTest, TheSplashHandsOverToTheMenuAfterOneSecondOnce) {
  // The fixture launched the game and let 0.1 s pass.
  ASSERT_EQ(engine().director().runningScene()->children().front()->typeName(), "SplashScene");
  // With the 0.1 s already gone this makes 0.95 s, just short of the second; the next 0.1 s
  // crosses it.
  runtime->advance(0.85);
  EXPECT_TRUE(events("scene").empty());
  runtime->advance(0.1);
  auto scenes = events("scene");
  ASSERT_EQ(scenes.size(), 1u);
  EXPECT_EQ(scenes[0]["layer"], "MainMenuScene");
  EXPECT_EQ(scenes[0]["transition"], "fade");
  EXPECT_FLOAT_EQ(scenes[0]["duration"].get<float>(), 0.5f);
  EXPECT_EQ(scenes[0]["color"], json({0, 0, 0}));
  // A change can happen only on a frame, hence a tolerance of one frame at 60 per second.
  EXPECT_NEAR(scenes[0]["t"].get<double>(), 1.0, 1.0 / 60);
  runtime->advance(5);
  EXPECT_TRUE(events("scene").empty());
}

TEST_F(MainMenuTest, OpeningTheMenuHidesTheFeedStartsItsTuneAndResetsTheCategory) {
  gm().category = 9;
  // No frame is run before the read, so these events come from building the scene and handing it
  // over, not from later updates.
  engine().director().replaceScene(kinderwink::MainMenuScene::createScene());
  const auto all = events();
  std::vector<json> host, audio;
  for (const auto& e : all) {
    if (e["kind"] == "host") host.push_back(e);
    if (e["kind"] == "audio") audio.push_back(e);
  }
  ASSERT_EQ(host.size(), 1u);
  EXPECT_EQ(host[0]["method"], "hideKidozFeed");
  ASSERT_EQ(audio.size(), 4u);
  EXPECT_EQ(audio[0]["op"], "stopMusic");
  EXPECT_EQ(audio[1]["op"], "preloadMusic");
  EXPECT_EQ(audio[2]["op"], "music");
  EXPECT_EQ(audio[2]["path"], "audio/bg/bg_mainMenu.mp3");
  EXPECT_EQ(audio[2]["loop"], true);
  EXPECT_EQ(audio[3]["volume"], 1.0);
  EXPECT_EQ(gm().category, 1);
}

TEST_F(MainMenuTest, TheShowcaseNeverShowsPictureFourAndShowsPictureOneInItsPlace) {
  // The picture is the draw modulo 10, plus 1, with 4 turned into 1. So 13 gives 3, then 4, then
  // 1, and 4294967295 gives 5, then 6.
  const std::pair<std::uint32_t, int> draws[] = {{0, 1}, {3, 1}, {13, 1}, {1, 2}, {4, 5}, {9, 10}, {4294967295u, 6}};
  for (auto [value, picture] : draws) {
    script({value});
    openMenu();
    nlohmann::json j;
    menu().showcase->describe(j);
    EXPECT_EQ(j["texture"], "mainMenu/appShowcase/appShowcase_" + std::to_string(picture) + ".png") << value;
  }
}

TEST_F(MainMenuTest, ShowcaseAndInfoReactWhenATouchBeginsAndOpenTheLockForTheirTarget) {
  openMenu();
  touchBegan(*menu().showcaseButton);
  EXPECT_TRUE(menu().lockMenu->isVisible());
  EXPECT_EQ(menu().lockTarget, 1);
  EXPECT_EQ(effects(events()), std::vector<std::string>{"audio/button.mp3"});
  // The finger is lifted in the corner, off the button, and the lock closed by hand, so the info
  // button is pressed with no lock over it.
  runtime->touch(kw::TouchPhase::Ended, {1, 1});
  menu().bn_close_tapped();

  touchBegan(*menu().infoButton);
  EXPECT_EQ(menu().lockTarget, 2);
  const auto after = events();
  // This read also spans the release and the close, hence two clicks where the press above gave
  // one.
  EXPECT_EQ(effects(after), (std::vector<std::string>{"audio/button.mp3", "audio/button.mp3"}));
  bool analytics = false;
  for (const auto& e : after)
    if (e["kind"] == "analytics") analytics = e["label"] == "MORE BUTTON tapped" && e["category"] == "MAIN MENU";
  EXPECT_TRUE(analytics);
}

TEST_F(MainMenuTest, ThePlayButtonReactsOnlyWhenTheTouchEndsOnIt) {
  openMenu();
  touchBegan(*menu().playButton);
  runtime->touch(kw::TouchPhase::Ended, {5, 5});
  runtime->frame();
  EXPECT_TRUE(events("scene").empty());

  touchBegan(*menu().playButton);
  touchEnded(*menu().playButton);
  // Read before the frame to catch the sound of the tap; the scene event comes with the frame and
  // lands in the next read.
  const auto after = events();
  runtime->frame();
  const auto scenes = events("scene");
  ASSERT_EQ(scenes.size(), 1u);
  EXPECT_EQ(scenes[0]["layer"], "SelectionScreen");
  EXPECT_EQ(scenes[0]["color"], json({233, 209, 70}));
  EXPECT_FLOAT_EQ(scenes[0]["duration"].get<float>(), 0.5f);
  EXPECT_EQ(effects(after), std::vector<std::string>{"audio/others/sound_button.mp3"});
  EXPECT_EQ(engine().spriteFrames().size(), 0u);
}

TEST_F(MainMenuTest, TheBackKeyEndsTheGameAndTheMenuReactsToNothingMore) {
  openMenu();
  runtime->key(kw::key::kBack);
  const auto all = events();
  bool ended = false, flushed = false, logged = false;
  for (const auto& e : all) {
    ended = ended || (e["kind"] == "scene" && e["op"] == "end");
    flushed = flushed || (e["kind"] == "store" && e["op"] == "flush");
    logged = logged || (e["kind"] == "log" && e["line"] == "Key with keycode 6 pressed");
  }
  EXPECT_TRUE(ended);
  EXPECT_TRUE(flushed);
  EXPECT_TRUE(logged);
  EXPECT_EQ(effects(all), std::vector<std::string>{"audio/button.mp3"});
  // A second press must leave nothing at all behind, not even the log line.
  runtime->key(kw::key::kBack);
  EXPECT_TRUE(events().empty());
}

// Where the platform asks a grown-up before the back key quits, the end it held back leaves the
// menu working: the back key asks again and the play button still leads on.
TEST_F(MainMenuTest, AnEndThePlatformHoldsBackLeavesTheMenuWorking) {
  openMenu();
  int asked = 0;
  // Answering false holds the end back, and the count shows that each press asks anew.
  engine().director().setEndCheck([&asked] {
    ++asked;
    return false;
  });
  runtime->key(kw::key::kBack);
  runtime->frame();
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(engine().director().hasEnded());
  EXPECT_EQ(effects(events()), std::vector<std::string>{"audio/button.mp3"});

  runtime->key(kw::key::kBack);
  EXPECT_EQ(asked, 2);
  events();
  touchBegan(*menu().playButton);
  touchEnded(*menu().playButton);
  runtime->frame();
  const auto scenes = events("scene");
  ASSERT_EQ(scenes.size(), 1u);
  EXPECT_EQ(scenes[0]["layer"], "SelectionScreen");
  // The check refers to the local counter, so it is taken out while that variable still exists.
  engine().director().setEndCheck(nullptr);
}

}  // namespace
