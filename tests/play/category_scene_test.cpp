/*
 * Drives the category controller, which plays minigames with a question after each, and checks its
 * hand-offs, picture cache, interstitials, sounds and ways back to the selection screen. A test
 * normally starts with open(), which scripts the first draw and drains the recorded events. It
 * then calls the controller's own steps or presses the back key, advances time, and reads the
 * layers, the events and the state shared through gm(). Since events() hands out only what came
 * after the previous call, where it is called decides what a check covers.
 */
#include <gtest/gtest.h>

#include "app/upcoming_pictures.h"
#include "game_fixture.h"
#include "games/big_small_game_scene.h"
#include "games/jigsaw_game_scene.h"
#include "games/match_the_pairs_game_scene.h"
#include "games/odd_one_out_game_scene.h"
#include "games/question_game_scene.h"
#include "harness/category_controller.h"
#include "play/category_scene.h"

namespace {

using kinderwink::CategoryScene;
using nlohmann::json;

class CategorySceneTest : public kwtest::GameTest {
 protected:
  // Primes the category and opens its controller; `first` picks the first kind's index in
  // 1, 1, 2, 2, 3, 3, 4, 4.
  CategoryScene& open(int category, std::uint32_t first) {
    // The list must be primed and the draw scripted before the scene exists, because the
    // controller draws its first game while it is being opened. With `first` 2, the draw takes a 2
    // and leaves 1, 1, 2, 3, 3, 4, 4.
    primeCategory(category);
    script({first});
    engine().director().replaceScene(CategoryScene::createScene(category));
    runtime->frame();
    events();
    return controller();
  }
  // Call this only while a category controller is on stage. The reference belongs to that scene,
  // so fetch it again after another open().
  CategoryScene& controller() { return *kwharness::categoryController(engine()); }
  // The game layers on the controller, by class name.
  std::vector<std::string> layers() {
    // Z-order 4 is what marks a game layer among the children; the back button, for one, sits at
    // 5. A layer that has faded out is still listed until it is removed.
    std::vector<std::string> out;
    for (const auto& c : controller().children())
      if (c->localZOrder() == 4) out.push_back(c->typeName());
    return out;
  }
  // The first game layer in child order, or null when there is none. The child list owns it, so
  // the pointer must not be used after the layer's removal.
  kw::Node* layer() {
    for (const auto& c : controller().children())
      if (c->localZOrder() == 4) return c.get();
    return nullptr;
  }
};

TEST_F(CategorySceneTest, BuildsItsHeaderAndFadesInTheFirstDrawnGame) {
  auto& c = open(5, 2);
  EXPECT_EQ(c.tag(), 1);
  json bg;
  c.background->describe(bg);
  EXPECT_EQ(bg["texture"], "bg/bg_category_5.png");
  const float stripTop = c.headerStrip->worldBoundingBox().maxY();
  EXPECT_NEAR(stripTop, visible().height, 0.01) << "the strip touches the top edge";
  EXPECT_FLOAT_EQ(gm().headerStripY, c.headerStrip->position().y);
  EXPECT_FLOAT_EQ(c.backButton->position().y, gm().headerStripY);
  EXPECT_EQ(c.backButton->localZOrder(), 5);
  EXPECT_EQ(layers(), std::vector<std::string>{"BigSmallGameScene"});
  // Index 2 of 1, 1, 2, 2, 3, 3, 4, 4 is a 2: it moves to the completed list, and one 2 stays
  // behind to be drawn later.
  EXPECT_EQ(gm().completedgameVector, std::vector<int>{2});
  EXPECT_EQ(gm().minigameVector, (std::vector<int>{1, 1, 2, 3, 3, 4, 4}));
  EXPECT_LT(layer()->opacity(), 30);
  // The fade runs on the layer itself; cascading is what carries it to the pictures inside.
  EXPECT_TRUE(layer()->isCascadeOpacityEnabled());
  runtime->advance(0.5);
  EXPECT_EQ(layer()->opacity(), 255);
}

TEST_F(CategorySceneTest, EachKindMakesItsLayerAndPlacesPlaysOddOneOutForKindTwo) {
  struct Case {
    int category;
    std::uint32_t index;
    const char* layer;
  };
  // Indexes 0, 2, 4 and 6 are the first entries of kinds 1 to 4. Category 9 draws the same index 2
  // as category 1 does, yet gets a different layer for it.
  for (Case k : {Case{1, 0, "JigsawGameScene"}, Case{1, 2, "BigSmallGameScene"}, Case{9, 2, "OddOneOutGameScene"},
                 Case{1, 4, "OddOneOutGameScene"}, Case{1, 6, "MatchThePairsGameScene"}}) {
    open(k.category, k.index);
    EXPECT_EQ(layers(), std::vector<std::string>{k.layer}) << k.category << " " << k.index;
    if (k.category == 9) {
      EXPECT_FALSE(controller().oddOneOutLayer.expired()) << "the odd-one-out field watches it";
    }
  }
}

TEST_F(CategorySceneTest, AHandOffFadesTheLayerOutAndBringsTheQuestionHalfASecondLater) {
  auto& c = open(3, 0);  // a jigsaw
  // Kept as a raw pointer, so it is read only up to the 0.4 second mark, while the layer is still
  // listed, and not after the swap at 0.5.
  kw::Node* jigsaw = layer();
  c.fn_removeJigsawLayer();
  runtime->advance(0.2);
  // The fade out takes 0.4 seconds, so at 0.2 about half of 255 is left; the tolerance allows for
  // whole frames.
  EXPECT_NEAR(jigsaw->opacity(), 127, 10);
  runtime->advance(0.2);
  EXPECT_EQ(jigsaw->opacity(), 0);
  // Reaching opacity 0 does not remove the layer. It stays a child for another 0.1 seconds, until
  // the delayed step swaps in the question.
  EXPECT_EQ(layers(), std::vector<std::string>{"JigsawGameScene"});
  runtime->advance(0.1);
  EXPECT_EQ(layers(), std::vector<std::string>{"QuestionGameScene"});
  EXPECT_TRUE(c.jigsawLayer.expired()) << "the removed layer is gone, and its field does not dangle";
  runtime->advance(0.5);
  EXPECT_EQ(layer()->opacity(), 255);
}

// A game's pictures decoded ahead are its own celebration's until it is won, then those of
// the question game that follows; once that is built, only the pictures it shows are held.
TEST_F(CategorySceneTest, EachGameHasOnlyWhatComesNextDecodedAheadAndTheScreenHoldsOnlyWhatItShows) {
  const std::vector<std::string> celebration = kinderwink::GameLayer::celebrationPictures();
  const std::vector<std::string> characters = {"common/lulu.png", "common/pepper.png", "common/6_remy1.png",
                                               "common/6_remy2.png"};
  auto& c = open(3, 0);  // a jigsaw
  kw::TextureCache& textures = engine().textures();
  auto* game = kw::nodeAs<kinderwink::GameLayer>(layer());
  ASSERT_NE(game, nullptr);
  for (const std::string& sheet : celebration) {
    EXPECT_TRUE(textures.isDecodedAhead(sheet)) << sheet;
    EXPECT_FALSE(textures.load(sheet)->image) << sheet << ": its layer holds it by its size until it is drawn";
  }
  for (const std::string& sheet : characters) EXPECT_FALSE(textures.isDecodedAhead(sheet)) << sheet;
  // The loop above found each celebration sheet, so an equal count means that nothing else is
  // still decoded ahead.
  EXPECT_EQ(textures.prefetchedCount(), celebration.size()) << "what the build did not take is let go of";

  // No frame runs between the win and the checks below, so nothing has been drawn yet: the
  // question's pictures join the celebration's and do not replace them.
  game->fn_playWinAnimation();
  EXPECT_TRUE(textures.isDecodedAhead("common/bn_categories_1.png")) << "the question's options";
  for (const std::string& sheet : characters) EXPECT_TRUE(textures.isDecodedAhead(sheet)) << sheet;
  for (const std::string& sheet : celebration) EXPECT_TRUE(textures.isDecodedAhead(sheet)) << sheet;

  c.fn_removeJigsawLayer();
  runtime->advance(0.5);
  ASSERT_EQ(layers(), std::vector<std::string>{"QuestionGameScene"});
  // Equal counts mean that no texture stays in the cache without a holder.
  EXPECT_EQ(textures.size(), textures.inUse()) << "pictures only the jigsaw showed are gone";
  for (const std::string& sheet : characters) EXPECT_FALSE(textures.isDecodedAhead(sheet)) << sheet;
}

TEST_F(CategorySceneTest, AFinishedBigOrSmallLayerVanishesAtOnce) {
  auto& c = open(3, 2);
  c.fn_deleteBigSmallGame();
  // No time has passed since the call, so the swap happens inside it, unlike the jigsaw's, which
  // waits half a second.
  EXPECT_EQ(layers(), std::vector<std::string>{"QuestionGameScene"});
  EXPECT_LT(layer()->opacity(), 10);
  runtime->advance(0.5);
  EXPECT_EQ(layer()->opacity(), 255);
}

TEST_F(CategorySceneTest, InterstitialsFollowTheSecondFifthAndEighthQuestionAcrossPlaythroughs) {
  std::vector<int> shownAfter;
  int finished = 0;
  // The first playthrough finishes questions 1 to 8 and the second stops after the 9th, so the
  // list also shows that opening a new controller neither restarts the count nor adds an
  // interstitial.
  for (int playthrough = 0; playthrough < 2 && finished < 9; ++playthrough) {
    auto& c = open(2, 0);
    for (int q = 0; q < 8 && finished < 9; ++q) {
      c.fn_removeJigsawLayer();  // whatever is on screen, a question comes next
      // Time stands still in this loop, so the steps are called by hand and not left to the
      // delayed actions.
      c.fn_deleteJigsaw();
      c.fn_removeQuestionGame();
      ++finished;
      // Reading the events once per question ties an interstitial to the question just finished.
      for (const auto& e : events("host"))
        if (e["method"] == "showKidozInterstitial") shownAfter.push_back(finished);
      // Drops what the calls above left pending on the controller, so that no delayed step runs in
      // a later round.
      c.stopAllActions();
    }
  }
  EXPECT_EQ(shownAfter, (std::vector<int>{2, 5, 8}));
}

TEST_F(CategorySceneTest, TheBackKeyDuringAHandOffCancelsItAndCountsAnAbort) {
  auto& c = open(4, 0);
  engine().store().setIntegerForKey("kidozCounter-Aborted", 1);
  c.fn_removeJigsawLayer();
  // This lands in the middle of the half-second hand-off: the jigsaw is fading and the question is
  // not there yet.
  runtime->advance(0.2);
  runtime->key(kw::key::kBack);
  // Runs well past the moment when the swap was due, so a step that was not cancelled would show
  // up in the log.
  runtime->advance(1.0);
  EXPECT_EQ(engine().store().getIntegerForKey("kidozCounter-Aborted"), 2);
  const auto all = events();
  std::vector<json> scenes;
  for (const auto& e : all)
    if (e["kind"] == "scene") scenes.push_back(e);
  ASSERT_FALSE(scenes.empty());
  EXPECT_EQ(scenes.back()["layer"], "SelectionScreen");
  EXPECT_FLOAT_EQ(scenes.back()["duration"].get<float>(), 1.0f);
  EXPECT_EQ(scenes.back()["color"], json({249, 217, 107}));
  // Searching backwards from position 0 can match only at the start, so this counts the log lines
  // that begin with the text.
  int removed = 0;
  for (const auto& e : all)
    if (e["kind"] == "log" && e["line"].get<std::string>().rfind("next minigame", 0) == 0) ++removed;
  EXPECT_EQ(removed, 0) << "the pending step never ran";
}

// What one press of the back key left behind: the selection screens built (each one reports
// its view and asks for the ad feed when it is made), interstitials, scene changes, sounds.
struct BackPress {
  int views = 0, feeds = 0, interstitials = 0, keyLines = 0;
  std::vector<json> scenes;
  std::vector<std::string> effects;
  // Whether every interstitial came after the last screen's view: from the screen that is shown.
  bool interstitialsFromTheShownScreen = true;

