#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "game_fixture.h"
#include "harness/game_player.h"
#include "kw/node.h"
#include "menus/selection_screen.h"

namespace {

// What one screen keeps in memory: live nodes, cached textures (and of those, the ones still
// shown) and sprite frames.
struct Counts {
  std::size_t nodes = 0, textures = 0, texturesInUse = 0, frames = 0;
};

// Fifty playthroughs by default; KINDERWINK_PLAYTHROUGHS sets another number.
int playthroughs() {
  const char* text = std::getenv("KINDERWINK_PLAYTHROUGHS");
  const int n = text ? std::atoi(text) : 0;
  return n > 0 ? n : 50;
}

class GrowthTest : public kwtest::GameTest {
 protected:
  Counts counts() {
    return {kw::Node::liveCount(), engine().textures().size(), engine().textures().inUse(),
            engine().spriteFrames().size()};
  }

  kinderwink::SelectionScreen* strip() {
    kw::Scene* scene = engine().director().runningScene();
    return scene && !scene->children().empty()
               ? kw::nodeAs<kinderwink::SelectionScreen>(scene->children().front().get())
               : nullptr;
  }

  // Waits for the fade to end and the strip to scroll to the category.
  void settle() {
    for (int i = 0; i < 600 && engine().director().isTransitioning(); ++i) runtime->frame();
    runtime->advance(1.2);
  }

  // From the category's button on the strip to the strip again: eight games and their questions.
  void playThrough(int category) {
    auto* s = strip();
    ASSERT_NE(s, nullptr) << "the strip is on screen";
    const auto& order = kinderwink::SelectionScreen::onScreenOrder();
    const auto at = static_cast<std::size_t>(std::find(order.begin(), order.end(), category) - order.begin());
    tapNode(*s->categoryButtons[at]);
    runtime->advance(0.6);
    for (int step = 0; step < 16; ++step)
      ASSERT_FALSE(kwharness::playCurrentGame(*runtime).empty()) << "category " << category << ", game " << step;
    settle();
    ASSERT_NE(strip(), nullptr) << "category " << category << " ends on the strip";
    events();
  }
};

// Every category in turn, over and over, in one process: the strip after each playthrough
// holds exactly the nodes it held before the first, the texture cache holds only pictures still
// shown, and neither the textures nor the sprite frames grow from one round of categories to
// the next. (Under the sanitizers the leak check at exit covers the rest.)
TEST_F(GrowthTest, PlaythroughsLeaveNothingBehindOnTheStrip) {
  gm().category = 1;
  engine().director().replaceScene(kinderwink::SelectionScreen::createScene());
  runtime->frame();
  settle();
  const Counts before = counts();
  Counts firstRound;
  const int total = playthroughs();
  for (int p = 0; p < total; ++p) {
    const int category = p % 16 + 1;
    playThrough(category);
    if (HasFatalFailure()) return;
    const Counts now = counts();
    EXPECT_EQ(now.nodes, before.nodes) << "live nodes on the strip after playthrough " << p;
    EXPECT_EQ(now.textures, now.texturesInUse) << "cached pictures nobody shows, after playthrough " << p;
    if (p < 16) {
      firstRound.texturesInUse = std::max(firstRound.texturesInUse, now.texturesInUse);
      firstRound.frames = std::max(firstRound.frames, now.frames);
    } else {
      EXPECT_LE(now.texturesInUse, firstRound.texturesInUse) << "textures grew by playthrough " << p;
      EXPECT_LE(now.frames, firstRound.frames) << "sprite frames grew by playthrough " << p;
    }
  }
}

}  // namespace
