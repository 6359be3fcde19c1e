/*
 * Scripts five scenes of play and steps them frame by frame. FrameMoment runs the shared part:
 * bringUp starts a fresh session and calls reach, step sends a frame's touches through input
 * before ticking the runtime, and restartCycle calls rewind and then counts from zero again. The
 * moments differ in how they get back to their start: the strip and the jigsaw keep one finger
 * down on a closed path, the turning cards are waited for, and the celebration and the fading
 * layer open the category anew. The session exists only after bringUp, so step and restartCycle
 * must come later.
 */
#include "frame_moments.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>

#include "app/game_manager.h"
#include "games/jigsaw_game_scene.h"
#include "games/match_the_pairs_game_scene.h"
#include "games/question_game_scene.h"
#include "harness/category_controller.h"
#include "kw/scroll_view.h"
#include "menus/selection_screen.h"
#include "play/category_scene.h"

namespace kwbench {

namespace {

using kinderwink::GameManager;

constexpr double kPi = 3.14159265358979323846;
// A category with the full run of games (places has no big-or-small) and an ordinary palette.
constexpr int kCategory = 1;

// Taps are aimed with this, so the point is taken from the world bounding box and not from the
// node's position in its parent.
kw::Vec2 centre(const kw::Node& n) {
  const kw::Rect b = n.worldBoundingBox();
  return {b.midX(), b.midY()};
}

// The controller as a tap on the category's button leaves it, except that its first mini-game
// is the one asked for; shown at once, without the fade from the strip.
kinderwink::CategoryScene& openCategory(kw::Engine& engine, int firstKind) {
  GameManager& gm = *GameManager::getInstance();
  gm.fn_clearminigameVector();
  gm.fn_clearcompletedgameVector();
  gm.category = kCategory;
  gm.fn_fillminigameVector();
  gm.objectVector.clear();
  gm.fn_decideQuestions();
  // Assigned after the fill and the choice of questions, so that the list ends up holding this one
  // kind whatever those calls put there.
  gm.minigameVector = {firstKind};
  engine.director().replaceScene(kinderwink::CategoryScene::createScene(kCategory));
  engine.director().tick(kw::headless::HeadlessRuntime::kFrameSeconds);
  // Looked up after a tick has followed replaceScene; a null here means the new scene did not
  // bring the controller up.
  auto* controller = kwharness::categoryController(engine);
  if (!controller) throw std::runtime_error("the category screen did not open");
  return *controller;
}

// A finger held on the selection strip, swept left and right across it.
class StripScrolling final : public FrameMoment {
 public:
  StripScrolling() : FrameMoment("strip_scrolling", 60) {}

 private:
  void reach() override {
    GameManager::getInstance()->category = 9;  // the strip opens scrolled to the middle
    engine().director().replaceScene(kinderwink::SelectionScreen::createScene());
    runtime().frame();
    runtime().advance(1.2);
    auto* screen =
        kw::nodeAs<kinderwink::SelectionScreen>(engine().director().runningScene()->children().front().get());
    if (!screen || !screen->scrollView) throw std::runtime_error("the selection screen did not open");
    const kw::Rect box = screen->scrollView->worldBoundingBox();
    finger_ = {box.midX(), box.midY()};
    // The finger is never lifted: each later frame only moves it, so a new cycle carries on the
    // same touch and needs no rewind.
    runtime().touch(kw::TouchPhase::Began, finger_);
  }
  void input(int frame) override {
    // One full sine per cycle: of 60 frames, frame 0 is at the centre, frame 15 is 300 to the
    // right and frame 45 is 300 to the left. Frame 60 would equal frame 0, so cycles join without
    // a jump.
    const double phase = 2 * kPi * frame / cycleFrames();
    runtime().touch(kw::TouchPhase::Moved, finger_ + kw::Vec2{static_cast<float>(300 * std::sin(phase)), 0});
  }
  kw::Vec2 finger_;
};

// The question game's celebration: five blasts bursting and the character dancing.
class QuestionCelebration final : public FrameMoment {
 public:
  QuestionCelebration() : FrameMoment("question_celebration", 100) {}

