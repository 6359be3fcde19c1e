// The parent lock as a tester meets it through the driver on tall, square, portrait and short
// screens: what the tree shows of it, and where taps go while it is open.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "driver_player.h"

using kwtest::DriverPlayer;
using kwtest::ScreenTree;
using nlohmann::json;

namespace {

// size goes to the driver's --frame option as it stands. name becomes the end of the test's name,
// so it must be unique and hold no spaces or punctuation.
struct Frame {
  std::string size;
  std::string name;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of Frame.
void PrintTo(const Frame& frame, std::ostream* out) { *out << frame.size; }

// Compares all four edges, each with 0.01 to spare for rounding: on a view 1280 wide, a background
// ending at 1279.995 still covers it. Equal boxes cover each other.
bool covers(const ScreenTree::Box& outer, const ScreenTree::Box& inner) {
  const double slack = 0.01;
  return outer.x <= inner.x + slack && outer.y <= inner.y + slack && outer.x + outer.w >= inner.x + inner.w - slack &&
         outer.y + outer.h >= inner.y + inner.h - slack;
}

std::string text(const ScreenTree::Box& b) {
  return "[" + std::to_string(b.x) + ", " + std::to_string(b.y) + " size " + std::to_string(b.w) + " x " +
         std::to_string(b.h) + "]";
}

class LockThroughTheDriver : public ::testing::TestWithParam<Frame> {
 protected:
  // Each test starts its own driver with the frame under test. The player gets no category names,
  // as no question is solved here.
  LockThroughTheDriver() : driver({"--frame", GetParam().size}), player(driver, {}) {}

  void SetUp() override {
    player.advance(2.0);
    ASSERT_EQ(player.tree().layerType(), "MainMenuScene");
    // Drops the events of the start, so that a test sees only its own.
    player.takeEvents();
  }

  // The checks here are not fatal, since the function returns a value: with no match it records a
  // failure and gives an empty box, with several it records one and gives the first.
  ScreenTree::Box boxOf(const ScreenTree& screen, const std::string& texture) {
    const auto found = screen.withTexturePrefix(texture);
    EXPECT_EQ(found.size(), 1u) << texture;
    return found.empty() ? ScreenTree::Box{} : screen[found.front()].box;
  }

  // Taps the info button and reads the three digits the lock spells out.
  std::vector<int> openWithInfo() {
    player.tap(boxOf(player.tree(), "mainMenu/bn_info.png"));
    player.advance(0.1);
    // Zero is left out, so a lock that spelled it would yield fewer than three digits and be
    // reported as a failure.
    static const std::map<std::string, int> digits = {{"one", 1}, {"two", 2},   {"three", 3}, {"four", 4}, {"five", 5},
                                                      {"six", 6}, {"seven", 7}, {"eight", 8}, {"nine", 9}};
    const ScreenTree screen = player.tree();
    std::string labels;
    for (const auto& node : screen.nodes()) {
      if (node.type != "Label") continue;
      labels += " \"" + node.text + "\"";
      std::vector<int> spelled;
      // The added separator lets the last word be cut off like the others: "one, two, six, " gives
      // 1, 2, 6 and leaves nothing. Words that are no digits are passed over, so an ordinary label
      // ends with none.
      std::string rest = node.text + ", ";
      for (std::size_t comma; (comma = rest.find(", ")) != std::string::npos; rest.erase(0, comma + 2)) {
        const auto digit = digits.find(rest.substr(0, comma));
        if (digit != digits.end()) spelled.push_back(digit->second);
      }
      if (spelled.size() == 3) return spelled;
    }
    ADD_FAILURE() << "no lock with three spelled digits on screen; labels:" << labels;
    return {};
  }

  bool lockShown() { return !player.tree().withTexturePrefix("0_childLock/").empty(); }

