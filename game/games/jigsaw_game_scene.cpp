/*
 * Runs a four-piece drag puzzle: the build lays out outlines, hidden drop targets and shuffled
 * pieces, and the touch handlers then move pieces between waiting, in hand and placed. That state
 * lives in pickedUp_ and placed_, indexed by piece number minus one, and the handlers, the hiding
 * and the completion test all read it. A release either snaps the piece in or flies it home, then
 * checks whether all four are placed. Completion swaps the pieces for the whole picture and,
 * through two delayed steps on the layer, starts the shared celebration.
 */
#include "games/jigsaw_game_scene.h"

#include <string>
#include <vector>

#include "app/game_manager.h"
#include "kw/actions.h"
#include "kw/engine.h"
#include "kw/event_listeners.h"

namespace kinderwink {

int JigsawGameScene::currentCategory = 0;

namespace {
constexpr int kColors = 16;
constexpr const char* kTitle = "PUT  THE  PIECES  TOGETHER";
constexpr const char* kFitSound = "audio/jigsaw/sound_fit.mp3";
constexpr const char* kMisfitSound = "audio/jigsaw/sound_misfit.mp3";
constexpr const char* kWinJingle = "audio/others/sfx_win.mp3";
constexpr const char* kEventCategory = "JIGSAW PUZZLE";
constexpr const char* kEventAction = "piece interaction";

constexpr float kWaitingScale = 0.84f;
constexpr float kTargetScale = 0.3f;
constexpr int kWaitingZ = 1;
// Above the title (2) and the repeat button (3), so a dragged piece is drawn over both.
constexpr int kInHandZ = 10;
constexpr float kPulseStep = 0.1f;
constexpr float kFlight = 0.2f;  // into the shadow, or back home
constexpr float kCrossFade = 0.5f;
constexpr float kWinStepDelay = 0.5f;
// Boxes that touch at an edge count as overlapping. Box edges are sums of floats, so a release
// placed exactly at the limit can land a rounding error outside it; this much is forgiven.
constexpr float kEdgeSlack = 1e-3f;

// Two boxes overlap when their ranges meet on both axes. With a ending at x = 100 and b starting
// at 100.0005, the x test still holds, because 100.0005 <= 100.001.
bool overlapsOrTouches(const kw::Rect& a, const kw::Rect& b) {
  return a.minX() <= b.maxX() + kEdgeSlack && b.minX() <= a.maxX() + kEdgeSlack && a.minY() <= b.maxY() + kEdgeSlack &&
         b.minY() <= a.maxY() + kEdgeSlack;
}
}  // namespace

JigsawGameScene::JigsawGameScene() : GameLayer({"SCREEN: Jigsaw", 2.0f, 0.25f}) {}

std::shared_ptr<JigsawGameScene> JigsawGameScene::create() { return createGameLayer<JigsawGameScene>(); }

void JigsawGameScene::takeCategory(int category) { currentCategory = category; }

std::vector<std::string> JigsawGameScene::soundsAhead() const {
  std::vector<std::string> sounds = GameLayer::soundsAhead();
  // Position 1 is right behind the instruction, which the base list puts first; this relies on
  // that list never being empty.
  sounds.insert(sounds.begin() + 1, {kFitSound, kMisfitSound});  // the first drop comes soon after the instruction
  return sounds;
}

void JigsawGameScene::buildGame() {
  touchListener_ = kw::TouchListener::create();
  touchListener_->swallowTouches = true;
  touchListener_->onTouchBegan = [this](const kw::Touch& t) { return onTouchBegan(t); };
  touchListener_->onTouchMoved = [this](const kw::Touch& t) { onTouchMoved(t); };
  touchListener_->onTouchEnded = [this](const kw::Touch& t) { onTouchEnded(t); };
  touchListener_->onTouchCancelled = [this](const kw::Touch& t) { onTouchCancelled(t); };
  kw::engine().events().addListener(touchListener_, this);

  // The header sets title_, which soundsAhead reads once the build is over. The outlines go in
  // before the pieces, since both share z-order 1.
  fn_addHeader();
  fn_addBase();
  fn_addPuzzle();
}

void JigsawGameScene::fn_addHeader() { addHeader(kTitle); }

void JigsawGameScene::fn_addBase() {
  const float cx = visible_.width / 2, cy = visible_.height / 2;
  // Offsets are fractions of the measured background. At 1140 by 768, outline 1 sits about 105
  // right of the centre and 54 above it.
  const kw::Vec2 places[4] = {{cx + 0.092f * bgW_, cy + 0.070f * bgH_},
                              {cx + 0.074f * bgW_, cy - 0.178f * bgH_},
                              {cx - 0.092f * bgW_, cy - 0.151f * bgH_},
                              {cx - 0.075f * bgW_, cy + 0.095f * bgH_}};
  for (std::size_t i = 0; i < shadows_.size(); ++i) {
    const std::string outline = "jigsaw/0_shadows/shadow_" + std::to_string(i + 1) + ".png";
    shadows_[i] = kw::Sprite::create(outline);
    shadows_[i]->setPosition(places[i]);
    addChild(shadows_[i], 1);

    // Only the snap test looks at the drop target: the middle of the shadow.
    dropTargets_[i] = kw::Sprite::create(outline);
    dropTargets_[i]->setPosition(places[i]);
    addChild(dropTargets_[i], 1);
    dropTargets_[i]->setVisible(false);
    // Sets how strict the snap is: an outline 200 wide leaves a target 60 wide, 30 to each side of
    // the centre.
    dropTargets_[i]->setScale(kTargetScale);
  }
}

void JigsawGameScene::fn_addPuzzle() {
  GameManager* gm = GameManager::getInstance();
  objectNumber_ = gm->fn_miniGameObject();
  if (category_ == kColors) gm->questionObject = objectNumber_;

  const float cx = visible_.width / 2, cy = visible_.height / 2;
  std::vector<kw::Vec2> freeSpots = {{cx - 0.293f * bgW_, cy + 0.117f * bgH_},
                                     {cx - 0.307f * bgW_, cy - 0.199f * bgH_},
                                     {cx + 0.307f * bgW_, cy + 0.117f * bgH_},
                                     {cx + 0.293f * bgW_, cy - 0.199f * bgH_}};
  // For category 3 and object 5 the pieces are jigsaw/category_3/3_5_1.png to 3_5_4.png.
  const std::string prefix = "jigsaw/category_" + std::to_string(category_) + "/" + std::to_string(category_) + "_" +
                             std::to_string(objectNumber_) + "_";
  for (std::size_t i = 0; i < pieces_.size(); ++i) {
    pieces_[i] = kw::Sprite::create(prefix + std::to_string(i + 1) + ".png");
    // Deals without repeats, as each spot taken is erased. A first draw of 6 gives 6 % 4 = 2, the
    // upper right spot, and the next piece chooses among the three left.
    const std::size_t spot = random() % freeSpots.size();
    pieces_[i]->setPosition(freeSpots[spot]);
    freeSpots.erase(freeSpots.begin() + static_cast<std::ptrdiff_t>(spot));
  }
  for (std::size_t i = 0; i < pieces_.size(); ++i) {
    pieces_[i]->setScale(kWaitingScale);
    // Recorded after the deal, because both ways home (a misfit and a cancelled touch) fly back to
    // this point.
    homeSpots_[i] = pieces_[i]->position();
  }
  for (auto& piece : pieces_) addChild(piece, kWaitingZ);
}

void JigsawGameScene::fn_hidePuzzle() {
  for (std::size_t i = 0; i < pieces_.size(); ++i)
    if (pieces_[i] && pickedUp_[i] == 0 && placed_[i] == 0) pieces_[i]->setVisible(false);
}

void JigsawGameScene::fn_setZorder(kw::Sprite* piece) {
  if (!piece) return;
  piece->setScale(kWaitingScale);
  piece->setLocalZOrder(kWaitingZ);
}

int JigsawGameScene::pieceInHand() const {
  // A placed piece keeps pickedUp_ at 1, so the placed_ test is what stops later moves from
  // dragging it out again. With 2 and 3 both in hand, 2 is returned until it is placed or sent
  // home.
  for (int k = 1; k <= 4; ++k)
    if (pieces_[index(k)] && pickedUp_[index(k)] == 1 && placed_[index(k)] == 0) return k;
  return 0;
}

bool JigsawGameScene::onTouchBegan(const kw::Touch& touch) {
  const kw::Vec2 p = convertToNodeSpace(touch.location);
  for (int k = 1; k <= 4; ++k) {
    kw::Sprite* piece = pieces_[index(k)].get();
    // Hidden pieces count too: a second finger may pick up a piece the first one hid.
    if (!piece || placed_[index(k)] != 0 || !piece->boundingBox().containsPoint(p)) continue;
    // Must be set before fn_hidePuzzle, which would otherwise hide the piece just touched.
    pickedUp_[index(k)] = 1;
    fn_hidePuzzle();
    piece->setLocalZOrder(kInHandZ);
    // A piece caught on its way home is taken as if it were waiting: the flight stops here.
    piece->stopAllActions();
    piece->runAction(kw::sequence(
        {kw::scaleTo(kPulseStep, 1.0f), kw::scaleTo(kPulseStep, kWaitingScale), kw::scaleTo(kPulseStep, 1.0f)}));
    // One touch takes one piece at most; where boxes overlap, the lowest number wins.
    break;
  }
  return true;
}

void JigsawGameScene::onTouchMoved(const kw::Touch& touch) {
  if (const int k = pieceInHand()) pieces_[index(k)]->setPosition(convertToNodeSpace(touch.location));
}

void JigsawGameScene::onTouchEnded(const kw::Touch&) {
  // Comes before the drop is judged; afterwards it would cut off the fit or misfit sound just
  // started.
  kw::engine().audio().stopAllEffects();
  showWaitingPieces();
  if (const int k = pieceInHand()) {
    if (fits(k))
      placePiece(k);
    else
      sendHome(k);
  }
  completeIfDone();
}

void JigsawGameScene::onTouchCancelled(const kw::Touch&) {
  if (const int k = pieceInHand()) {
    // Cleared at once, so moves during the flight no longer steer this piece. Its z-order drops
    // only on arrival, in fn_setZorder.
    pickedUp_[index(k)] = 0;
    kw::Sprite* piece = pieces_[index(k)].get();
    piece->stopAllActions();
    piece->runAction(
        kw::sequence({kw::spawn({kw::moveTo(kFlight, homeSpots_[index(k)]), kw::scaleTo(kFlight, kWaitingScale)}),
                      kw::callFunc([this, piece] { fn_setZorder(piece); })}));
  }
  showWaitingPieces();
}

void JigsawGameScene::showWaitingPieces() {
  for (std::size_t i = 0; i < pieces_.size(); ++i)
    if (pieces_[i] && placed_[i] == 0) pieces_[i]->setVisible(true);
}

bool JigsawGameScene::fits(int k) const {
  // The drop target is the shadow shrunk about its centre, so this asks whether the piece
  // reaches into the middle of its own shadow.
  return overlapsOrTouches(pieces_[index(k)]->boundingBox(), dropTargets_[index(k)]->boundingBox());
}

void JigsawGameScene::placePiece(int k) {
  kw::engine().analytics().logEvent(kEventCategory, kEventAction, "placed piece CORRECTLY", 0);
  playEffect(kFitSound);
  placed_[index(k)] = 1;
  kw::Sprite& piece = *pieces_[index(k)];
  // Ends the pick-up pulse first; still running, it would overwrite the full scale set next.
  piece.stopAllActions();
  piece.setScale(1.0f);
  piece.runAction(kw::moveTo(kFlight, shadows_[index(k)]->position()));
}

void JigsawGameScene::sendHome(int k) {
  kw::engine().analytics().logEvent(kEventCategory, kEventAction, "placed piece INCORRECTLY", 0);
  pickedUp_[index(k)] = 0;
  playEffect(kMisfitSound);
  kw::Sprite* piece = pieces_[index(k)].get();
  // The pick-up pulse would fight the shrink on the way home.
  piece->stopAllActions();
  piece->runAction(
      kw::sequence({kw::spawn({kw::moveTo(kFlight, homeSpots_[index(k)]), kw::scaleTo(kFlight, kWaitingScale)}),
                    kw::callFunc([this, piece] { fn_setZorder(piece); })}));
}

void JigsawGameScene::completeIfDone() {
  // Every release ends up here, so the flag keeps the win steps from running twice.
  if (completed_) return;
  for (int flag : placed_)
    if (flag != 1) return;
  completed_ = true;
  kw::engine().analytics().logEvent(kEventCategory, kEventAction, "jigsaw COMPLETED", 0);
  for (std::size_t i = 0; i < shadows_.size(); ++i) {
    removeChild(shadows_[i].get(), true);
    removeChild(dropTargets_[i].get(), true);
    shadows_[i].reset();
    dropTargets_[i].reset();
  }
  // The last piece may still be flying into its shadow; it fades on the way.
  for (auto& piece : pieces_) piece->runAction(kw::fadeOut(kCrossFade));
  pauseOwnListeners();

  wholePicture_ = kw::Sprite::create("categories/category_" + std::to_string(category_) + "/category_" +
                                     std::to_string(category_) + "_" + std::to_string(objectNumber_) + ".png");
  // The mean height of the four outlines: (0.070 - 0.178 - 0.151 + 0.095) / 4 = -0.041, so the
  // picture appears where the assembled pieces lie.
  wholePicture_->setPosition(visible_.width / 2, visible_.height / 2 - 0.041f * bgH_);
  addChild(wholePicture_, 1);
  wholePicture_->setScale(kWaitingScale);
  wholePicture_->setOpacity(0);
  wholePicture_->runAction(kw::fadeIn(kCrossFade));

  // The delay equals the cross-fade, 0.5 s, so the pieces are removed only once faded out.
  // fn_winAnimation waits as long again, which puts the celebration about 1 s after the last
  // release. Both waits run on the layer, where stopAllActions on the back key cancels them.
  runAction(kw::sequence({kw::delay(kWinStepDelay), kw::callFunc([this] { fn_winAnimation(); })}));
}

void JigsawGameScene::fn_winAnimation() {
  for (auto& piece : pieces_) {
    if (piece) removeChild(piece.get(), true);
    // From here piece(k) returns null, which is why the helpers that loop over pieces_ test the
    // pointer first.
    piece.reset();
  }
  if (repeatButton_) repeatButton_->setVisible(false);
  runAction(kw::sequence({kw::delay(kWinStepDelay), kw::callFunc([this] { fn_playWinAnimation(); })}));
}

void JigsawGameScene::startCelebration() {
  // A draw of 7 gives 7 % 3 + 1 = 2, so right_2.mp3. playRightVoice differs in that it stops all
  // effects before speaking.
  const unsigned n = random() % 3 + 1;
  // The voice and the jingle sound together.
  playEffect("audio/right/right_" + std::to_string(n) + ".mp3");
  playEffect(kWinJingle);
  if (repeatButton_) repeatButton_->setTouchEnabled(false);
  pauseOwnListeners();
}

// Reached from fn_removeLayer, and only while the layer's scene is the running one.
void JigsawGameScene::handOff(GameHost& host) { host.fn_removeJigsawLayer(); }

}  // namespace kinderwink
