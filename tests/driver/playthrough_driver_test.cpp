#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include "driver_player.h"

using kwtest::DriverPlayer;
using kwtest::ScreenTree;
using nlohmann::json;
using Game = DriverPlayer::Game;

namespace {

std::string assetFolder() {
  const char* env = std::getenv("KINDERWINK_RESOURCES");
  return std::string(env && *env ? env : KINDERWINK_RESOURCES_DIR) + "/2x";
}

// Four, unless KINDERWINK_CATEGORIES_PER_RUN asks for fewer (a slower stand-in for the
// executable, such as the web edition in a browser on the real clock).
int categoriesPerRun() {
  const char* env = std::getenv("KINDERWINK_CATEGORIES_PER_RUN");
  const int n = env ? std::atoi(env) : 4;
  return n >= 1 && n <= 4 ? n : 4;
}

std::string buttonOf(int category) { return "selection/bn_category_" + std::to_string(category) + ".png"; }

const std::map<int, std::string>& selectionLabels() {
  static const std::map<int, std::string> labels = {
      {1, "WILD ANIMALS"}, {2, "FARM ANIMALS"}, {3, "SEA CREATURES"}, {4, "BIRDS"},
      {5, "FRUITS"},       {6, "VEGETABLES"},   {7, "TRANSPORT"},     {8, "SHAPES"},
      {9, "PLACES"},       {10, "SPORTS"},      {11, "OCCUPATIONS"},  {12, "CLOTHES"},
      {13, "BODY PARTS"},  {14, "INSECTS"},     {15, "FLOWERS"},      {16, "COLORS"}};
  return labels;
}

std::string screenViewOf(Game game) {
  switch (game) {
    case Game::BigSmall: return "SCREEN: Big Small";
    case Game::OddOneOut: return "SCREEN: Odd One Out";
    case Game::MatchThePairs: return "SCREEN: Match The Pairs";
    case Game::Jigsaw: return "SCREEN: Jigsaw";
    case Game::Question: return "SCREEN: Question";
    case Game::None: break;
  }
  return "";
}

std::vector<std::string> screenViews(const std::vector<json>& events, std::size_t from) {
  std::vector<std::string> views;
  for (std::size_t i = from; i < events.size(); ++i)
    if (events[i].value("kind", "") == "analytics" && events[i].value("what", "") == "screen")
      views.push_back(events[i].value("name", ""));
  return views;
}

// The whole game as a tester plays it: the real executable, spoken to only through the driver.
class DriverPlaythroughTest : public ::testing::Test {
 protected:
  explicit DriverPlaythroughTest(std::vector<std::string> args = {})
      : driver(args), player(driver, kwtest::readCategoryNames(assetFolder())) {}

  // Splash, main menu, then the play button to the strip.
  void openStrip() {
    player.advance(2.0);
    ScreenTree screen = player.tree();
    ASSERT_EQ(screen.layerType(), "MainMenuScene");
    const auto play = screen.withTexturePrefix("mainMenu/bn_play.png");
    ASSERT_EQ(play.size(), 1u);
    player.tap(screen[play.front()].box);
    player.advance(1.8);  // the fade, then the strip's own scroll
    ASSERT_EQ(player.tree().layerType(), "SelectionScreen");
  }

  // The box of the category's button on the strip, which must be wholly on screen.
  ScreenTree::Box shownButton(int category) {
    const ScreenTree screen = player.tree();
    const auto button = screen.withTexturePrefix(buttonOf(category));
    EXPECT_EQ(button.size(), 1u) << "the strip shows no " << buttonOf(category);
    if (button.empty()) return {};
    const ScreenTree::Box box = screen[button.front()].box;
    EXPECT_GE(box.x, 0) << buttonOf(category) << " is cut off on the left";
    EXPECT_LE(box.x + box.w, screen[0].box.w) << buttonOf(category) << " is cut off on the right";
    return box;
  }

  // Swipes the strip with a finger until the category's button is wholly on screen. The finger
  // rests before it lifts, so the strip stops where the finger leaves it.
  void scrollStripTo(int category) {
    for (int swipe = 0; swipe < 30; ++swipe) {
      const ScreenTree screen = player.tree();
      const auto button = screen.withTexturePrefix(buttonOf(category));
      ASSERT_EQ(button.size(), 1u);
      const ScreenTree::Box box = screen[button.front()].box, view = screen[0].box;
      if (box.x >= 0 && box.x + box.w <= view.w) return;
      const double dx = std::clamp(view.w / 2 - box.midX(), -0.6 * view.w, 0.6 * view.w);
      const double x0 = view.w / 2 - dx / 2, y = 0.9 * view.h;
      player.send({{"cmd", "touch"}, {"phase", "began"}, {"x", x0}, {"y", y}});
      for (int step = 1; step <= 8; ++step) {
        player.advance(1.0 / 30);
        player.send({{"cmd", "touch"}, {"phase", "moved"}, {"x", x0 + dx * step / 8}, {"y", y}});
      }
      player.advance(0.3);
      player.send({{"cmd", "touch"}, {"phase", "ended"}, {"x", x0 + dx}, {"y", y}});
      player.advance(1.0);
    }
    FAIL() << "the strip never showed " << buttonOf(category);
  }