  // Must stay before player, which is constructed with it.
  kwtest::DriverProcess driver;
  DriverPlayer player;
};

TEST_P(LockThroughTheDriver, TheMenuAndTheOpenLockCoverTheScreenAndEveryPartOfTheLockIsOnIt) {
  const ScreenTree menu = player.tree();
  // The first node is the root of the tree, and its box stands for the whole screen.
  const ScreenTree::Box view = menu[0].box;
  const ScreenTree::Box background = boxOf(menu, "mainMenu/bg_mainMenu.png");
  EXPECT_TRUE(covers(background, view)) << "background " << text(background) << " on " << text(view);

  ASSERT_EQ(openWithInfo().size(), 3u);
  const ScreenTree screen = player.tree();
  const ScreenTree::Box backdrop = boxOf(screen, "0_childLock/base/bg_black.png");
  EXPECT_TRUE(covers(backdrop, view)) << "backdrop " << text(backdrop) << " on " << text(view);
  const auto parts = screen.withTexturePrefix("0_childLock/");
  EXPECT_EQ(parts.size(), 1u + 1 + 1 + 9 + 3) << "backdrop, panel, close button, keys, entry boxes";
  for (int part : parts) {
    // The backdrop must cover the screen and may reach beyond it, so it is exempt from lying
    // within it.
    if (screen[part].texture == "0_childLock/base/bg_black.png") continue;
    EXPECT_TRUE(covers(view, screen[part].box))
        << screen[part].texture << " " << text(screen[part].box) << " on " << text(view);
  }
}

// Opened with the info button, the lock leads to the focus areas. A tap on the showcase (or on
// the info button again) closes it like any tap around the panel; it must not reach the menu,
// which would reopen it with new digits and make it lead to the more apps screen.
TEST_P(LockThroughTheDriver, TapsOnTheButtonsUnderTheOpenLockCloseItAndReachNothing) {
  // Taken before the lock opens, so it tells where the menu's buttons lie underneath.
  const ScreenTree menu = player.tree();
  for (const char* under : {"mainMenu/holder.png", "mainMenu/bn_info.png", "mainMenu/appShowcase/"}) {
    SCOPED_TRACE(under);
    ASSERT_EQ(openWithInfo().size(), 3u);
    // The tap on the info button has its own events; they are removed here so that the loop below
    // sees only what the second tap caused.
    player.takeEvents();
    player.tap(boxOf(menu, under));
    player.advance(0.1);
    EXPECT_FALSE(lockShown());
    for (const json& e : player.takeEvents()) {
      EXPECT_NE(e.value("kind", ""), "analytics") << e.dump();
      EXPECT_NE(e.value("op", ""), "effect") << e.dump();
    }
  }
  // After three locks closed by taps around the panel, the next one must still lead where the info
  // button leads. Had a tap reached the showcase, the scene could be another one.
  const std::vector<int> digits = openWithInfo();
  ASSERT_EQ(digits.size(), 3u);
  const ScreenTree screen = player.tree();
  for (int digit : digits) player.tap(boxOf(screen, "0_childLock/bn_blue/bn_blue_" + std::to_string(digit) + "_0.png"));
  player.advance(1.5);
  std::vector<std::string> layers;
  for (const json& e : player.takeEvents())
    if (e.value("kind", "") == "scene") layers.push_back(e.value("layer", ""));
  EXPECT_EQ(layers, std::vector<std::string>{"FocusAreasScene"});
  EXPECT_EQ(player.errors(), std::vector<std::string>{});
}

// Width over height runs from 600 / 1024 = 0.59 to 960 / 500 = 1.92, with 1024 / 900 = 1.14 close
// to square.
INSTANTIATE_TEST_SUITE_P(Frames, LockThroughTheDriver,
                         ::testing::Values(Frame{"1280x720", "Wide"}, Frame{"768x1024", "Portrait"},
                                           Frame{"600x1024", "NarrowPortrait"}, Frame{"1024x900", "Tall"},
                                           Frame{"1024x600", "Short"}, Frame{"960x500", "Shortest"}),
                         [](const ::testing::TestParamInfo<Frame>& frame) { return frame.param.name; });

}  // namespace