 private:
  void reach() override { rewind(); }
  // Every cycle answers a new question: the celebration ends with its layer.
  void rewind() override {
    kinderwink::CategoryScene& controller = openCategory(engine(), 1);
    runtime().advance(0.6);
    // Kind 1 opens on the jigsaw. Taking its layer away brings the question on without the puzzle
    // having to be solved.
    controller.fn_removeJigsawLayer();
    waitFor([&] { return controller.questionLayer.lock() != nullptr; }, 2, "the question game to come");
    auto question = controller.questionLayer.lock();
    // The layer is there before its options take touches, and the answer is tapped just once, so
    // the tap waits until the first option is enabled.
    waitFor([&] { return question->optionButton(1) && question->optionButton(1)->isTouchEnabled(); }, 10,
            "the question's options");
    // The right option carries the tag itemNumber - 1: with itemNumber 5 it is the one tagged 4.
    // Positions run from 1 to 3, which leaves 0 free to mean that none matched.
    int right = 0;
    for (int p = 1; p <= 3; ++p)
      if (question->optionTag(p) == kinderwink::QuestionGameScene::itemNumber - 1) right = p;
    if (right == 0) throw std::runtime_error("no option shows the right answer");
    runtime().tap(centre(*question->optionButton(right)));
    // The cycle begins at the first blast's appearance; waitFor returns as soon as it sees it,
    // without running another frame.
    waitFor([&] { return question->blast(1)->isVisible(); }, 3, "the celebration's burst");
    if (!question->character() || !question->character()->isVisible())
      throw std::runtime_error("the dancing character is not on screen");
  }
};

// Match-the-pairs with two cards of different pictures turning over at once.
class PairsTwoCardsTurning final : public FrameMoment {
 public:
  PairsTwoCardsTurning() : FrameMoment("pairs_two_cards_turning", 30) {}

 private:
  void reach() override {
    kinderwink::CategoryScene& controller = openCategory(engine(), 4);
    runtime().advance(0.6);
    game_ = controller.matchLayer.lock();
    if (!game_) throw std::runtime_error("the match-the-pairs game did not come");
    // Takes the first card whose picture differs from card 1's, so the two can't match and will
    // turn back. If cards 1 and 2 share a picture and card 3 does not, second_ becomes 3.
    for (int k = 2; k <= 6 && second_ == 0; ++k)
      if (game_->pictureOn(k)->tag() != game_->pictureOn(1)->tag()) second_ = k;
  }
  // The two cards shake and turn back; the next cycle waits until they lie still, face down.
  void rewind() override {
    // Both conditions count: no card open in the game's own tally, and no action still running on
    // either card. Taps sent earlier would meet cards still in motion.
    waitFor(
        [&] {
          return game_->openCount() == 0 && game_->card(1)->numberOfRunningActions() == 0 &&
                 game_->card(second_)->numberOfRunningActions() == 0;
        },
        3, "the two cards to turn back");
  }
  void input(int frame) override {
    // Both taps go out before the same tick, so the cards start turning together; the other 29
    // frames just let them play.
    if (frame != 0) return;
    runtime().tap(centre(*game_->card(1)));
    runtime().tap(centre(*game_->card(second_)));
  }
  // Held from reach on, because rewind and input use the same game in every cycle. As a member of
  // the derived class it is released before the base's session_ is destroyed.
  std::shared_ptr<kinderwink::MatchThePairsGameScene> game_;
  int second_ = 0;
};

// Match-the-pairs won: its layer fading out over the category's background, its six cards
// face up, as the controller hands over to the next game.
class PairsLayerFading final : public FrameMoment {
 public:
  PairsLayerFading() : FrameMoment("pairs_layer_fading", 20) {}

 private:
  void reach() override { rewind(); }
  void rewind() override {
    kinderwink::CategoryScene& controller = openCategory(engine(), 4);
    runtime().advance(0.6);
    auto game = controller.matchLayer.lock();
    if (!game) throw std::runtime_error("the match-the-pairs game did not come");
    // Plays the game to its end, pair by pair. With pictures A B A C B C, card 1 goes with 3, 2
    // with 5 and 4 with 6, while 3, 5 and 6 are skipped as already matched. Looking from k + 1 is
    // enough, since earlier cards have had their turn.
    for (int k = 1; k <= 6; ++k) {
      if (game->isMatched(k)) continue;
      for (int other = k + 1; other <= 6; ++other) {
        if (game->isMatched(other) || game->pictureOn(other)->tag() != game->pictureOn(k)->tag()) continue;
        runtime().tap(centre(*game->card(k)));
        runtime().tap(centre(*game->card(other)));
        // The next pair is tapped only once this one is matched and no card counts as open, so
        // that taps of two pairs don't mix.
        waitFor([&] { return game->isMatched(k) && game->openCount() == 0; }, 5, "a pair to be matched");
        break;
      }
    }
    // Any opacity below 255 marks the start of the fade, and the cycle's 20 frames run from there.
    // The local shared pointer keeps the layer readable while it is polled.
    waitFor([&] { return game->displayedOpacity() < 255; }, 20, "the won game's layer to fade");
  }
};

// A jigsaw piece held and moved in circles, away from its outline so that it never snaps in.
class JigsawPieceDragged final : public FrameMoment {
 public:
  JigsawPieceDragged() : FrameMoment("jigsaw_piece_dragged", 60) {}

