#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "app_fixture.h"

namespace {

using kinderwink::GameManager;
using nlohmann::json;
using Ints = std::vector<std::int32_t>;

constexpr std::uint32_t kSentinel = 0xC0FFEE;

class GameManagerTest : public apptest::AppTest {
 protected:
  GameManagerTest() { start(); }

  void script(std::initializer_list<std::uint32_t> values) {
    for (const std::uint32_t v : values) engine().random().push(v);
  }
  // True when nothing drew from the random source since the sentinel was pushed.
  bool sentinelUntouched() { return engine().random().next() == kSentinel; }

  // What the category selection screen does when a category is tapped.
  void prime(int category) {
    GameManager& m = manager();
    m.fn_clearminigameVector();
    m.fn_clearcompletedgameVector();
    m.category = category;
    m.fn_fillminigameVector();
    Ints().swap(m.objectVector);
    m.fn_decideQuestions();
  }

  // The Category controller's own first draw, without the acceptance test.
  int firstDraw() {
    GameManager& m = manager();
    const std::uint32_t value = engine().random().next();
    const std::size_t index = value % static_cast<std::uint32_t>(m.minigameVector.size());
    const int kind = m.minigameVector[index];
    m.completedgameVector.push_back(kind);
    m.minigameVector.erase(m.minigameVector.begin() + static_cast<std::ptrdiff_t>(index));
    return kind;
  }
};

TEST_F(GameManagerTest, IsMadeOnFirstUseWithItsStartingValues) {
  GameManager* m = GameManager::getInstance();
  EXPECT_EQ(GameManager::getInstance(), m);
  EXPECT_EQ(m->category, 0);
  EXPECT_EQ(m->soundOn, 1);
  EXPECT_EQ(m->musicOn, 1);
  EXPECT_EQ(m->questionObject, 0);
  EXPECT_EQ(m->headerStripY, 0.0f);
  EXPECT_TRUE(m->minigameVector.empty());
  EXPECT_TRUE(m->completedgameVector.empty());
  EXPECT_TRUE(m->objectVector.empty());

  m->category = 9;
  GameManager::discardForRelaunch();
  EXPECT_EQ(GameManager::getInstance()->category, 0);
}

TEST_F(GameManagerTest, FillAppendsThePairsAndClearsGiveBackStorage) {
  GameManager& m = manager();
  m.fn_fillminigameVector();
  EXPECT_EQ(m.minigameVector, (Ints{1, 1, 2, 2, 3, 3, 4, 4}));
  EXPECT_EQ(logLines(""), (std::vector<std::string>{"1,1", "2,2", "3,3", "4,4"}));
  m.fn_fillminigameVector();
  EXPECT_EQ(m.minigameVector.size(), 16u) << "appends, does not empty first";

  m.completedgameVector = {1, 2};
  m.fn_clearminigameVector();
  m.fn_clearcompletedgameVector();
  EXPECT_TRUE(m.minigameVector.empty());
  EXPECT_EQ(m.minigameVector.capacity(), 0u);
  EXPECT_TRUE(m.completedgameVector.empty());
  EXPECT_EQ(m.completedgameVector.capacity(), 0u);
}

TEST_F(GameManagerTest, CompareEdgeCases) {
  struct Case {
    Ints minigames, completed;
    int index;
    bool accepted;
    Ints completedAfter;
  };
  const std::vector<Case> cases{
      {{1, 2}, {}, 0, true, {}},  // nothing played yet
      {{1, 2}, {}, 1, true, {}},
      {{1, 2, 3}, {2}, 0, true, {2}},          // kind 1 not played lately
      {{1, 2, 3}, {2}, 1, false, {2}},         // kind 2 was
      {{4, 4, 1}, {1, 2, 3, 4}, 0, true, {}},  // four played: emptied, anything goes
      {{4, 4, 1}, {1, 2, 3, 4}, 7, true, {}},  // even an index with no entry
      {{1, 2}, {3}, 2, false, {3}},            // past the end: refused, nothing read
      {{1, 2}, {3}, -1, false, {3}},
  };
  GameManager& m = manager();
  for (const Case& c : cases) {
    m.minigameVector = c.minigames;
    m.completedgameVector = c.completed;
    const std::size_t capacity = m.completedgameVector.capacity();
    EXPECT_EQ(m.fn_compare(c.index), c.accepted) << "index " << c.index;
    EXPECT_EQ(m.completedgameVector, c.completedAfter);
    EXPECT_EQ(m.completedgameVector.capacity(), capacity) << "the storage is kept";
    EXPECT_EQ(m.minigameVector, c.minigames);
  }
}

TEST_F(GameManagerTest, NextMinigameRedrawsUntilAcceptedWithAnUnsignedRemainder) {
  GameManager& m = manager();
  m.fn_fillminigameVector();
  script({0});
  EXPECT_EQ(firstDraw(), 1);
  // 0 picks kind 1 again (refused); 0xFFFFFFFF % 7 = 3 picks kind 3.
  script({0, 0xFFFFFFFF, kSentinel});
  EXPECT_EQ(m.fn_nextMinigame(), 3);
  EXPECT_TRUE(sentinelUntouched()) << "exactly two draws";
  EXPECT_EQ(m.minigameVector, (Ints{1, 2, 2, 3, 4, 4}));
  EXPECT_EQ(m.completedgameVector, (Ints{1, 3}));

  // With four played, the draw is taken even when it repeats the fourth.
  m.minigameVector = {4, 1, 2, 3};
  m.completedgameVector = {1, 2, 3, 4};
  script({0, kSentinel});
  EXPECT_EQ(m.fn_nextMinigame(), 4);
  EXPECT_TRUE(sentinelUntouched());
  EXPECT_EQ(m.minigameVector, (Ints{1, 2, 3}));
  EXPECT_EQ(m.completedgameVector, (Ints{4}));
}

TEST_F(GameManagerTest, PlaythroughsOverManySeedsPlayEachKindTwiceInTwoRoundsOfFour) {
  for (std::uint64_t seed = 1; seed <= 400; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    start({1280, 720}, seed);
    GameManager::discardForRelaunch();
    GameManager& m = manager();
    prime(static_cast<int>(seed % 16) + 1);

    Ints kinds{firstDraw()};
    for (int i = 0; i < 7; ++i) kinds.push_back(m.fn_nextMinigame());
    ASSERT_EQ(kinds.size(), 8u);
    EXPECT_EQ(std::set<int>(kinds.begin(), kinds.begin() + 4).size(), 4u);
    EXPECT_EQ(std::set<int>(kinds.begin() + 4, kinds.end()).size(), 4u);
    Ints sorted = kinds;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (Ints{1, 1, 2, 2, 3, 3, 4, 4}));
    EXPECT_TRUE(m.minigameVector.empty());

    // The ninth asks for more: 0, no draw, nothing changed.
    const Ints completed = m.completedgameVector;
    script({kSentinel});
    EXPECT_EQ(m.fn_nextMinigame(), 0);
    EXPECT_TRUE(sentinelUntouched());
    EXPECT_TRUE(m.minigameVector.empty());
    EXPECT_EQ(m.completedgameVector, completed);
  }
}