  // From the category's button to the strip again: eight mini-games, each followed by its
  // question, each recognised and solved from what the screen shows.
  void playCategory(int category) {
    SCOPED_TRACE("category " + std::to_string(category));
    const ScreenTree::Box button = shownButton(category);
    player.takeEvents();
    const std::size_t from = player.eventLog().size();
    const int wrongBefore = player.wrongMoves(), rightBefore = player.rightMoves();
    player.tap(button);

    std::map<Game, int> played;
    std::vector<std::string> expectedViews;
    const std::string background = "bg/bg_category_" + std::to_string(category) + ".png";
    for (int step = 0; step < 16; ++step) {
      SCOPED_TRACE("step " + std::to_string(step));
      const std::string view = player.waitForScreenView(12.0);
      ASSERT_FALSE(view.empty()) << "no game came";
      player.advance(0.6);  // the game fades in (and the first, the scene as well)
      const ScreenTree screen = player.tree();
      const Game game = DriverPlayer::recognise(screen);
      ASSERT_NE(game, Game::None) << "header \"" << screen.headerText() << "\"";
      EXPECT_EQ(game == Game::Question, step % 2 == 1) << DriverPlayer::nameOf(game);
      EXPECT_EQ(view, screenViewOf(game)) << "the screen shows " << DriverPlayer::nameOf(game);
      EXPECT_EQ(screen.withTexturePrefix(background).size(), 1u) << "the category's background is not shown";
      const std::string own = std::to_string(category) + "/";
      for (const auto& [family, ours] : {std::pair{"categories/", "categories/category_" + own},
                                         std::pair{"jigsaw/category_", "jigsaw/category_" + own}})
        for (int picture : screen.withTexturePrefix(family))
          EXPECT_TRUE(screen[picture].texture.starts_with(ours))
              << screen[picture].texture << " is of another category";
      const std::vector<std::string> before = player.subjects();
      const std::string trouble = player.solve(game, screen);
      ASSERT_EQ(trouble, "") << DriverPlayer::nameOf(game);
      if (game == Game::Question) {
        ASSERT_EQ(player.subjects().size(), 1u);
        EXPECT_NE(std::find(before.begin(), before.end(), player.subjects().front()), before.end())
            << "the question asks about " << player.subjects().front() << ", which the game before did not show";
      }
      ++played[game];
      expectedViews.push_back(screenViewOf(game));
    }
    ASSERT_EQ(player.waitForScreenView(12.0), "SCREEN: Selection") << "the playthrough did not end on the strip";
    player.advance(2.2);  // the fade, then the strip scrolls
    expectedViews.push_back("SCREEN: Selection");

    EXPECT_EQ(screenViews(player.eventLog(), from), expectedViews);
    EXPECT_EQ(played[Game::Question], 8);
    EXPECT_EQ(played[Game::Jigsaw], 2);
    EXPECT_EQ(played[Game::MatchThePairs], 2);
    EXPECT_EQ(played[Game::OddOneOut], category == 9 ? 4 : 2);
    EXPECT_EQ(played[Game::BigSmall], category == 9 ? 0 : 2);

    // Every move the player made was judged as it should have been.
    int wrong = 0, right = 0;
    for (std::size_t i = from; i < player.eventLog().size(); ++i) {
      const std::string label = player.eventLog()[i].value("label", "");
      const std::string ofGame = player.eventLog()[i].value("category", "");
      if (ofGame == "SELECTION SCREEN" || label.find("COMPLETED") != std::string::npos) continue;
      if (label.find("WRONG") != std::string::npos || label.find("INCORRECTLY") != std::string::npos ||
          label.find("NOT MATCHED") != std::string::npos)
        ++wrong;
      else if (!label.empty())
        ++right;
    }
    EXPECT_EQ(wrong, player.wrongMoves() - wrongBefore);
    EXPECT_EQ(right, player.rightMoves() - rightBefore);

    const auto effects =
        std::count_if(player.eventLog().begin() + static_cast<std::ptrdiff_t>(from), player.eventLog().end(),
                      [](const json& e) { return e.value("kind", "") == "audio" && e.value("op", "") == "effect"; });
    if (soundOn) {
      EXPECT_GT(effects, 0);
    } else {
      EXPECT_EQ(effects, 0) << "sound effects played with the sound off";
    }

    // Into the category through its colour; out through the colour of the next one, which is the
    // colour the next category is entered through (black after the last category).
    std::vector<json> scenes;
    for (std::size_t i = from; i < player.eventLog().size(); ++i)
      if (player.eventLog()[i].value("kind", "") == "scene") scenes.push_back(player.eventLog()[i]);
    ASSERT_GE(scenes.size(), 2u);
    EXPECT_EQ(scenes.front().value("layer", ""), "CategoryScene");
    EXPECT_EQ(scenes.front().value("duration", 0.0), 0.5);
    EXPECT_EQ(scenes.back().value("layer", ""), "SelectionScreen");
    EXPECT_EQ(scenes.back().value("duration", 0.0), 1.0);
    if (!leftThrough.is_null()) {
      EXPECT_EQ(scenes.front()["color"], leftThrough);
    }
    leftThrough = scenes.back()["color"];
    if (category == 16 && soundOn) {
      EXPECT_EQ(leftThrough, json({0, 0, 0}));
    }
    // Without sound the category on the strip need not move on, nor the colour with it.
    if (!soundOn) leftThrough = json();

    json tapped;
    for (std::size_t i = from; i < player.eventLog().size() && tapped.is_null(); ++i)
      if (player.eventLog()[i].value("kind", "") == "analytics") tapped = player.eventLog()[i];
    EXPECT_EQ(tapped.value("what", ""), "event");
    EXPECT_EQ(tapped.value("category", ""), "SELECTION SCREEN");
    EXPECT_EQ(tapped.value("label", ""), selectionLabels().at(category) + " tapped");
    EXPECT_EQ(player.tree().layerType(), "SelectionScreen");
  }