  explicit BackPress(const std::vector<json>& all) {
    for (const auto& e : all) {
      // The events are const, and operator[] on a const json needs the key to be there, so the
      // kind is tested before a field that belongs to it is read. Analytics events can lack a
      // name, which is why that one is read with a default.
      const std::string kind = e.value("kind", "");
      if (kind == "analytics" && e.value("name", "") == "SCREEN: Selection") {
        ++views;
        // Depends on the events being in order. An interstitial followed by a view gives false; a
        // view followed by an interstitial leaves it true, and so does a press without any
        // interstitial.
        if (interstitials > 0) interstitialsFromTheShownScreen = false;
      }
      if (kind == "host" && e["method"] == "showKidozFeed") ++feeds;
      if (kind == "host" && e["method"] == "showKidozInterstitial") ++interstitials;
      if (kind == "log" && e["line"] == "Key with keycode 6 pressed") ++keyLines;
      if (kind == "scene") scenes.push_back(e);
      if (kind == "audio" && e["op"] == "effect") effects.push_back(e["path"]);
    }
  }
};

TEST_F(CategorySceneTest, OneBackPressInAnyGameLeavesThePlaythroughOnce) {
  struct Case {
    std::uint32_t first;  // the first kind's index in 1, 1, 2, 2, 3, 3, 4, 4
    bool thenQuestion;
    const char* layer;
  };
  for (Case g :
       {Case{0, false, "JigsawGameScene"}, Case{2, false, "BigSmallGameScene"}, Case{4, false, "OddOneOutGameScene"},
        Case{6, false, "MatchThePairsGameScene"}, Case{2, true, "QuestionGameScene"}}) {
    SCOPED_TRACE(g.layer);
    auto& c = open(6, g.first);
    // A question is never the first draw. It is reached through big-or-small because that swap
    // needs no waiting.
    if (g.thenQuestion) c.fn_deleteBigSmallGame();
    runtime->advance(1.0);
    ASSERT_EQ(layers(), std::vector<std::string>{g.layer});
    // From 1, a single count gives 2. A second one would reach 3, at which the opening screen
    // shows an interstitial and starts again from 0, so both checks below would notice it.
    engine().store().setIntegerForKey("kidozCounter-Aborted", 1);
    events();

    runtime->key(kw::key::kBack);
    // Covers the whole one-second fade, so a second scene change during it would be recorded too.
    runtime->advance(1.2);
    const BackPress press(events());
    EXPECT_EQ(press.views, 1) << "one selection screen built";
    EXPECT_EQ(press.feeds, 1);
    EXPECT_EQ(press.interstitials, 0);
    EXPECT_EQ(engine().store().getIntegerForKey("kidozCounter-Aborted"), 2) << "the abort counted once";
    ASSERT_EQ(press.scenes.size(), 1u);
    EXPECT_EQ(press.scenes[0]["layer"], "SelectionScreen");
    EXPECT_FLOAT_EQ(press.scenes[0]["duration"].get<float>(), 1.0f) << "the controller's fade";
    EXPECT_EQ(press.scenes[0]["color"], json({203, 117, 247}));
    // Both heard the key: each writes its line and clicks; the leaving sound comes once.
    EXPECT_EQ(press.keyLines, 2);
    EXPECT_EQ(press.effects,
              (std::vector<std::string>{"audio/button.mp3", "audio/button.mp3", "audio/others/sound_button.mp3"}));
  }
}

TEST_F(CategorySceneTest, TheBackPressAdvancesTheAbortCounterOnceBeforeTheShownScreenReadsIt) {
  struct Case {
    int before, after, interstitials;
  };
  // At 2 the press brings the counter to 3, and the screen that opens shows the interstitial and
  // starts the count again. At 3 the press itself starts it again, and the screen reads 0.
  for (Case k : {Case{0, 1, 0}, Case{1, 2, 0}, Case{2, 0, 1}, Case{3, 0, 0}}) {
    SCOPED_TRACE("kidozCounter-Aborted " + std::to_string(k.before));
    open(11, 4);  // odd-one-out
    runtime->advance(1.0);
    engine().store().setIntegerForKey("kidozCounter-Aborted", k.before);
    events();
    runtime->key(kw::key::kBack);
    runtime->advance(1.2);
    const BackPress press(events());
    EXPECT_EQ(engine().store().getIntegerForKey("kidozCounter-Aborted"), k.after);
    EXPECT_EQ(press.interstitials, k.interstitials);
    EXPECT_TRUE(press.interstitialsFromTheShownScreen);
    EXPECT_EQ(press.views, 1);
    EXPECT_EQ(press.feeds, 1);
  }
}

TEST_F(CategorySceneTest, AfterTheEighthQuestionTheStripFadesInTheNextCategorysColour) {
  // Category 8 moves on to 9 and fades in that category's colour; 16 moves on to 17, where the
  // fade is black.
  for (auto [category, next] :
       {std::pair{8, std::vector<int>{203, 117, 247}}, std::pair{16, std::vector<int>{0, 0, 0}}}) {
    auto& c = open(category, 0);
    // An empty list is how fn_removeQuestionGame knows that the playthrough is over, so clearing
    // it saves playing all eight games.
    gm().minigameVector.clear();
    c.fn_removeQuestionGame();
    runtime->advance(0.6);
    EXPECT_EQ(gm().category, category + 1);
    const auto scenes = events("scene");
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0]["layer"], "SelectionScreen");
    EXPECT_EQ(scenes[0]["color"], json(next));
    EXPECT_FLOAT_EQ(scenes[0]["duration"].get<float>(), 1.0f);
  }
}

