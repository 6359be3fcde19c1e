#include <gtest/gtest.h>

#include <optional>

#include "app/app_shell.h"
#include "app/game_manager.h"
#include "app/stored_keys.h"
#include "app_fixture.h"
#include "kw/application.h"
#include "kw/scene.h"
#include "kw/sprite.h"
#include "kw/texture.h"
#include "menus/main_menu_scene.h"

namespace {

using kw::ResolutionPolicy;
using nlohmann::json;
using namespace kinderwink;

class AppShellLaunch : public apptest::AppTest {};

TEST_F(AppShellLaunch, RunsTheLaunchSequenceInOrder) {
  launch({1280, 720});
  std::vector<json> seen;
  for (auto& e : runtime->events().take()) {
    e.erase("t");
    const bool screenLine = e["kind"] == "log" && e.value("line", "").starts_with("iOS");
    if (e["kind"] != "log" || screenLine) seen.push_back(e);
  }
  const std::vector<json> expected{
      {{"kind", "analytics"}, {"what", "init"}},
      {{"kind", "store"}, {"op", "set"}, {"key", "kidozCounter-Completed"}, {"value", 0}},
      {{"kind", "store"}, {"op", "set"}, {"key", "kidozCounter-Aborted"}, {"value", 0}},
      {{"kind", "log"}, {"line", "iOS device screen res is 1280.000000 x 720.000000"}},
      {{"kind", "scene"}, {"op", "run"}, {"layer", "SplashScene"}, {"transition", "none"}},
  };
  EXPECT_EQ(seen, expected);  // no store flush among them

  kw::Director& director = engine().director();
  ASSERT_NE(director.openGLView(), nullptr);
  EXPECT_EQ(director.openGLView()->name(), "Kinderwink");
  EXPECT_EQ(engine().files().searchPaths(), std::vector<std::string>{"2x"});
  EXPECT_EQ(AppShell::getDelegate(), shell.get());

  const kw::GLContextAttrs attrs = kw::Application::glContextAttrs();
  EXPECT_EQ(std::vector<int>({attrs.red, attrs.green, attrs.blue, attrs.alpha, attrs.depth, attrs.stencil}),
            std::vector<int>({8, 8, 8, 8, 24, 8}));

  // The splash shows its picture in the middle of the screen.
  ASSERT_NE(director.runningScene(), nullptr);
  ASSERT_EQ(director.runningScene()->children().size(), 1u);
  const auto& layer = director.runningScene()->children().front();
  ASSERT_EQ(layer->children().size(), 1u);
  const auto* picture = kw::nodeAs<kw::Sprite>(layer->children().front().get());
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->pictureName(), "mainMenu/bg_splash.png");
  EXPECT_EQ(picture->position(), (kw::Vec2{540, 320}));
}

// The main menu's pictures are decoded while the splash shows, once its first frame is out: on a
// small machine that frame is the start-up's last step and shares the processors with nothing.
TEST_F(AppShellLaunch, TheMainMenuIsDecodedAheadOnlyAfterTheSplashsFirstFrame) {
  launch({1280, 720});
  const kw::TextureCache& textures = engine().textures();
  EXPECT_EQ(textures.prefetchedCount(), 0u) << "the splash's own picture, decoded ahead, is taken by its sprite";
  runtime->frame();
  EXPECT_EQ(textures.prefetchedCount(), 0u);
  runtime->advance(0.1);
  EXPECT_GT(textures.prefetchedCount(), 0u);
}

TEST_F(AppShellLaunch, EveryLaunchPutsBothAdCountersBackToZero) {
  const apptest::TemporaryFolder data;
  launch({1280, 720}, {}, data.path());
  engine().store().setIntegerForKey(keys::kKidozCompleted, 2);
  engine().store().setIntegerForKey(keys::kKidozAborted, 3);
  engine().store().setIntegerForKey(keys::kRateCounter, 2);
  ASSERT_TRUE(engine().store().flush());

  launch({1280, 720}, {}, data.path());
  EXPECT_EQ(engine().store().getIntegerForKey(keys::kKidozCompleted), 0);
  EXPECT_EQ(engine().store().getIntegerForKey(keys::kKidozAborted), 0);
  EXPECT_EQ(engine().store().getIntegerForKey(keys::kRateCounter), 2);

  // Not saved by the launch: a run that ends before any counter step leaves the file as it was.
  runtime.reset();
  start({1280, 720}, 1, data.path());
  EXPECT_EQ(engine().store().getIntegerForKey(keys::kKidozCompleted), 2);
  EXPECT_EQ(engine().store().getIntegerForKey(keys::kKidozAborted), 3);
}

TEST_F(AppShellLaunch, BackgroundAndForegroundOnlyStopAndStartTheFrameLoop) {
  launch();
  runtime->advance(0.5);
  runtime->events().take();
  kw::Director& director = engine().director();
  const unsigned long frames = director.frames();

  shell->applicationDidEnterBackground();
  EXPECT_FALSE(director.isAnimating());
  runtime->advance(2.0);
  EXPECT_EQ(director.frames(), frames);

  shell->applicationWillEnterForeground();
  EXPECT_TRUE(director.isAnimating());
  runtime->advance(0.1);
  EXPECT_GT(director.frames(), frames);
  EXPECT_TRUE(runtime->events().take().empty());  // no music, counters or scenes touched
  EXPECT_EQ(director.runningScene()->children().front()->typeName(), "SplashScene");
}

