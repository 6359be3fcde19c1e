// The lock trial tool: its options, and its trials against the real lock on the headless runtime.

#include <gtest/gtest.h>

#include <cmath>

#include "lock_trials.h"
#include "trial_options.h"

namespace {

using kwlocktrial::TrialOptions;

TEST(LockTrialOptions, ReadsEveryOptionAndRefusesBadValuesByName) {
  TrialOptions options;
  std::string error;
  ASSERT_TRUE(kwlocktrial::parseTrialArguments(
      {"--openings", "50", "--children", "0", "--taps-per-second", "2.5", "--seed", "9"}, options, error))
      << error;
  EXPECT_EQ(options.openings, 50);
  EXPECT_EQ(options.children, 0);
  EXPECT_DOUBLE_EQ(options.tapsPerSecond, 2.5);
  EXPECT_EQ(options.seed, 9u);

  for (const std::vector<std::string>& bad : {std::vector<std::string>{"--openings", "0"},
                                              {"--openings", "many"},
                                              {"--children", "-1"},
                                              {"--taps-per-second", "0"},
                                              {"--taps-per-second", "nan"},
                                              {"--seed", "1x"},
                                              {"--openings"},
                                              {"--fast", "1"}}) {
    TrialOptions ignored;
    EXPECT_FALSE(kwlocktrial::parseTrialArguments(bad, ignored, error)) << bad.front();
    EXPECT_NE(error.find(bad.front()), std::string::npos) << error;
  }
}

class LockTrial : public testing::Test {
 protected:
  TrialOptions options;
};

// Three different keys at random: about one opening in 504. Over 3000 openings the count lies
// far inside [0, 20] unless the lock opened for other keys (or never opened).
TEST_F(LockTrial, ThreeDifferentKeysGetInAboutOnceIn504Openings) {
  options.seed = 3;
  kwlocktrial::LockSession session(options);
  const kwlocktrial::OpeningCount count = kwlocktrial::tapThreeDifferentKeys(session, 3000);
  EXPECT_EQ(count.openings, 3000);
  EXPECT_GE(count.cornerReached, 1);
  EXPECT_LE(count.cornerReached, 20);
  // Three gaps of 1/12 s on average, then the check and the shake.
  EXPECT_NEAR(count.seconds / 3000, 3.0 / 12 + 0.5, 0.1);
}

TEST_F(LockTrial, AChildTappingRandomKeysGetsInAndTheMenuComesBack) {
  options.seed = 4;
  options.tapsPerSecond = 30;
  kwlocktrial::LockSession session(options);
  long openings = 0;
  const double seconds = kwlocktrial::timeToGetIn(session, openings);
  EXPECT_GT(seconds, 0);
  EXPECT_GE(openings, 1);
  EXPECT_FALSE(session.cornerShown());
  EXPECT_FALSE(session.lockOpen());
}

}  // namespace
