#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <sstream>

#include "app/game_manager.h"
#include "app/stored_keys.h"
#include "game_session.h"
#include "invariants.h"
#include "kw/scene.h"
#include "menus/selection_screen.h"
#include "monkey.h"
#include "remembered_images.h"

namespace {

using namespace kwmonkey;

MonkeyOptions withSeed(std::uint64_t seed, long events) {
  MonkeyOptions options;
  options.seed = seed;
  options.events = events;
  return options;
}

std::string traceOf(MonkeyOptions options) {
  options.trace = true;
  std::ostringstream trace;
  const MonkeyResult result = runMonkey(options, trace);
  EXPECT_FALSE(result.failure) << failureReport(options, result);
  return trace.str();
}

TEST(MonkeyTest, TheSameSeedPlaysTheSameStepsAndAnotherSeedOthers) {
  const std::string first = traceOf(withSeed(3, 400));
  EXPECT_EQ(traceOf(withSeed(3, 400)), first);
  EXPECT_NE(traceOf(withSeed(4, 400)), first);
}

TEST(MonkeyTest, AFewThousandStepsReachEveryScreenAndGetPastTheParentLock) {
  std::ostringstream quiet;
  const MonkeyResult result = runMonkey(withSeed(1, 4000), quiet);
  ASSERT_FALSE(result.failure) << *result.failure;
  EXPECT_EQ(result.stepsRun, 4000);
  for (const char* screen :
       {"MainMenuScene", "SelectionScreen", "CategoryScene", "FocusAreasScene", "MoreAppsScene", "SCREEN: Jigsaw",
        "SCREEN: Big Small", "SCREEN: Odd One Out", "SCREEN: Match The Pairs", "SCREEN: Question"})
    EXPECT_GT(result.coverage.timesShown(screen), 0) << screen << "\n" << result.coverage.summary();
}

TEST(MonkeyTest, AReplayStopsAfterItsStepAndShowsTheScreen) {
  MonkeyOptions options = withSeed(5, 1000);
  options.replayTo = 30;
  const std::string trace = traceOf(options);
  EXPECT_NE(trace.find("step 30: "), std::string::npos);
  EXPECT_EQ(trace.find("step 31: "), std::string::npos);
  EXPECT_NE(trace.find("screen at "), std::string::npos);
}

TEST(MonkeyTest, AFailureNamesTheRuleTheSeedTheStepAndTheReplay) {
  MonkeyResult result;
  result.failure = "2 scenes are running at once";
  result.failedStep = 42;
  const std::string report = failureReport(withSeed(7, 50000), result);
  EXPECT_NE(report.find("2 scenes are running at once"), std::string::npos);
  EXPECT_NE(report.find("seed 7, step 42"), std::string::npos);
  EXPECT_NE(report.find("kinderwink_monkey --seed 7 --events 50000 --trace --replay-to 42"), std::string::npos);
}

TEST(MonkeyTest, BadArgumentsGetAMessageThatNamesThem) {
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  for (const Case& c :
       {Case{{"--seed", "abc"}, "--seed"}, Case{{"--events", "0"}, "--events"}, Case{{"--events"}, "needs a value"},
        Case{{"--replay-to", "-3"}, "--replay-to"}, Case{{"--bogus"}, "unknown option '--bogus'"},
        Case{{"--resources", "/no/such/folder"}, "holds 2x"}}) {
    MonkeyOptions options;
    std::string error;
    EXPECT_FALSE(parseMonkeyArguments(c.args, options, error)) << c.args.front();
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
  MonkeyOptions options;
  std::string error;
  ASSERT_TRUE(parseMonkeyArguments({"--seed", "9", "--events", "10", "--replay-to", "20"}, options, error)) << error;
  EXPECT_EQ(options.seed, 9u);
  EXPECT_EQ(options.events, 20) << "a replay runs at least to its step";
}

// The checker on a real launch, with one rule broken at a time by hand.
class CheckerTest : public ::testing::Test {
 protected:
  CheckerTest() {
    data = std::filesystem::temp_directory_path() / ("kinderwink-checker-" + std::to_string(::getpid()));
    std::filesystem::create_directories(data);
    session = std::make_unique<GameSession>(1, data, std::filesystem::path{}, nullptr);
    session->runtime().advance(2.0);  // past the splash, onto the main menu
  }
  ~CheckerTest() override {
    session.reset();
    std::filesystem::remove_all(data);
  }
  std::optional<std::string> check() { return checker.check(*session, session->runtime().events().take()); }

  std::filesystem::path data;
  std::unique_ptr<GameSession> session;
  InvariantChecker checker;
};

TEST_F(CheckerTest, ALaunchedGameKeepsEveryRule) { EXPECT_EQ(check(), std::nullopt); }

TEST_F(CheckerTest, AListLongerThanAPlaythroughStartsIsReported) {
  kinderwink::GameManager::getInstance()->minigameVector.assign(9, 1);
  const auto broken = check();
  ASSERT_TRUE(broken);
  EXPECT_NE(broken->find("minigameVector holds 9"), std::string::npos) << *broken;
}

TEST_F(CheckerTest, ACounterOutsideItsCycleIsReported) {
  session->engine().store().setIntegerForKey(kinderwink::keys::kKidozCompleted, 3);
  const auto broken = check();
  ASSERT_TRUE(broken);
  EXPECT_NE(broken->find("kidozCounter-Completed is 3"), std::string::npos) << *broken;
}

TEST_F(CheckerTest, AnErrorLineInTheLogIsReported) {
  session->engine().log().write("Missing picture: nowhere.png");
  const auto broken = check();
  ASSERT_TRUE(broken);
  EXPECT_NE(broken->find("nowhere.png"), std::string::npos) << *broken;
}

TEST_F(CheckerTest, ANodeKeptAliveFromAReplacedSceneIsReported) {
  ASSERT_EQ(check(), std::nullopt);
  kw::Scene* menu = session->engine().director().runningScene();
  std::shared_ptr<kw::Node> kept = menu->children().front();  // held past its scene's end
  session->engine().director().replaceScene(kinderwink::SelectionScreen::createScene(), {0.5f, kw::kBlack});
  session->runtime().frame();
  EXPECT_EQ(check(), std::nullopt) << "nothing is judged while the fade runs";
  session->runtime().advance(1.0);
  const auto broken = check();
  ASSERT_TRUE(broken);
  EXPECT_NE(broken->find("of the replaced MainMenuScene scene are still alive"), std::string::npos) << *broken;
}

TEST_F(CheckerTest, NodesOutlivingTheirSessionAreReported) {
  std::shared_ptr<kw::Node> kept = session->engine().director().runningScene()->children().front();
  session.reset();
  const auto broken = checker.checkSessionGone();
  ASSERT_TRUE(broken);
  EXPECT_NE(broken->find("outlived the game session"), std::string::npos) << *broken;
}

// Counts what it is asked to decode.
class CountingDecoder final : public kw::ImageDecoder {
 public:
  explicit CountingDecoder(int& calls) : calls_(calls) {}
  std::shared_ptr<const kw::Image> decode(const std::string& path, std::string* error) override {
    ++calls_;
    if (path == "broken") {
      if (error) *error = "not a picture";
      return nullptr;
    }
    auto image = std::make_shared<kw::Image>();
    image->width = image->height = 1;
    image->rgba.assign(100, 0);
    return image;
  }

 private:
  int& calls_;
};

TEST(RememberedImagesTest, KeepsWhatFitsTheBudgetMostRecentFirstAndNeverAFailure) {
  int calls = 0;
  RememberedImages images(std::make_unique<CountingDecoder>(calls), 250);  // room for two
  images.decode("a", nullptr);
  images.decode("b", nullptr);
  images.decode("a", nullptr);
  EXPECT_EQ(calls, 2);
  images.decode("c", nullptr);  // pushes out b, the least recent
  EXPECT_EQ(images.bytesKept(), 200u);
  images.decode("a", nullptr);
  EXPECT_EQ(calls, 3);
  images.decode("b", nullptr);
  EXPECT_EQ(calls, 4);
  std::string error;
  EXPECT_EQ(images.decode("broken", &error), nullptr);
  EXPECT_EQ(images.decode("broken", &error), nullptr);
  EXPECT_EQ(calls, 6);
  EXPECT_EQ(error, "not a picture");
}

}  // namespace