  kwtest::DriverProcess driver;
  DriverPlayer player;
  json leftThrough;  // the colour of the fade out of the last category played
  bool soundOn = true;
};

// The back key in a game, three times over: each press leaves once (one strip built, so one
// view and one ad feed; the abort counted once). The third abandoned game brings the count to
// 3, and the strip that then opens shows the interstitial and starts the count again.
TEST_F(DriverPlaythroughTest, EachBackPressInAGameBuildsOneStripAndCountsOneAbort) {
  openStrip();
  for (int press = 1; press <= 3 && !HasFatalFailure(); ++press) {
    SCOPED_TRACE("press " + std::to_string(press));
    player.tap(shownButton(1));
    ASSERT_FALSE(player.waitForScreenView(3.0).empty()) << "no game came";
    player.advance(0.6);
    player.takeEvents();
    player.send({{"cmd", "key"}, {"code", 6}});
    player.advance(1.5);
    ASSERT_EQ(player.tree().layerType(), "SelectionScreen");
    const auto events = player.takeEvents();
    EXPECT_EQ(screenViews(events, 0), std::vector<std::string>{"SCREEN: Selection"});
    int feeds = 0, interstitials = 0, interstitialsBeforeTheView = 0;
    bool viewed = false;
    for (const json& e : events) {
      viewed = viewed || e.value("name", "") == "SCREEN: Selection";
      if (e.value("kind", "") != "host") continue;
      feeds += e["method"] == "showKidozFeed" ? 1 : 0;
      if (e["method"] == "showKidozInterstitial") {
        ++interstitials;
        interstitialsBeforeTheView += viewed ? 0 : 1;
      }
    }
    EXPECT_EQ(feeds, 1);
    EXPECT_EQ(interstitials, press == 3 ? 1 : 0);
    EXPECT_EQ(interstitialsBeforeTheView, 0);
    EXPECT_EQ(player.send({{"cmd", "store"}})["values"].value("kidozCounter-Aborted", -1), press % 3);
  }
  EXPECT_EQ(player.errors(), std::vector<std::string>{});
}

// Four categories in a row on one screen and one seed.
struct Run {
  int first;
  std::vector<std::string> args;
  std::string name;
};

void PrintTo(const Run& run, std::ostream* out) { *out << run.name; }

class DriverPlaythroughOfFour : public DriverPlaythroughTest, public ::testing::WithParamInterface<Run> {
 protected:
  DriverPlaythroughOfFour() : DriverPlaythroughTest(GetParam().args) {}
};

// The first category found by swiping the strip, each next one where the strip scrolls by
// itself after a playthrough; after COLORS the strip starts over at WILD ANIMALS.
TEST_P(DriverPlaythroughOfFour, EachCategoryPlaysFromItsButtonToTheStripShowingTheNext) {
  const int first = GetParam().first;
  const auto& args = GetParam().args;
  soundOn = std::find(args.begin(), args.end(), "--sound-off") == args.end();
  openStrip();
  scrollStripTo(first);
  for (int category = first; category < first + categoriesPerRun() && !HasFatalFailure(); ++category) {
    playCategory(category);
    const int next = category == 16 ? 1 : category + 1;
    if (soundOn) {
      shownButton(next);
    } else {
      scrollStripTo(next);
    }
  }
  EXPECT_EQ(player.errors(), std::vector<std::string>{});
}

// Screens of each shape the game lays itself out for, sound on and off, different seeds.
INSTANTIATE_TEST_SUITE_P(Categories, DriverPlaythroughOfFour,
                         ::testing::Values(Run{1, {}, "From1To4"},
                                           Run{5, {"--frame", "1024x768", "--seed", "5"}, "From5To8On1024x768"},
                                           Run{9, {"--sound-off", "--seed", "9"}, "From9To12WithoutSound"},
                                           Run{13, {"--frame", "960x640", "--seed", "13"}, "From13To16On960x640"}),
                         [](const ::testing::TestParamInfo<Run>& run) { return run.param.name; });

std::vector<std::string> sceneLayers(const std::vector<json>& events) {
  std::vector<std::string> layers;
  for (const json& e : events)
    if (e.value("kind", "") == "scene") layers.push_back(e.value("op", "") + " " + e.value("layer", ""));
  return layers;
}

// A data folder of the test's own, so that what the program leaves in it can be read after it ends.
class DataFolder {
 public:
  DataFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kinderwink-driver-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path = pattern;
  }
  ~DataFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::filesystem::path path;
};