TEST_F(GameManagerTest, NextMinigameTakesAnyDrawWhenNoKindLeftCouldBeAccepted) {
  // Not reachable from the selection screen; the draw must still end.
  GameManager& m = manager();
  m.minigameVector = {2, 2};
  m.completedgameVector = {2};
  script({1, kSentinel});
  EXPECT_EQ(m.fn_nextMinigame(), 2);
  EXPECT_TRUE(sentinelUntouched());
  EXPECT_EQ(m.minigameVector, (Ints{2}));
}

TEST_F(GameManagerTest, DecideQuestionsDealsFromTheCategoryPoolAndLogsEveryEntry) {
  struct Case {
    int category;
    std::vector<std::uint32_t> values;
    Ints dealt;
  };
  const std::vector<Case> cases{
      {5, {0, 0xFFFFFFFF, 19, 17, 5, 100, 0x80000000, 3}, {1, 7, 3, 2, 10, 16, 6, 9}},
      {16, {9, 9, 9, 9, 9, 9, 9, 9}, {10, 1, 3, 5, 7, 9, 4, 2}},
      {16,
       {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},
       {6, 4, 10, 5, 7, 1, 9, 2}},
  };
  for (const Case& c : cases) {
    GameManager& m = manager();
    m.category = c.category;
    m.objectVector = {42};  // appends after what is there
    logLines("");
    for (const std::uint32_t v : c.values) engine().random().push(v);
    script({kSentinel});
    m.fn_decideQuestions();
    EXPECT_TRUE(sentinelUntouched());
    Ints expected{42};
    expected.insert(expected.end(), c.dealt.begin(), c.dealt.end());
    EXPECT_EQ(m.objectVector, expected);
    std::vector<std::string> lines;
    for (const int n : expected) lines.push_back("questionInGames " + std::to_string(n));
    EXPECT_EQ(logLines("questionInGames"), lines);
  }
}