// With sound off the strip still moves on, or a child playing silently would get the same
// category every time.
TEST_F(CategorySceneTest, WithSoundOffThePlaythroughsEndStillMovesTheStripOnSilently) {
  auto& c = open(4, 0);
  // Switched off after open() has drained its events, so sounds from the opening do not count
  // against the check.
  gm().soundOn = 0;
  gm().musicOn = 0;
  gm().minigameVector.clear();
  c.fn_removeQuestionGame();
  runtime->advance(0.6);
  EXPECT_EQ(gm().category, 5);
  const auto all = events();
  for (const auto& e : all) EXPECT_NE(e.value("kind", ""), "audio") << e.dump();
  bool toTheStrip = false;
  for (const auto& e : all)
    if (e.value("kind", "") == "scene" && e.value("layer", "") == "SelectionScreen") toTheStrip = true;
  EXPECT_TRUE(toTheStrip);
}

// Every way back to the strip brings the menu tune when the music switch is on, whatever the
// voices' switch says, and none when it is off: a parent who turned the voices off still hears
// the tune change, and one who turned the music off hears none.
TEST_F(CategorySceneTest, EveryWayBackToTheStripPlaysTheMenuTuneExactlyWhenMusicIsOn) {
  // In the first two ways a controller is on stage; in the last the game layer has none and must
  // find the way back by itself.
  enum class Way { PlaythroughEnd, BackKeyInAPlaythrough, BackKeyInALayerAlone };
  struct Switches {
    int soundOn, musicOn;
  };
  for (Way way : {Way::PlaythroughEnd, Way::BackKeyInAPlaythrough, Way::BackKeyInALayerAlone}) {
    for (Switches sw : {Switches{1, 1}, Switches{0, 1}, Switches{1, 0}, Switches{0, 0}}) {
      SCOPED_TRACE("way " + std::to_string(static_cast<int>(way)) + ", soundOn " + std::to_string(sw.soundOn) +
                   ", musicOn " + std::to_string(sw.musicOn));
      // Both branches put up odd-one-out, as index 4 draws a 3, so the two back key cases differ
      // only in whether a controller is there.
      if (way == Way::BackKeyInALayerAlone) {
        primeCategory(7);
        stage(kinderwink::OddOneOutGameScene::create());
      } else {
        open(7, 4);
      }
      runtime->advance(1.0);
      gm().soundOn = sw.soundOn;
      gm().musicOn = sw.musicOn;
      // Drained after the second of settling, so the opening's own music and effects stay out of
      // the counts.
      events();
      if (way == Way::PlaythroughEnd) {
        gm().minigameVector.clear();
        controller().fn_removeQuestionGame();
      } else {
        runtime->key(kw::key::kBack);
      }
      runtime->advance(1.2);
      std::vector<std::string> tunes;
      int leaveSounds = 0;
      for (const auto& e : events("audio")) {
        if (e["op"] == "music") tunes.push_back(e["path"]);
        if (e["op"] == "effect" && e["path"] == "audio/others/sound_button.mp3") ++leaveSounds;
      }
      // The whole list is compared, so a tune started twice fails as well, as it would if the
      // layer and the controller both answered the key with one.
      EXPECT_EQ(tunes,
                sw.musicOn == 1 ? std::vector<std::string>{"audio/bg/bg_mainMenu.mp3"} : std::vector<std::string>{});
      // The leaving sound is checked for the back key only. It follows soundOn while the tune
      // follows musicOn, so with 0 and 1 the tune comes without it, and with 1 and 0 it comes
      // without the tune.
      if (way != Way::PlaythroughEnd) {
        EXPECT_EQ(leaveSounds, sw.soundOn == 1 ? 1 : 0);
      }
    }
  }
}

}  // namespace
