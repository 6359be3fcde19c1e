#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ad_pacing.h"
#include "app_fixture.h"

namespace {

using kinderwink::AdPacing;

// One run of the game as the screens report it: M the main menu built, S the strip built,
// Q a question game over, A a playthrough abandoned.
struct PaceCase {
  const char* name;
  const char* steps;
  std::vector<std::string> requests;  // the host's methods called, in order
  int completed, aborted;             // the counters afterwards
};

void PrintTo(const PaceCase& c, std::ostream* os) { *os << c.name; }

class Pace : public apptest::AppTest, public ::testing::WithParamInterface<PaceCase> {};

TEST_P(Pace, RequestsAndCountersFollowTheSteps) {
  const PaceCase& c = GetParam();
  launch();
  EXPECT_EQ(engine().store().getIntegerForKey(kinderwink::keys::kKidozCompleted), 0);
  EXPECT_EQ(engine().store().getIntegerForKey(kinderwink::keys::kKidozAborted), 0);
  runtime->events().take();
  for (const char* step = c.steps; *step; ++step) {
    switch (*step) {
      case 'M': AdPacing::mainMenuShown(); break;
      case 'S': AdPacing::stripShown(); break;
      case 'Q': AdPacing::questionGameDone(); break;
      case 'A': AdPacing::playthroughAborted(); break;
      default: FAIL() << "no step " << *step;
    }
  }
  std::vector<std::string> requests;
  for (const auto& e : take("host")) requests.push_back(e["method"]);
  EXPECT_EQ(requests, c.requests);
  EXPECT_EQ(engine().store().getIntegerForKey(kinderwink::keys::kKidozCompleted), c.completed);
  EXPECT_EQ(engine().store().getIntegerForKey(kinderwink::keys::kKidozAborted), c.aborted);
}

const char* const kFeed = "showKidozFeed";
const char* const kNoFeed = "hideKidozFeed";
const char* const kAd = "showKidozInterstitial";

INSTANTIATE_TEST_SUITE_P(
    Cycles, Pace,
    ::testing::Values(PaceCase{"MenuHidesTheFeedAndStripShowsIt", "MSM", {kNoFeed, kFeed, kNoFeed}, 0, 0},
                      // Completed runs 1, 2, 0, 1, 2: the second and the fifth bring the interstitial, each
                      // counted as abandoned.
                      PaceCase{"SecondAndFifthQuestionBringAnAd", "QQQQQ", {kAd, kAd}, 2, 2},
                      // Abandoned at 3 when the strip comes: the interstitial, and the counter starts over.
                      PaceCase{"ThirdAbandonedGameBringsAnAdOnTheStrip", "AASAS", {kFeed, kFeed, kAd}, 0, 0},
                      PaceCase{"QuestionAdsCountTowardsTheStripAd", "QQAS", {kAd, kFeed}, 2, 2},
                      PaceCase{"QuestionAdsAndAbandonsTogetherReachThree", "QQAAS", {kAd, kFeed, kAd}, 2, 0},
                      // Past 3 the counter wraps to 0 on the next step, and the strip brings nothing.
                      PaceCase{"FourthAbandonWrapsWithoutAnAd", "AAAAS", {kFeed}, 0, 0}),
    [](const ::testing::TestParamInfo<PaceCase>& row) { return std::string(row.param.name); });

}  // namespace