TEST_F(GameManagerTest, DecideQuestionsGivesEightDistinctNumbersInRangeForEverySeed) {
  for (std::uint64_t seed = 1; seed <= 200; ++seed) {
    start({1280, 720}, seed);
    GameManager::discardForRelaunch();
    GameManager& m = manager();
    m.category = static_cast<int>(seed % 17);  // 0 to 16
    m.fn_decideQuestions();
    const int last = m.category == 16 ? 10 : 20;
    const std::set<int> distinct(m.objectVector.begin(), m.objectVector.end());
    EXPECT_EQ(m.objectVector.size(), 8u);
    EXPECT_EQ(distinct.size(), 8u) << "seed " << seed;
    EXPECT_GE(*distinct.begin(), 1);
    EXPECT_LE(*distinct.rbegin(), last) << "category " << m.category;
  }
}

TEST_F(GameManagerTest, MiniGameObjectTakesOneOutAndAnswersZeroWhenNoneIsLeft) {
  GameManager& m = manager();
  m.objectVector = {4, 8, 15, 16};
  script({0xFFFFFFFF, 0, 3, 0});  // 0xFFFFFFFF % 4 = 3, then 0 % 3, 3 % 2, 0 % 1
  const Ints expected{16, 4, 15, 8};
  for (const int object : expected) {
    EXPECT_EQ(m.fn_miniGameObject(), object);
    EXPECT_EQ(m.questionObject, object);
  }
  EXPECT_TRUE(m.objectVector.empty());

  logLines("");
  script({kSentinel});
  EXPECT_EQ(m.fn_miniGameObject(), 0);
  EXPECT_TRUE(sentinelUntouched()) << "no draw from an empty list";
  EXPECT_EQ(m.questionObject, 8) << "the last object stays the question";
  EXPECT_EQ(logLines("fn_miniGameObject").size(), 1u);
}

TEST_F(GameManagerTest, MusicOperationsMakeTheExactAudioCallsOnlyWhileMusicIsOn) {
  struct Case {
    void (GameManager::*op)();
    const char* tune;
    double volume;
  };
  const std::vector<Case> cases{{&GameManager::fn_bg_gameplay, "audio/bg/bg_gameplay.mp3", 0.5},
                                {&GameManager::fn_bg_mainMenu, "audio/bg/bg_mainMenu.mp3", 1.0}};
  GameManager& m = manager();
  for (const Case& c : cases) {
    const std::vector<json> expected{{{"kind", "audio"}, {"op", "stopMusic"}, {"release", false}},
                                     {{"kind", "audio"}, {"op", "preloadMusic"}, {"path", c.tune}},
                                     {{"kind", "audio"}, {"op", "music"}, {"path", c.tune}, {"loop", true}},
                                     {{"kind", "audio"}, {"op", "musicVolume"}, {"volume", c.volume}}};
    // The voices' switch leaves the music to its own.
    for (const int voices : {1, 0}) {
      m.musicOn = 1;
      m.soundOn = voices;
      (m.*c.op)();
      EXPECT_EQ(take("audio"), expected) << c.tune << " with soundOn " << voices;
    }
    for (const int off : {0, 2, -1}) {
      m.musicOn = off;
      m.soundOn = 1;
      (m.*c.op)();
      EXPECT_TRUE(take("audio").empty()) << c.tune << " with musicOn " << off;
    }
  }
}

}  // namespace
