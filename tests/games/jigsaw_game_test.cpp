/*
 * Plays the jigsaw layer in a headless runtime and judges it by its nodes, its flags and the list
 * of recorded events. A test primes the category, queues the random draws, stages the layer alone
 * or under a category controller, then sends touches and moves time forward by hand. Reading
 * events() also empties the list, so a bare call throws away earlier entries and leaves only those
 * of the next action. Touch points are searched for at run time, because the size of the pictures
 * decides which pieces overlap.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game_fixture.h"
#include "games/jigsaw_game_scene.h"
#include "games/question_game_scene.h"
#include "harness/category_controller.h"
#include "kw/event_listeners.h"
#include "play/category_scene.h"

namespace {

using kinderwink::CategoryScene;
using kinderwink::JigsawGameScene;
using kw::TouchPhase;
using nlohmann::json;

constexpr double kFrame = kw::headless::HeadlessRuntime::kFrameSeconds;
// Checks around a deadline stand this far before or after it, so that rounding to frames cannot
// flip them.
constexpr double kSlack = 2 * kFrame;
constexpr const char* kTitle = "PUT  THE  PIECES  TOGETHER";
constexpr const char* kFit = "audio/jigsaw/sound_fit.mp3";
constexpr const char* kMisfit = "audio/jigsaw/sound_misfit.mp3";
constexpr const char* kWinJingle = "audio/others/sfx_win.mp3";

// Holds the set-up and touch helpers of the jigsaw tests. Both start functions refill setAside and
// created, so these describe the latest game only; a test that loops over rows must read them
// before it starts the next one.
class JigsawTest : public kwtest::GameTest {
 protected:
  // A fresh playthrough of the category: the full list of kinds, eight objects set aside.
  void prime(int category) {
    // Several tests play more than one game in a loop, so the lists kept in gm() are emptied
    // before the category is primed again.
    gm().fn_clearminigameVector();
    gm().fn_clearcompletedgameVector();
    primeCategory(category);
    // Copied before the layer exists, since creating the layer takes its object out of
    // objectVector.
    setAside = gm().objectVector;
  }

  // A layer alone on its own scene. The random values of its creation: the object's index among
  // those set aside, then the four deal indexes (all zeros: piece k on spot k).
  std::shared_ptr<JigsawGameScene> start(int category, std::vector<std::uint32_t> deal = {0, 0, 0, 0},
                                         std::uint32_t objectIndex = 0) {
    prime(category);
    script({objectIndex});
    // Queued behind the object index, because the draws are consumed in the order they were
    // pushed.
    for (auto v : deal) engine().random().push(v);
    // Noted before staging, as the instruction and the repeat button's lock are timed from the
    // layer's creation.
    created = runtime->time();
    return stage(JigsawGameScene::create());
  }

  // A layer hosted by a category controller, which draws kind 1 first.
  std::shared_ptr<JigsawGameScene> startInController(int category) {
    prime(category);
    script({0, 0, 0, 0, 0, 0});  // kind index 0, the object, the deal
    created = runtime->time();
    engine().director().replaceScene(CategoryScene::createScene(category));
    // The controller is looked up only after a frame has run with the replaced scene.
    runtime->frame();
    CategoryScene* c = controller();
    if (!c) return nullptr;
    // The controller's reference is weak, so this is null if the jigsaw layer is not alive;
    // callers assert on it before use.
    return c->jigsawLayer.lock();
  }

  CategoryScene* controller() { return kwharness::categoryController(engine()); }

  // A point that the pick-up rule resolves to piece k: inside its box and outside every
  // lower-numbered piece not yet placed. Missing pictures make pieces overlap, so the point is
  // searched for, nearest the centre first.
  kw::Vec2 pointOn(const JigsawGameScene& game, int k) {
    // Tries the 23 x 23 inner points of a 24-step grid over the piece's present box; the edges are
    // left out. An uncovered piece yields its centre: in a box 240 wide, i = 12 gives minX + 120,
    // at distance 0.
    const kw::Rect box = game.piece(k)->worldBoundingBox();
    kw::Vec2 best{};
    // A negative distance means that no free point has been found yet.
    float bestDistance = -1;
    const int steps = 24;
    for (int i = 1; i < steps; ++i) {
      for (int j = 1; j < steps; ++j) {
        const kw::Vec2 p{box.minX() + box.size.width * i / steps, box.minY() + box.size.height * j / steps};
        // Only lower-numbered pieces can take the touch away. Placed ones no longer count, but
        // hidden ones do, since a hidden piece can still be picked up.
        bool taken = false;
        for (int other = 1; other < k && !taken; ++other)
          taken = !game.isPlaced(other) && game.piece(other)->worldBoundingBox().containsPoint(p);
        const float distance = (p - kw::Vec2{box.midX(), box.midY()}).length();
        if (!taken && (bestDistance < 0 || distance < bestDistance)) {
          best = p;
          bestDistance = distance;
        }
      }
    }
    // This failure does not stop the test: the caller goes on with the point (0, 0).
    EXPECT_GE(bestDistance, 0) << "no spot picks piece " << k;
    return best;
  }

  // A point outside every piece and every shadow.
  kw::Vec2 emptyPoint(const JigsawGameScene& game) {
    const kw::Size v = visible();
    // Scans column by column from the left edge in steps of 6 points and returns the first free
    // spot, so the result lies as far left as the grid allows.
    for (float x = 2; x < v.width; x += 6)
      for (float y = 2; y < v.height; y += 6) {
        // The null checks let this run after the puzzle is completed too, when the layer has given
        // up parts of its board.
        bool hit = false;
        for (int k = 1; k <= 4 && !hit; ++k)
          hit = (game.piece(k) && game.piece(k)->worldBoundingBox().containsPoint({x, y})) ||
                (game.shadow(k) && game.shadow(k)->worldBoundingBox().containsPoint({x, y}));
        if (!hit) return {x, y};
      }
    ADD_FAILURE() << "no empty spot";
    return {};
  }

  // Does piece k, centred at p at its present scale, reach into the middle 30 % of its shadow?
  bool reachesOwnTarget(const JigsawGameScene& game, int k, kw::Vec2 p) {
    // Only the sizes of the boxes are used; p stands in for the piece's centre. With a piece 100
    // wide and a shadow 200 wide, the reach is 50 + 0.15 * 200 = 80 points either side, and
    // exactly 80 still counts. The piece's size follows its present scale, so the answer can
    // differ before and after pick-up.
    const kw::Rect piece = game.piece(k)->boundingBox(), shadow = game.shadow(k)->boundingBox();
    const kw::Vec2 s = game.shadow(k)->position();
    return std::abs(p.x - s.x) <= piece.size.width / 2 + 0.15f * shadow.size.width &&
           std::abs(p.y - s.y) <= piece.size.height / 2 + 0.15f * shadow.size.height;
  }

  // Picks piece k up, waits out the pulse, drags it to p and lets go.
  void dragPiece(const JigsawGameScene& game, int k, kw::Vec2 p) {
    runtime->touch(TouchPhase::Began, pointOn(game, k));
    // The pulse takes three steps of 0.1 s and ends at full size. Letting go earlier would have
    // the drop judged with a smaller box.
    runtime->advance(0.3 + kSlack);
    runtime->touch(TouchPhase::Moved, p);
    runtime->touch(TouchPhase::Ended, p);
  }

  // Goes to an absolute moment rather than by a further step, so a row of checkpoints does not add
  // up rounding errors. From 10 with seconds = 2, at time 11.5, it advances 0.5; a moment already
  // past does nothing.
  void advanceTo(double from, double seconds) {
    const double left = from + seconds - runtime->time();
    if (left > 0) runtime->advance(left);
  }

  // Besides collecting the labels, checks that every analytics event carries the same category,
  // action and value, so each test that reads labels covers these as well.
  static std::vector<std::string> labels(const std::vector<json>& list) {
    std::vector<std::string> out;
    for (const auto& e : list)
      if (e.value("kind", "") == "analytics" && e["what"] == "event") {
        EXPECT_EQ(e["category"], "JIGSAW PUZZLE");
        EXPECT_EQ(e["action"], "piece interaction");
        EXPECT_EQ(e["value"], 0);
        out.push_back(e["label"]);
      }
    return out;
  }
  // Audio calls in order: effect paths, and "stop" for stopping all effects.
  static std::vector<std::string> audio(const std::vector<json>& list) {
    std::vector<std::string> out;
    for (const auto& e : list) {
      if (e.value("kind", "") != "audio") continue;
      // A call without a path is listed under its operation name, so an unexpected one still
      // upsets the comparison.
      out.push_back(e["op"] == "stopAllEffects" ? std::string("stop") : e.value("path", e["op"].get<std::string>()));
    }
    return out;
  }
  // Time of the first effect with this path, or -1 if it was not played. Two missing sounds would
  // compare as equal, so check with audio() that they were played before comparing their times.
  static double timeOf(const std::vector<json>& list, const std::string& path) {
    for (const auto& e : list)
      if (e.value("kind", "") == "audio" && e["op"] == "effect" && e["path"] == path) return e["t"];
    return -1;
  }
  // Needs all four pieces to exist, so it can't be used once the layer has removed them.
  static std::vector<bool> visibility(const JigsawGameScene& game) {
    std::vector<bool> out;
    for (int k = 1; k <= 4; ++k) out.push_back(game.piece(k)->isVisible());
    return out;
  }

  // The category's objects as they stood before the layer drew one.
  std::vector<std::int32_t> setAside;
  // Runtime clock, in seconds, just before the latest game was created.
  double created = 0;
};

TEST_F(JigsawTest, DealsFourPiecesToTheSideSpotsAroundFourShadows) {
  struct Row {
    int category;
    std::vector<std::uint32_t> deal;
    std::vector<int> spots;  // the start spot of each piece
  };
  // Each draw is taken modulo the number of spots left and picks from the remaining ones in order.
  // For {3, 2, 1, 0}: 3 % 4 takes spot 4 of 1-4, 2 % 3 takes spot 3 of 1-3, 1 % 2 takes spot 2,
  // and spot 1 remains. In the last row 3 % 2 = 1 picks spot 4 out of {3, 4}.
  const Row rows[] = {
      {3, {0, 0, 0, 0}, {1, 2, 3, 4}},
      {16, {3, 2, 1, 0}, {4, 3, 2, 1}},
      // Unsigned remainders: 0xFFFFFFFF % 3 = 0.
      {9, {1, 0xFFFFFFFFu, 3, 0}, {2, 1, 4, 3}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("category " + std::to_string(row.category));
    auto game = start(row.category, row.deal, 9);
    ASSERT_TRUE(game);
    EXPECT_EQ(JigsawGameScene::currentCategory, row.category);
    // The draw of 9 is larger than the list, so it wraps round: with eight objects, 9 % 8 = 1 is
    // the second one.
    const int object = setAside[9 % setAside.size()];
    EXPECT_EQ(game->objectNumber(), object);
    EXPECT_EQ(gm().questionObject, object);
    EXPECT_EQ(std::count(gm().objectVector.begin(), gm().objectVector.end(), object), 0) << "taken out";

    // The layout is expressed in fractions of a hidden background sprite, found here by its order,
    // its visibility and its picture folder. Without it the expected positions below could not be
    // worked out.
    kw::Sprite* measuring = nullptr;
    for (const auto& child : game->children())
      if (auto* s = kw::nodeAs<kw::Sprite>(child.get());
          s && !s->isVisible() && child->localZOrder() == 1 && s->pictureName().rfind("bg/", 0) == 0)
        measuring = s;
    ASSERT_NE(measuring, nullptr);
    const float bgW = measuring->boundingBox().size.width, bgH = measuring->boundingBox().size.height;
    const float cx = visible().width / 2, cy = visible().height / 2;
    // Offsets from the screen centre. With a background of 1000 x 600, shadow 1 lies 92 points
    // right of the centre and 42 above it. The shadows run from upper right to lower right, lower
    // left and upper left.
    const kw::Vec2 shadows[4] = {{cx + 0.092f * bgW, cy + 0.070f * bgH},
                                 {cx + 0.074f * bgW, cy - 0.178f * bgH},
                                 {cx - 0.092f * bgW, cy - 0.151f * bgH},
                                 {cx - 0.075f * bgW, cy + 0.095f * bgH}};
    // Spots 1 and 2 are on the left, 3 and 4 on the right, the upper one first on both sides.
    const kw::Vec2 spots[4] = {{cx - 0.293f * bgW, cy + 0.117f * bgH},
                               {cx - 0.307f * bgW, cy - 0.199f * bgH},
                               {cx + 0.307f * bgW, cy + 0.117f * bgH},
                               {cx + 0.293f * bgW, cy - 0.199f * bgH}};
    // Must rise strictly from piece to piece, which proves that they were added in the order of
    // their numbers.
    unsigned arrival = 0;
    for (int k = 1; k <= 4; ++k) {
      SCOPED_TRACE("piece " + std::to_string(k));
      const std::string outline = "jigsaw/0_shadows/shadow_" + std::to_string(k) + ".png";
      kw::Sprite* shadow = game->shadow(k);
      EXPECT_EQ(shadow->pictureName(), outline);
      EXPECT_TRUE(shadow->isVisible());
      EXPECT_EQ(shadow->localZOrder(), 1);
      EXPECT_FLOAT_EQ(shadow->scale(), 1.0f);
      EXPECT_NEAR(shadow->position().x, shadows[k - 1].x, 1e-3);
      EXPECT_NEAR(shadow->position().y, shadows[k - 1].y, 1e-3);
      kw::Sprite* target = game->dropTarget(k);
      EXPECT_EQ(target->pictureName(), outline);
      EXPECT_FALSE(target->isVisible());
      // The 0.3 here is where the 0.15 in reachesOwnTarget comes from: half of the reduced box on
      // either side.
      EXPECT_FLOAT_EQ(target->scale(), 0.3f);
      EXPECT_EQ(target->position(), shadow->position());

      kw::Sprite* piece = game->piece(k);
      const std::string c = std::to_string(row.category);
      EXPECT_EQ(piece->pictureName(),
                "jigsaw/category_" + c + "/" + c + "_" + std::to_string(object) + "_" + std::to_string(k) + ".png");
      EXPECT_FLOAT_EQ(piece->scale(), 0.84f);
      EXPECT_EQ(piece->localZOrder(), 1);
      EXPECT_TRUE(piece->isVisible());
      // Spot numbers start at 1, hence both subtractions: piece 2 of the last row has spot 1 and
      // so reads spots[0].
      const kw::Vec2 spot = spots[row.spots[static_cast<std::size_t>(k - 1)] - 1];
      EXPECT_NEAR(piece->position().x, spot.x, 1e-3);
      EXPECT_NEAR(piece->position().y, spot.y, 1e-3);
      EXPECT_EQ(game->homeSpot(k), piece->position());
      EXPECT_GT(piece->orderOfArrival(), arrival) << "added piece 1 first";
      arrival = piece->orderOfArrival();
      EXPECT_FALSE(game->isPickedUp(k) || game->isPlaced(k));
    }

    // Read before time moves on, so that the next list holds the delayed instruction alone.
    auto list = events();
    EXPECT_EQ(
        std::count_if(list.begin(), list.end(), [](const json& e) { return e.value("name", "") == "SCREEN: Jigsaw"; }),
        1);
    EXPECT_EQ(game->title(), kTitle);
    EXPECT_EQ(game->titleLabel()->getString(), kTitle);
    runtime->advance(0.5 + kSlack);
    list = events();
    const std::string instruction = std::string("audio/miniGames/") + kTitle + ".mp3";
    EXPECT_EQ(audio(list), std::vector<std::string>{instruction});
    EXPECT_NEAR(timeOf(list, instruction), created + 0.5, kSlack);
    // The two checks stand just before and just after the 2 s mark, which pins the moment of
    // unlocking from both sides.
    advanceTo(created, 2 - kSlack);
    EXPECT_FALSE(game->repeatButton()->isEnabled()) << "locked for 2 s";
    advanceTo(created, 2 + kSlack);
    EXPECT_TRUE(game->repeatButton()->isEnabled());
  }
}

TEST_F(JigsawTest, APieceInHandPulsesFollowsTheFingerAndHidesOnlyTheWaitingPieces) {
  auto game = start(5);
  runtime->advance(1);
  // One piece is placed first, to show later that picking up another hides the waiting pieces but
  // not this one.
  dragPiece(*game, 1, game->shadow(1)->position());
  ASSERT_TRUE(game->isPlaced(1));
  runtime->advance(0.5);
  events();

  const double t = runtime->time();
  runtime->touch(TouchPhase::Began, pointOn(*game, 3));
  EXPECT_TRUE(game->isPickedUp(3));
  EXPECT_FALSE(game->isPickedUp(2) || game->isPickedUp(4));
  EXPECT_EQ(game->piece(3)->localZOrder(), 10);
  EXPECT_EQ(visibility(*game), (std::vector<bool>{true, false, true, false})) << "placed and in hand stay";
  // The pulse: up to full size, back, and up again, 0.1 s each.
  advanceTo(t, 0.1);
  // The scale turns round at 0.1 and 0.2 s, so a frame more or less shows and the check is loose.
  // The end value is exact, as nothing changes after it.
  EXPECT_NEAR(game->piece(3)->scale(), 1.0f, 0.02f);
  advanceTo(t, 0.2);
  EXPECT_NEAR(game->piece(3)->scale(), 0.84f, 0.02f);
  advanceTo(t, 0.3 + kSlack);
  EXPECT_FLOAT_EQ(game->piece(3)->scale(), 1.0f);

  const kw::Vec2 far = emptyPoint(*game);
  runtime->touch(TouchPhase::Moved, {far.x + 1, far.y + 2});
  EXPECT_EQ(game->piece(3)->position(), (kw::Vec2{far.x + 1, far.y + 2})) << "its centre follows the finger";
  EXPECT_NEAR(game->piece(1)->position().x, game->shadow(1)->position().x, 1e-3) << "a placed piece never moves";
  EXPECT_TRUE(events().empty()) << "picking up and moving make no sound and send nothing";
  runtime->touch(TouchPhase::Ended, far);
  // No time has passed since the release, so the others reappear at once and do not wait for the
  // flight home.
  EXPECT_EQ(visibility(*game), (std::vector<bool>{true, true, true, true}));
}

TEST_F(JigsawTest, AReleaseFitsWhenThePieceReachesTheMiddleOfItsOwnShadow) {
  // Where piece k is let go: at shadow `over`, shifted by the given fractions of the snap limit
  // (half the piece box plus half the drop-target box) plus `beyond` points.
  struct Row {
    const char* name;
    int k, over;
    float fx, fy, beyond;
    int soundOn;
  };
  // The limit itself counts as a fit, and the corner row shows that the two axes are judged
  // separately, as boxes and not as a circle. Rows with the sound off check that the outcome is
  // the same in silence.
  const Row rows[] = {
      {"on its shadow", 1, 1, 0, 0, 0, 1},
      {"at the limit to the right", 2, 2, 1, 0, 0, 1},
      {"at the limit below", 3, 3, 0, -1, 0, 1},
      {"at the corner of the limit", 4, 4, -1, 1, 0, 0},
      {"just past the limit", 2, 2, 1, 0, 0.5f, 1},
      {"just past the limit below, silently", 3, 3, 0, -1, 0.5f, 0},
      {"on another piece's shadow", 1, 3, 0, 0, 0, 1},
      {"on another piece's shadow", 4, 2, 0, 0, 0, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.name) + ", piece " + std::to_string(row.k));
    gm().soundOn = row.soundOn;
    auto game = start(6);
    runtime->advance(1);
    const int k = row.k;
    kw::Sprite* piece = game->piece(k);
    runtime->touch(TouchPhase::Began, pointOn(*game, k));
    runtime->advance(0.3 + kSlack);
    // The limits below are computed from the piece's box, so they hold only if it has reached full
    // size.
    ASSERT_FLOAT_EQ(piece->scale(), 1.0f);
    const kw::Rect box = piece->boundingBox(), target = game->dropTarget(row.over)->boundingBox();
    const kw::Vec2 over = game->shadow(row.over)->position();
    // A piece 100 wide and a target 60 wide give a limit of 50 + 30 = 80 points; the row just past
    // it lets go at 80.5.
    const float dx = box.size.width / 2 + target.size.width / 2, dy = box.size.height / 2 + target.size.height / 2;
    // The extra distance points outward along the axis in use; an axis with fraction 0 gets none
    // and stays centred.
    const kw::Vec2 p{over.x + row.fx * dx +
                         (row.fx > 0   ? row.beyond
                          : row.fx < 0 ? -row.beyond
                                       : 0),
                     over.y + row.fy * dy +
                         (row.fy > 0   ? row.beyond
                          : row.fy < 0 ? -row.beyond
                                       : 0)};
    // On the piece's own shadow the row decides the outcome. On another shadow it depends on the
    // picture sizes and has to be worked out.
    const bool fit = row.over == k ? row.beyond == 0 : reachesOwnTarget(*game, k, p);
    // Missing pictures (placeholders) crowd the shadows so that every one lies within reach.
    if (row.over != k && fit) continue;
    runtime->touch(TouchPhase::Moved, p);
    events();
    const double t = runtime->time();
    runtime->touch(TouchPhase::Ended, p);
    auto list = events();
    // The stop is expected even with the sound off; only the fit and misfit effects depend on the
    // setting.
    std::vector<std::string> sounds = {"stop"};
    if (row.soundOn == 1) sounds.push_back(fit ? kFit : kMisfit);
    EXPECT_EQ(audio(list), sounds);
    EXPECT_EQ(labels(list), std::vector<std::string>{fit ? "placed piece CORRECTLY" : "placed piece INCORRECTLY"});
    EXPECT_EQ(game->isPlaced(k), fit);
    EXPECT_EQ(game->isPickedUp(k), fit) << "a fit keeps the picked-up flag";
    // Even a misfit stays on top while it flies home; its order drops back to 1 only on arrival.
    EXPECT_EQ(piece->localZOrder(), 10);

    const kw::Vec2 to = fit ? game->shadow(k)->position() : game->homeSpot(k);
    if (fit) {
      EXPECT_FLOAT_EQ(piece->scale(), 1.0f) << "full size at once";
    }
    advanceTo(t, 0.1);
    // The flight takes 0.2 s. The tolerance grows with the distance, 20.5 points for 200, and the
    // constant half point covers a drop straight on the target.
    EXPECT_NEAR(piece->position().x, (p.x + to.x) / 2, std::abs(p.x - to.x) * 0.1f + 0.5f) << "half way";
    advanceTo(t, 0.2 + kSlack);
    EXPECT_NEAR(piece->position().x, to.x, 1e-3);
    EXPECT_NEAR(piece->position().y, to.y, 1e-3);
    EXPECT_FLOAT_EQ(piece->scale(), fit ? 1.0f : 0.84f);
    EXPECT_EQ(piece->localZOrder(), fit ? 10 : 1);
  }
}

TEST_F(JigsawTest, ATapWithoutAMoveIsJudgedFromTheHomeSpot) {
  auto game = start(7);
  runtime->advance(1);
  // Worked out rather than assumed to be a miss, since large pictures may reach the shadow from
  // the home spot. It is measured before the tap, at the resting scale of 0.84.
  const bool fit = reachesOwnTarget(*game, 2, game->homeSpot(2));
  events();
  runtime->tap(pointOn(*game, 2));
  EXPECT_EQ(labels(events()), std::vector<std::string>{fit ? "placed piece CORRECTLY" : "placed piece INCORRECTLY"});
  EXPECT_EQ(game->isPlaced(2), fit);
}

TEST_F(JigsawTest, TouchesOnNoWaitingPieceTakeNothingButStillStopTheSound) {
  auto game = start(8);
  runtime->advance(1);
  dragPiece(*game, 1, game->shadow(1)->position());
  runtime->advance(0.5);
  events();

  // Nowhere: the touch is still claimed, and its end stops all effects.
  runtime->tap(emptyPoint(*game));
  auto list = events();
  EXPECT_EQ(audio(list), std::vector<std::string>{"stop"});
  EXPECT_TRUE(labels(list).empty());

  // On the placed piece, away from the waiting ones: nothing is picked up.
  const kw::Rect placed = game->piece(1)->worldBoundingBox();
  kw::Vec2 p{};
  bool found = false;
  for (int i = 1; i < 24 && !found; ++i)
    for (int j = 1; j < 24 && !found; ++j) {
      // Both loops stop as soon as found stays true, so p keeps the point that passed. It has to
      // avoid the waiting pieces, or the touch would rightly pick one of them up.
      p = {placed.minX() + placed.size.width * i / 24, placed.minY() + placed.size.height * j / 24};
      found = true;
      for (int k = 2; k <= 4; ++k) found = found && !game->piece(k)->worldBoundingBox().containsPoint(p);
    }
  ASSERT_TRUE(found);
  runtime->touch(TouchPhase::Began, p);
  for (int k = 2; k <= 4; ++k) EXPECT_FALSE(game->isPickedUp(k));
  EXPECT_EQ(visibility(*game), (std::vector<bool>{true, true, true, true}));
  // With nothing in hand, a move has to leave the placed piece on its shadow.
  runtime->touch(TouchPhase::Moved, emptyPoint(*game));
  EXPECT_NEAR(game->piece(1)->position().x, game->shadow(1)->position().x, 1e-3);
  runtime->touch(TouchPhase::Ended, emptyPoint(*game));
  list = events();
  EXPECT_EQ(audio(list), std::vector<std::string>{"stop"});
  EXPECT_TRUE(labels(list).empty());
}

TEST_F(JigsawTest, ThePiecesInHandAreNotTiedToTheirFingers) {
  auto game = start(10);
  runtime->advance(1);
  // Finger 0 takes piece 3; the others hide.
  runtime->touch(TouchPhase::Began, pointOn(*game, 3), 0);
  ASSERT_FALSE(game->piece(2)->isVisible());
  // Finger 1 begins on hidden piece 2 and takes it all the same.
  runtime->touch(TouchPhase::Began, pointOn(*game, 2), 1);
  EXPECT_TRUE(game->isPickedUp(2));
  EXPECT_TRUE(game->isPickedUp(3));
  runtime->advance(0.3 + kSlack);

  // Any finger's move moves the lowest-numbered piece in hand, and any end judges it.
  const kw::Vec2 home3 = game->piece(3)->position();
  // Read before the move: piece 3 is in hand too, but must not follow while piece 2 has the lower
  // number.
  const kw::Vec2 shadow2 = game->shadow(2)->position();
  runtime->touch(TouchPhase::Moved, shadow2, 0);
  EXPECT_EQ(game->piece(2)->position(), shadow2);
  EXPECT_EQ(game->piece(3)->position(), home3);
  events();
  runtime->touch(TouchPhase::Ended, shadow2, 0);
  EXPECT_TRUE(game->isPlaced(2)) << "finger 0 let go of piece 2";
  // One end judges one piece only, so piece 3 stays in hand although the finger that took it has
  // been lifted.
  EXPECT_TRUE(game->isPickedUp(3) && !game->isPlaced(3));
  EXPECT_EQ(labels(events()), std::vector<std::string>{"placed piece CORRECTLY"});

  const kw::Vec2 shadow3 = game->shadow(3)->position();
  // With piece 2 placed, piece 3 is now the lowest in hand, so finger 1, which never touched it,
  // can carry it.
  runtime->touch(TouchPhase::Moved, shadow3, 1);
  EXPECT_EQ(game->piece(3)->position(), shadow3);
  runtime->touch(TouchPhase::Ended, shadow3, 1);
  EXPECT_TRUE(game->isPlaced(3));
}

TEST_F(JigsawTest, WhereTwoWaitingPiecesOverlapTheLowerNumberedIsTaken) {
  auto game = start(11);
  runtime->advance(1);
  // Piece 4 let go over piece 1's spot flies home from there, drawn above piece 1.
  const kw::Vec2 home1 = game->homeSpot(1);
  // The test needs piece 4 to miss; if it fitted from here it would be placed and no longer wait
  // over piece 1.
  if (reachesOwnTarget(*game, 4, home1)) GTEST_SKIP() << "with these pictures piece 4 fits from there";
  dragPiece(*game, 4, home1);
  ASSERT_FALSE(game->isPickedUp(4));
  // No time has passed since the drop, so piece 4 still covers the spot. This makes sure that the
  // next touch really lies on both pieces.
  ASSERT_TRUE(game->piece(4)->worldBoundingBox().containsPoint(home1));
  runtime->touch(TouchPhase::Began, home1);
  EXPECT_TRUE(game->isPickedUp(1));
  EXPECT_FALSE(game->isPickedUp(4));
  // Ends the touch begun above, so that no piece is left in hand.
  runtime->touch(TouchPhase::Ended, home1);
}

TEST_F(JigsawTest, APieceCaughtOnItsWayHomeIsTakenAsIfItWereWaiting) {
  auto game = start(12);
  runtime->advance(1);
  const kw::Vec2 far = emptyPoint(*game);
  dragPiece(*game, 2, far);
  ASSERT_FALSE(game->isPickedUp(2));
  runtime->advance(0.1);  // half way home
  const kw::Vec2 caught = game->piece(2)->position();
  // pointOn reads the present box, so it hits the piece in mid-flight and not at its home spot.
  runtime->touch(TouchPhase::Began, pointOn(*game, 2));
  EXPECT_TRUE(game->isPickedUp(2));
  EXPECT_EQ(game->piece(2)->localZOrder(), 10);
  // Longer than the 0.1 s the flight had left. A flight that went on would by now have brought the
  // piece home and set its order back to 1, which the checks below would catch.
  runtime->advance(0.3 + kSlack);
  EXPECT_EQ(game->piece(2)->position(), caught) << "the flight home has stopped";
  EXPECT_FLOAT_EQ(game->piece(2)->scale(), 1.0f);
  EXPECT_EQ(game->piece(2)->localZOrder(), 10);
  runtime->touch(TouchPhase::Moved, game->shadow(2)->position());
  runtime->touch(TouchPhase::Ended, game->shadow(2)->position());
  EXPECT_TRUE(game->isPlaced(2));
}

TEST_F(JigsawTest, ACancelledDragSendsThePieceHomeSilentlyAndShowsTheOthers) {
  auto game = start(13);
  runtime->advance(1);
  dragPiece(*game, 4, game->shadow(4)->position());
  ASSERT_TRUE(game->isPlaced(4));
  runtime->advance(0.5);
  runtime->touch(TouchPhase::Began, pointOn(*game, 2));
  runtime->advance(0.15);  // mid-pulse
  const kw::Vec2 far = emptyPoint(*game);
  runtime->touch(TouchPhase::Moved, far);
  ASSERT_FALSE(game->piece(1)->isVisible());
  events();
  const double t = runtime->time();
  // Unlike an end, a cancel judges nothing: the piece goes home wherever it was, with no label
  // sent and no effects stopped.
  runtime->touch(TouchPhase::Cancelled, far);
  EXPECT_FALSE(game->isPickedUp(2));
  EXPECT_FALSE(game->isPlaced(2));
  EXPECT_EQ(visibility(*game), (std::vector<bool>{true, true, true, true}));
  advanceTo(t, 0.2 + kSlack);
  EXPECT_NEAR(game->piece(2)->position().x, game->homeSpot(2).x, 1e-3);
  EXPECT_NEAR(game->piece(2)->position().y, game->homeSpot(2).y, 1e-3);
  // The cancel came in the middle of the pulse, so this also shows that the pulse no longer drives
  // the scale.
  EXPECT_FLOAT_EQ(game->piece(2)->scale(), 0.84f);
  EXPECT_EQ(game->piece(2)->localZOrder(), 1);
  EXPECT_NEAR(game->piece(4)->position().x, game->shadow(4)->position().x, 1e-3) << "the placed piece stays";
  auto list = events();
  EXPECT_TRUE(audio(list).empty()) << "no sound, and none cut";
  EXPECT_TRUE(labels(list).empty());
  // The game goes on.
  dragPiece(*game, 2, game->shadow(2)->position());
  EXPECT_TRUE(game->isPlaced(2));
}

TEST_F(JigsawTest, TheFourthPieceShowsTheWholePictureThenTheCelebrationAndTheHandOff) {
  struct Row {
    int category;
    int soundOn;
  };
  for (Row row : {Row{3, 1}, Row{16, 0}}) {
    SCOPED_TRACE("category " + std::to_string(row.category) + ", sound " + std::to_string(row.soundOn));
    gm().soundOn = row.soundOn;
    auto game = startInController(row.category);
    ASSERT_TRUE(game);
    const int object = game->objectNumber();
    EXPECT_EQ(gm().questionObject, object);
    runtime->advance(1);
    // Piece 2 is left for last, so completion is seen to depend on the count of placed pieces and
    // not on piece 4.
    for (int k : {3, 1, 4}) {
      dragPiece(*game, k, game->shadow(k)->position());
      runtime->advance(0.3);
    }
    // Held here, as the layer lets go of them.
    std::vector<std::shared_ptr<kw::Node>> pieces, board;
    // The shared pointers keep the nodes alive after they leave the layer, so their parent and
    // opacity can still be read.
    for (int k = 1; k <= 4; ++k) {
      pieces.push_back(game->piece(k)->self());
      board.push_back(game->shadow(k)->self());
      board.push_back(game->dropTarget(k)->self());
    }
    events();
    // Queued ahead of the last drop, because the voice is drawn once the puzzle is complete.
    script({1});  // the right voice 2
    dragPiece(*game, 2, game->shadow(2)->position());
    // Taken straight after the release; all later checkpoints are counted from here.
    const double done = runtime->time();
    auto list = events();
    EXPECT_EQ(labels(list), (std::vector<std::string>{"placed piece CORRECTLY", "jigsaw COMPLETED"}));
    for (const auto& s : board) EXPECT_EQ(s->parent(), nullptr) << "shadows and drop targets are gone";
    kw::Sprite* whole = game->wholePicture();
    ASSERT_NE(whole, nullptr);
    const std::string c = std::to_string(row.category);
    EXPECT_EQ(whole->pictureName(),
              "categories/category_" + c + "/category_" + c + "_" + std::to_string(object) + ".png");
    EXPECT_EQ(whole->parent(), game.get());
    EXPECT_EQ(whole->localZOrder(), 1);
    EXPECT_FLOAT_EQ(whole->scale(), 0.84f);
    EXPECT_NEAR(whole->position().x, visible().width / 2, 1e-3);
    EXPECT_LT(whole->position().y, visible().height / 2);
    EXPECT_EQ(whole->opacity(), 0);

    // The game takes no more touches.
    runtime->tap(emptyPoint(*game));
    // Half way through the 0.5 s cross-fade both opacities should be near 127, so the bounds of 60
    // and 200 leave plenty of room.
    runtime->advance(0.25);
    EXPECT_TRUE(audio(events()).empty());
    EXPECT_GT(whole->opacity(), 60);
    for (const auto& p : pieces) EXPECT_LT(p->opacity(), 200);

    // The pieces must last until the cross-fade ends and be gone right after it, so both sides of
    // the 0.5 s mark are checked.
    advanceTo(done, 0.5 - kSlack);
    EXPECT_NE(game->piece(1), nullptr);
    advanceTo(done, 0.5 + kSlack);
    EXPECT_EQ(whole->opacity(), 255);
    EXPECT_EQ(game->piece(1), nullptr) << "the pieces are removed";
    for (const auto& p : pieces) EXPECT_EQ(p->parent(), nullptr);
    EXPECT_FALSE(game->repeatButton()->isVisible());
    EXPECT_TRUE(events().empty()) << "nothing sounds before the celebration";

    advanceTo(done, 1.0 + kSlack);
    list = events();
    if (row.soundOn == 1) {
      EXPECT_EQ(audio(list), (std::vector<std::string>{"audio/right/right_2.mp3", kWinJingle}));
      EXPECT_NEAR(timeOf(list, kWinJingle), done + 1.0, kSlack);
      // The list compared above has shown that both were played, so equal times cannot come from
      // two results of -1.
      EXPECT_EQ(timeOf(list, kWinJingle), timeOf(list, "audio/right/right_2.mp3")) << "both sound together";
    } else {
      EXPECT_TRUE(audio(list).empty());
    }
    EXPECT_FALSE(game->repeatButton()->isTouchEnabled());
    EXPECT_FALSE(game->blast(1)->isVisible());
    advanceTo(done, 1.25 + kSlack);
    EXPECT_TRUE(game->blast(1)->isVisible());

    // The fade is under way at 3.15 s and over by 3.65 s, when the layer has left its parent.
    advanceTo(done, 3.15 + kSlack);
    EXPECT_EQ(whole->parent(), game.get()) << "the whole picture stays until the layer goes";
    EXPECT_LT(game->opacity(), 255) << "the controller fades the layer out";
    advanceTo(done, 3.65 + kSlack);
    EXPECT_EQ(game->parent(), nullptr);
    CategoryScene* controllerNow = controller();
    ASSERT_NE(controllerNow, nullptr);
    // The reference is weak, so this shows that the question layer is alive, the next step after
    // the jigsaw.
    EXPECT_FALSE(controllerNow->questionLayer.expired());
  }
}

TEST_F(JigsawTest, OnceCompletedOnlyTheControllerHearsTheBackKey) {
  auto game = startInController(12);
  ASSERT_TRUE(game);
  runtime->advance(1);
  // No extra pause is needed between drags: each waits out the pulse, which is longer than the 0.2
  // s flight of the piece before it.
  for (int k = 1; k <= 4; ++k) dragPiece(*game, k, game->shadow(k)->position());
  // Makes sure the puzzle really is complete; before that, the key count would say nothing about
  // the finished layer.
  ASSERT_NE(game->wholePicture(), nullptr);
  events();
  runtime->key(kw::key::kBack);
  // Counts how often the key press is logged; a second line would mean that another listener had
  // heard it too.
  int lines = 0;
  for (const auto& e : events())
    if (e.value("kind", "") == "log" && e["line"] == "Key with keycode 6 pressed") ++lines;
  EXPECT_EQ(lines, 1);
}

}  // namespace
