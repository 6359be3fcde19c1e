#include <gtest/gtest.h>

#include <climits>

#include "app/stored_keys.h"
#include "app_fixture.h"

namespace {

using kinderwink::AppShell;
using nlohmann::json;

struct CounterCase {
  const char* name;
  const char* key;
  void (AppShell::*step)();
  std::vector<int> cycleFromZero;              // the values after each step from a fresh store
  std::vector<std::pair<int, int>> stepsFrom;  // stored value, value after one step
};

void PrintTo(const CounterCase& c, std::ostream* os) { *os << c.key; }

class Counter : public apptest::AppTest, public ::testing::WithParamInterface<CounterCase> {
 protected:
  Counter() {
    launch();
    runtime->events().take();
  }

  // One step: the next value, with the write and the save it must cause, in that order.
  int stepOnce() {
    const CounterCase& c = GetParam();
    (shell.get()->*c.step)();
    const int value = engine().store().getIntegerForKey(c.key);
    const std::vector<json> expected{{{"kind", "store"}, {"op", "set"}, {"key", c.key}, {"value", value}},
                                     {{"kind", "store"}, {"op", "flush"}}};
    EXPECT_EQ(take("store"), expected);
    return value;
  }
};

TEST_P(Counter, CyclesFromZeroAndSavesEveryStep) {
  // The launch wrote 0 to the ad counters; "rateCounter" was never written and reads 0.
  const CounterCase& c = GetParam();
  ASSERT_EQ(engine().store().getIntegerForKey(c.key), 0);
  std::vector<int> seen;
  for (std::size_t i = 0; i < c.cycleFromZero.size(); ++i) seen.push_back(stepOnce());
  EXPECT_EQ(seen, c.cycleFromZero);
}

TEST_P(Counter, StepsFromWrapPointsAndNegativeValues) {
  const CounterCase& c = GetParam();
  for (const auto& [stored, next] : c.stepsFrom) {
    engine().store().setIntegerForKey(c.key, stored);
    take("store");
    EXPECT_EQ(stepOnce(), next) << "from " << stored;
  }
}

TEST_P(Counter, StepIsSavedToDisk) {
  const apptest::TemporaryFolder data;
  const CounterCase& c = GetParam();
  launch({1280, 720}, {}, data.path());
  (shell.get()->*c.step)();
  const int value = engine().store().getIntegerForKey(c.key);
  start({1280, 720}, 1, data.path());
  EXPECT_EQ(engine().store().getIntegerForKey(c.key), value);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, Counter,
    ::testing::Values(CounterCase{"Rate",
                                  kinderwink::keys::kRateCounter,
                                  &AppShell::incRateCounter,
                                  {1, 2, 3, 1, 2, 3, 1},
                                  {{3, 1}, {2, 3}, {4, 1}, {-1, 0}, {-5, -4}, {INT_MIN, INT_MIN + 1}, {INT_MAX, 1}}},
                      CounterCase{"KidozComplete",
                                  kinderwink::keys::kKidozCompleted,
                                  &AppShell::incKidozCounterComplete,
                                  {1, 2, 0, 1, 2, 0},
                                  {{2, 0}, {1, 2}, {3, 0}, {-1, 0}, {-5, -4}, {INT_MIN, INT_MIN + 1}, {INT_MAX, 0}}},
                      CounterCase{
                          "KidozAbort",
                          kinderwink::keys::kKidozAborted,
                          &AppShell::incKidozCounterAbort,
                          {1, 2, 3, 0, 1, 2, 3, 0},
                          {{3, 0}, {2, 3}, {4, 5}, {-1, 0}, {-5, -4}, {INT_MIN, INT_MIN + 1}, {INT_MAX, INT_MIN}}}),
    [](const ::testing::TestParamInfo<CounterCase>& rule) { return std::string(rule.param.name); });

}  // namespace
