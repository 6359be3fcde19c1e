#include <gtest/gtest.h>

#include "app/stored_keys.h"
#include "harness/game_session.h"
#include "kw/scene.h"

namespace {

// A relaunch is a new run over the same data folder: what was saved is found, nothing else is kept.
TEST(GameSessionRelaunch, KeepsTheSavedStoreAndStartsAFreshManagerOnTheSplash) {
  kwharness::GameSession session;
  session.launch();
  const std::filesystem::path data = session.dataDir();
  session.manager().category = 7;
  session.engine().store().setIntegerForKey(kinderwink::keys::kRateCounter, 2);
  ASSERT_TRUE(session.engine().store().flush());
  session.engine().store().setIntegerForKey(kinderwink::keys::kMusicSwitch, 0);  // never saved

  session.relaunch();
  EXPECT_EQ(session.dataDir(), data);
  EXPECT_EQ(session.manager().category, 0);
  EXPECT_EQ(session.engine().store().getIntegerForKey(kinderwink::keys::kRateCounter), 2);
  EXPECT_EQ(session.engine().store().getIntegerForKey(kinderwink::keys::kMusicSwitch, 1), 1);
  EXPECT_EQ(session.manager().musicOn, 1);
  kw::Scene* scene = session.engine().director().runningScene();
  ASSERT_NE(scene, nullptr);
  ASSERT_FALSE(scene->children().empty());
  EXPECT_EQ(scene->children().front()->typeName(), "SplashScene");
}

}  // namespace