// From the splash to the strip and back to the main menu with the back key; the back key there
// ends the program, which saves the store on its way out.
TEST(DriverStartAndEnd, SplashMenuStripAndBackKeyEndTheProgramWithTheStoreSaved) {
  DataFolder data;
  kwtest::DriverProcess driver({"--data-dir", data.path.string()});
  DriverPlayer player(driver, kwtest::readCategoryNames(assetFolder()));

  player.advance(0.5);
  EXPECT_EQ(player.tree().layerType(), "SplashScene");
  EXPECT_EQ(player.tree().withTexturePrefix("mainMenu/bg_splash.png").size(), 1u);
  player.advance(1.5);
  ScreenTree screen = player.tree();
  ASSERT_EQ(screen.layerType(), "MainMenuScene");
  const auto play = screen.withTexturePrefix("mainMenu/bn_play.png");
  ASSERT_EQ(play.size(), 1u);
  player.tap(screen[play.front()].box);
  player.advance(1.8);
  screen = player.tree();
  ASSERT_EQ(screen.layerType(), "SelectionScreen");
  for (int category = 1; category <= 16; ++category)
    EXPECT_EQ(screen.withTexturePrefix(buttonOf(category)).size(), 1u) << buttonOf(category);

  player.send({{"cmd", "key"}, {"code", 6}});
  player.advance(1.0);
  ASSERT_EQ(player.tree().layerType(), "MainMenuScene");
  const json stored = player.send({{"cmd", "store"}})["values"];
  EXPECT_EQ(stored, json({{"kidozCounter-Aborted", 0}, {"kidozCounter-Completed", 0}}));
  const auto events = player.takeEvents();
  EXPECT_EQ(sceneLayers(events), (std::vector<std::string>{"run SplashScene", "replace MainMenuScene",
                                                           "replace SelectionScreen", "replace MainMenuScene"}));
  EXPECT_EQ(screenViews(events, 0), std::vector<std::string>{"SCREEN: Selection"});
  // The counters set at start are kept in memory; nothing on the way has saved them.
  EXPECT_FALSE(std::filesystem::exists(data.path / "settings.json"));

  player.send({{"cmd", "key"}, {"code", 6}});
  EXPECT_EQ(driver.wait(), 0);
  EXPECT_EQ(player.errors(), std::vector<std::string>{});

  std::ifstream in(data.path / "settings.json");
  ASSERT_TRUE(in.good()) << "no settings.json in the data folder";
  const json saved = json::parse(in, nullptr, false);
  ASSERT_TRUE(saved.is_object() && saved.contains("values")) << "settings.json holds no values";
  EXPECT_EQ(saved.at("values"), stored);
}

}  // namespace