TEST_F(AppShellLaunch, SoundOffSettingStartsTheGameManagerSilent) {
  Settings settings;
  settings.soundOn = false;
  launch({1280, 720}, settings);
  EXPECT_EQ(manager().soundOn, 0);
  EXPECT_EQ(manager().musicOn, 0);
  EXPECT_EQ(AppShell::getDelegate()->settings().hostClassPath, "org/kinderwink/app/AppActivity");

  apptest::AppTest::launch();
  EXPECT_EQ(manager().soundOn, 0) << "a later application object leaves the flag alone";
}

// A new process on a device whose store holds the parents' switches as a previous run left them.
TEST_F(AppShellLaunch, StoredSoundSwitchesThatAreOffSilenceTheNextLaunch) {
  struct Row {
    std::optional<int> music, voices;
    int musicOn, soundOn;
  };
  const std::vector<Row> rows{
      {std::nullopt, std::nullopt, 1, 1}, {0, std::nullopt, 0, 1}, {std::nullopt, 0, 1, 0}, {0, 0, 0, 0}, {1, 1, 1, 1}};
  for (const Row& row : rows) {
    apptest::TemporaryFolder data;
    launch({1280, 720}, {}, data.path());
    if (row.music) engine().store().setIntegerForKey("soundSwitch-Music", *row.music);
    if (row.voices) engine().store().setIntegerForKey("soundSwitch-VoiceAndEffects", *row.voices);
    ASSERT_TRUE(engine().store().flush());
    kinderwink::GameManager::discardForRelaunch();
    launch({1280, 720}, {}, data.path());
    EXPECT_EQ(manager().musicOn, row.musicOn) << "music " << row.music.value_or(-1);
    EXPECT_EQ(manager().soundOn, row.soundOn) << "voices " << row.voices.value_or(-1);
  }
}

struct ResolutionRow {
  kw::Size frame;
  kw::Size design;
  ResolutionPolicy policy;
  kw::Size visible;
};

void PrintTo(const ResolutionRow& row, std::ostream* os) { *os << row.frame.width << "x" << row.frame.height; }

class AppShellDesignResolution : public apptest::AppTest, public ::testing::WithParamInterface<ResolutionRow> {};

TEST_P(AppShellDesignResolution, FirstRowThatHoldsDecides) {
  const ResolutionRow& row = GetParam();
  launch(row.frame);
  const kw::GLView& view = *engine().director().openGLView();
  EXPECT_EQ(view.designResolutionSize(), row.design);
  EXPECT_EQ(view.resolutionPolicy(), row.policy);
  EXPECT_EQ(engine().director().visibleSize(), row.visible);
  EXPECT_EQ(engine().director().visibleOrigin(), (kw::Vec2{0, 0}));
  EXPECT_EQ(view.visibleOrigin(), (kw::Vec2{0, 0}));
}

// Whatever row a frame takes, the art fits the design it gets: the main menu a child opens shows
// its play button whole.
TEST_P(AppShellDesignResolution, TheMainMenuShowsItsPlayButtonWhole) {
  launch(GetParam().frame);
  runtime->advance(2.0);  // the splash's second and its fade
  auto* menu = kw::nodeAs<MainMenuScene>(engine().director().runningScene()->children().front().get());
  ASSERT_NE(menu, nullptr);
  const kw::Size visible = engine().director().visibleSize();
  const kw::Rect screen{{0, 0}, visible};
  const kw::Rect play = menu->playButton->worldBoundingBox();
  EXPECT_TRUE(screen.containsPoint({play.minX(), play.minY()}) && screen.containsPoint({play.maxX(), play.maxY()}))
      << "play button " << play.minX() << ", " << play.minY() << " .. " << play.maxX() << ", " << play.maxY() << " on "
      << visible.width << " x " << visible.height;
}

constexpr auto kExact = ResolutionPolicy::ExactFit;
constexpr auto kNoBorder = ResolutionPolicy::NoBorder;

INSTANTIATE_TEST_SUITE_P(
    Rows, AppShellDesignResolution,
    ::testing::Values(ResolutionRow{{2560, 1440}, {1080, 640}, kExact, {1080, 640}},     // row 1
                      ResolutionRow{{2048, 1536}, {1080, 640}, kExact, {1080, 640}},     // row 1 before row 2
                      ResolutionRow{{2048, 1152}, {1024, 768}, kNoBorder, {1024, 576}},  // row 2, scale 2
                      ResolutionRow{{1920, 1080}, {1080, 640}, kExact, {1080, 640}},     // row 3
                      ResolutionRow{{1024, 600}, {1024, 600}, kNoBorder, {1024, 600}},   // row 4
                      ResolutionRow{{600, 1024}, {1024, 1024}, kNoBorder, {600, 1024}},  // row 4, portrait
                      ResolutionRow{{1280, 720}, {1080, 640}, kExact, {1080, 640}},      // row 5
                      ResolutionRow{{500, 960}, {1080, 640}, kExact, {1080, 640}},       // row 5 before row 6
                      ResolutionRow{{960, 500}, {960, 640}, kNoBorder, {960, 500}},      // row 6
                      ResolutionRow{{800, 480}, {1080, 640}, kExact, {1080, 640}},       // row 7: the art's design
                      ResolutionRow{{480, 320}, {1080, 640}, kExact, {1080, 640}}),      // row 7
    [](const ::testing::TestParamInfo<ResolutionRow>& row) {
      return std::to_string(static_cast<int>(row.param.frame.width)) + "x" +
             std::to_string(static_cast<int>(row.param.frame.height));
    });

}  // namespace