 private:
  void reach() override {
    kinderwink::CategoryScene& controller = openCategory(engine(), 1);
    runtime().advance(0.6);
    auto game = controller.jigsawLayer.lock();
    if (!game) throw std::runtime_error("the jigsaw game did not come");
    const kw::Vec2 from = centre(*game->piece(1)), to = centre(*game->dropTarget(1));
    // The hub lies 30% of the way to the target: from x 100 to x 600 it is at 250, and the circle
    // of radius 60 then spans 190 to 310.
    hub_ = from + (to - from) * 0.3f;
    runtime().touch(kw::TouchPhase::Began, from);
    runtime().frame();
  }
  void input(int frame) override {
    // Six degrees a frame, so 60 frames close the circle and the next cycle goes on from the same
    // point with the piece still held.
    const double phase = 2 * kPi * frame / cycleFrames();
    const kw::Vec2 round{static_cast<float>(60 * std::cos(phase)), static_cast<float>(60 * std::sin(phase))};
    runtime().touch(kw::TouchPhase::Moved, hub_ + round);
  }
  kw::Vec2 hub_;
};

}  // namespace

FrameMoment::FrameMoment(std::string name, int cycleFrames) : name_(std::move(name)), cycleFrames_(cycleFrames) {}

FrameMoment::~FrameMoment() = default;

void FrameMoment::bringUp() {
  // The old session is destroyed before the new one is built; assigning over it would have both
  // alive at once, sharing the one GameManager.
  session_.reset();
  kwharness::SessionOptions options;
  if (const char* frame = std::getenv("KINDERWINK_FRAME")) {
    int w = 0, h = 0;
    // Both numbers must be read and be at least 64: "3840" alone yields one number and is refused.
    // Without the variable the session's default frame size stands.
    if (std::sscanf(frame, "%dx%d", &w, &h) != 2 || w < 64 || h < 64)
      throw std::runtime_error("KINDERWINK_FRAME takes WIDTHxHEIGHT, for example 3840x2160");
    options.frame = {static_cast<float>(w), static_cast<float>(h)};
  }
  session_ = std::make_unique<kwharness::GameSession>(options);
  session_->launch();
  runtime().advance(0.1);
  reach();
  frame_ = 0;
}

void FrameMoment::restartCycle() {
  // The counter is reset only after rewind returns. Frames that rewind runs go straight to the
  // runtime and are not counted, and if it throws, the cycle still reads as over.
  rewind();
  frame_ = 0;
}

void FrameMoment::step() {
  // Touches go in before the tick so that the same frame shows their effect. The input sees 0 to
  // cycleFrames - 1, as the count moves on afterwards.
  input(frame_);
  runtime().frame();
  ++frame_;
}

void FrameMoment::waitFor(const std::function<bool()>& done, double seconds, const std::string& what) {
  const long frames = std::lround(seconds / kw::headless::HeadlessRuntime::kFrameSeconds);
  // The condition is checked before each frame and once more after the last, so one that already
  // holds costs no frame and one met by the final frame still counts.
  for (long i = 0; i < frames; ++i) {
    if (done()) return;
    runtime().frame();
  }
  if (!done()) throw std::runtime_error(name_ + ": waited " + std::to_string(seconds) + " s for " + what);
}

std::vector<std::string> momentNames() {
  // Each name has to match both makeMoment and the name its class passes to FrameMoment, since the
  // benchmark compares name() with the one asked for to decide whether to keep its rig.
  return {"strip_scrolling", "question_celebration", "pairs_two_cards_turning", "pairs_layer_fading",
          "jigsaw_piece_dragged"};
}

std::unique_ptr<FrameMoment> makeMoment(const std::string& name) {
  if (name == "strip_scrolling") return std::make_unique<StripScrolling>();
  if (name == "question_celebration") return std::make_unique<QuestionCelebration>();
  if (name == "pairs_two_cards_turning") return std::make_unique<PairsTwoCardsTurning>();
  if (name == "pairs_layer_fading") return std::make_unique<PairsLayerFading>();
  if (name == "jigsaw_piece_dragged") return std::make_unique<JigsawPieceDragged>();
  throw std::invalid_argument("no frame moment called \"" + name + "\"");
}

}  // namespace kwbench
