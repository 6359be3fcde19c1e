/*
 * Deals three pairs of pictures onto six cards and runs the attempts to find them. buildGame
 * attaches the touch listener, places the cards and deals the pictures; from then on onTouchBegan
 * turns one card, then a second, and schedules fn_matchCards. openCount_ acts as the lock: it
 * stays at 2 through the compare and what follows, so taps turn nothing until fn_resetVariables
 * puts it back to 0. matchedFlags_ outlasts the attempts, and when all six are 1 the win animation
 * starts. Category 9 handles opacity differently, because there only the pictures may show.
 */
#include "games/match_the_pairs_game_scene.h"

#include <string>

#include "app/game_manager.h"
#include "kw/actions.h"
#include "kw/engine.h"
#include "kw/event_listeners.h"
#include "kw/texture.h"

namespace kinderwink {

int MatchThePairsGameScene::currentCategory = 0;

namespace {
constexpr int kPlaces = 9;  // the category whose cards show only their pictures
constexpr const char* kTitle = "FIND  THE  MATCHING  PAIRS";
constexpr const char* kBack = "common/bn_card_0.png";
constexpr const char* kBackPlaces = "common/bn_card2_0.png";
constexpr const char* kFaceOpen = "common/bn_card_1new.png";
constexpr const char* kFaceFound = "common/bn_card_2new.png";
constexpr const char* kFaceWrong = "common/bn_card_3new.png";
constexpr const char* kCardPlaces = "common/card.png";
constexpr const char* kWinJingle = "audio/others/sfx_win.mp3";
constexpr const char* kEventCategory = "MATCH THE PAIRS";
constexpr const char* kEventAction = "button tap";

constexpr float kHalfTurn = 0.25f;
// Equal to two half turns of 0.25 s, so the compare comes as the second card finishes opening.
// Lengthen kHalfTurn and this has to grow with it.
constexpr float kCompareDelay = 0.5f;  // from the second card's tap to the compare
constexpr float kPairShownFor = 0.5f;  // from a found pair to the end of its attempt
constexpr float kShakeStep = 0.05f;
constexpr float kShakePause = 0.3f;

// The two halves of a turn, by column (left, middle, right). The outer columns lean their turn
// so that the cards seem to open towards the middle of the board.
struct Turn {
  float first, second;
};
constexpr Turn kOpening[3] = {{-66.3f, -110.0f}, {-90.0f, -91.0f}, {-113.6f, -68.0f}};
// Each closing turn is the opening one of its column with the halves swapped and the signs
// reversed. The left card opens by -66.3 and -110 to -176.3, then closes by 110, back to -66.3,
// and by 66.3 to 0. The face therefore hides at the angle where it appeared, and no rotation is
// left over for the next attempt.
constexpr Turn kClosing[3] = {{110.0f, 66.3f}, {91.0f, 90.0f}, {68.0f, 113.6f}};

// Tags run 1 to 6, row by row, so cards 2 and 5 both give 1, the middle column.
std::size_t column(int tag) { return static_cast<std::size_t>((tag - 1) % 3); }

std::string objectPicture(int category, int object) {
  return "categories/category_" + std::to_string(category) + "/category_" + std::to_string(category) + "_" +
         std::to_string(object) + ".png";
}

// The lookups go by node name, so the names "frame" and "object" given while building must stay as
// they are.
kw::Sprite* faceOf(kw::Sprite* card) { return kw::nodeAs<kw::Sprite>(card->getChildByName("frame")); }
kw::Sprite* pictureOf(kw::Sprite* face) {
  return face ? kw::nodeAs<kw::Sprite>(face->getChildByName("object")) : nullptr;
}
}  // namespace

MatchThePairsGameScene::MatchThePairsGameScene() : GameLayer({"SCREEN: Match The Pairs", 2.0f, 0.25f}) {}

std::shared_ptr<MatchThePairsGameScene> MatchThePairsGameScene::create() {
  return createGameLayer<MatchThePairsGameScene>();
}

void MatchThePairsGameScene::takeCategory(int category) { currentCategory = category; }

void MatchThePairsGameScene::buildGame() {
  touchListener_ = kw::TouchListener::create();
  touchListener_->swallowTouches = true;
  touchListener_->onTouchBegan = [this](const kw::Touch& t) { return onTouchBegan(t); };
  kw::engine().events().addListener(touchListener_, this);

  fn_addHeader();
  fn_addCards();
}

void MatchThePairsGameScene::fn_addHeader() { addHeader(kTitle); }

void MatchThePairsGameScene::fn_addCards() {
  // Places are fractions of the background size off the middle of the visible area: with a
  // background 1000 wide, the columns stand at -256, 0 and 256. The order of the array, upper row
  // first and left to right, gives the cards their numbers, and column() depends on it.
  const float cx = visible_.width / 2, cy = visible_.height / 2;
  const float left = cx - 0.256f * bgW_, right = cx + 0.256f * bgW_;
  const float upper = cy + 0.143f * bgH_, lower = cy - 0.216f * bgH_;
  const kw::Vec2 places[6] = {{left, upper}, {cx, upper}, {right, upper}, {left, lower}, {cx, lower}, {right, lower}};

  const bool places9 = category_ == kPlaces;
  // One texture for all six backs.
  const std::shared_ptr<kw::Texture> back = kw::engine().textures().load(places9 ? kBackPlaces : kBack);
  for (std::size_t i = 0; i < cards_.size(); ++i) {
    auto card = kw::make<kw::Sprite>();
    card->setTexture(back);
    card->setPosition(places[i]);
    addChild(card, 2);
    card->setCascadeOpacityEnabled(true);

    auto face = kw::Sprite::create(kFaceOpen);
    face->setName("frame");
    // Measured before the card is scaled, because a child's position is in its parent's own
    // unscaled coordinates. Taken after setScale(0.8f), the box would be a fifth smaller and the
    // face would sit off centre.
    const kw::Rect unscaled = card->boundingBox();
    face->setPosition(unscaled.size.width / 2, unscaled.size.height / 2);

    card->setScale(0.8f);
    card->addChild(face);
    face->setVisible(false);
    // In category 9 the face keeps its opacity to itself, which lets fn_openCard make it
    // see-through without losing the picture on it.
    if (!places9) face->setCascadeOpacityEnabled(true);
    card->setTag(static_cast<int>(i) + 1);

    cards_[i] = std::move(card);
    faces_[i] = std::move(face);
  }
  fn_addSpritesToCards();
}

// Picks three different objects, makes two pictures of each and deals them at random. The object
// number becomes the picture's tag, and fn_matchCards recognises a pair by that tag alone.
void MatchThePairsGameScene::fn_addSpritesToCards() {
  kw::Engine& engine = kw::engine();
  const int o1 = GameManager::getInstance()->fn_miniGameObject();
  int o2 = static_cast<int>(random() % 20 + 1);
  while (o2 == o1) o2 = static_cast<int>(random() % 20 + 1);
  // Redrawn until it differs from both others; a repeated object would put four equal pictures on
  // the board.
  int o3 = static_cast<int>(random() % 20 + 1);
  while (o3 == o1 || o3 == o2) o3 = static_cast<int>(random() % 20 + 1);
  objects_ = {o1, o2, o3};

  const float scale = category_ == kPlaces ? 0.6f : 0.55f;
  const int order[6] = {o1, o1, o2, o2, o3, o3};
  std::vector<std::shared_ptr<kw::Sprite>> deck;
  for (std::size_t i = 0; i < pictures_.size(); ++i) {
    auto picture = kw::Sprite::create(objectPicture(category_, order[i]));
    picture->setTag(order[i]);
    picture->setName("object");
    picture->setScale(scale);
    // Mirrored, so that it reads the right way round once its card has turned over.
    picture->setFlippedX(true);
    pictures_[i] = picture;
    deck.push_back(std::move(picture));
  }

  for (std::size_t k = 0; k < faces_.size(); ++k) {
    // Drawing without putting back: the chosen picture leaves the deck at the end of the step, so
    // the six faces get one picture each and the deck is empty after the last.
    const std::size_t i = random() % deck.size();
    kw::Sprite& face = *faces_[k];
    const kw::Rect box = face.boundingBox();
    deck[i]->setPosition(box.size.width / 2, box.size.height / 2);
    face.addChild(deck[i]);
    engine.log().writef("frame%d tag %d", static_cast<int>(k) + 1, deck[i]->tag());
    deck.erase(deck.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

kw::Sprite* MatchThePairsGameScene::pictureOn(int k) const { return pictureOf(face(k)); }

int MatchThePairsGameScene::cardAt(kw::Vec2 p) const {
  for (int k = 1; k <= 6; ++k) {
    // Open and found cards are passed over, so tapping the first card again cannot make it its own
    // partner.
    if (openFlags_[index(k)] != 0 || matchedFlags_[index(k)] != 0) continue;
    if (cards_[index(k)]->boundingBox().containsPoint(p)) return k;
  }
  return 0;
}

bool MatchThePairsGameScene::onTouchBegan(const kw::Touch& touch) {
  // The layer sits unscaled at its parent's origin; the conversion only keeps that honest.
  const kw::Vec2 p = convertToNodeSpace(touch.location);
  // The count moves from 0 to 1 to 2 here and returns to 0 in fn_resetVariables. A tap that hits
  // no face-down card changes nothing.
  if (openCount_ == 0) {
    if (const int k = cardAt(p)) {
      openFlags_[index(k)] = 1;
      openCount_ = 1;
      turnOpen(k);
      chosenCards_.push_back(cards_[index(k)].get());
    }
  } else if (openCount_ == 1) {
    if (const int k = cardAt(p)) {
      openFlags_[index(k)] = 1;
      turnOpen(k);
      chosenCards_.push_back(cards_[index(k)].get());
      openCount_ = 2;
      // Cuts off effects still playing, so that they don't run into the right or wrong voice half
      // a second later.
      kw::engine().audio().stopAllEffects();
      runAction(kw::sequence({kw::delay(kCompareDelay), kw::callFunc([this] { fn_matchCards(); })}));
    }
  }
  // With two cards open the compare is pending and every tap is ignored.
  return true;
}

void MatchThePairsGameScene::turnOpen(int k) {
  const Turn turn = kOpening[column(k)];
  // The face is shown between the two halves, when the card is near edge-on and the change is
  // least visible.
  cards_[index(k)]->runAction(
      kw::sequence({kw::rotateYBy(kHalfTurn, turn.first), kw::callFunc([this, k] { fn_openCard(k); }),
                    kw::rotateYBy(kHalfTurn, turn.second)}));
}

void MatchThePairsGameScene::fn_openCard(int k) {
  kw::Sprite& face = *faces_[index(k)];
  face.setVisible(true);
  if (category_ == kPlaces) {
    face.setOpacity(0);
    // Past its half turn the back is seen from behind, mirrored, and with the face see-through
    // it would show around the picture; it steps aside until the card turns back. The face does
    // not pass opacity on here, so the picture stays whole.
    cards_[index(k)]->setOpacity(0);
  }
}

void MatchThePairsGameScene::fn_closeCard(kw::Sprite* face) {
  if (!face) return;
  // A wrong card arrives here with the wrong-answer picture on its face; without this it would
  // still show it at its next opening.
  face->setTexture(kFaceOpen);
  face->setVisible(false);
  // Undoes the card's opacity 0 from fn_openCard, or the back would stay invisible after turning
  // over.
  if (category_ == kPlaces && face->parent()) face->parent()->setOpacity(255);
}

void MatchThePairsGameScene::fn_matchCards() {
  if (chosenCards_.size() != 2) return;
  kw::Engine& engine = kw::engine();
  // Plain pointers, valid because cards_ owns the sprites; the list is emptied at the end of the
  // attempt.
  kw::Sprite* first = chosenCards_[0];
  kw::Sprite* second = chosenCards_[1];
  kw::Sprite* firstFace = faceOf(first);
  kw::Sprite* secondFace = faceOf(second);
  kw::Sprite* firstPicture = pictureOf(firstFace);
  kw::Sprite* secondPicture = pictureOf(secondFace);
  const int firstTag = firstPicture ? firstPicture->tag() : -1;
  const int secondTag = secondPicture ? secondPicture->tag() : -1;
  engine.log().writef("%d", firstTag);
  engine.log().writef("%d", secondTag);

  // Compares object numbers, which are the pictures' tags. The tags of the cards themselves are
  // their places, 1 to 6, and serve below to index the flags.
  if (firstTag == secondTag) {
    firstFace->setTexture(kFaceFound);
    secondFace->setTexture(kFaceFound);
    matchedFlags_[index(first->tag())] = 1;
    matchedFlags_[index(second->tag())] = 1;
    const unsigned n = random() % 3 + 1;
    playEffect("audio/right/right_" + std::to_string(n) + ".mp3");
    engine.log().write("correct answer");
    engine.analytics().logEvent(kEventCategory, kEventAction, "pair MATCHED", 0);
    // openCount_ is still 2 during this delay, so no new card can be turned until the pair has
    // been shown for its half second.
    runAction(kw::sequence({kw::delay(kPairShownFor), kw::callFunc([this] { fn_resetVariables(); })}));
    return;
  }

  const unsigned n = random() % 3 + 1;
  playEffect("audio/wrong/wrong_" + std::to_string(n) + ".mp3");
  engine.log().write("incorrect answer");
  engine.analytics().logEvent(kEventCategory, kEventAction, "pair NOT MATCHED", 0);
  firstFace->setTexture(kFaceWrong);
  secondFace->setTexture(kFaceWrong);
  // Both sequences start together and last equally long: 0.2 s of shaking, 0.3 s of pause and 0.5
  // s of turning, one second in all. The reset therefore hangs on just one of them; on both, it
  // would run twice.
  first->runAction(wrongCardSequence(*first, nullptr));
  second->runAction(wrongCardSequence(*second, kw::callFunc([this] { fn_resetVariables(); })));
}

kw::ActionPtr MatchThePairsGameScene::wrongCardSequence(kw::Sprite& card, kw::ActionPtr then) {
  // The shake is 5% of the card's box width to each side. For a width of 200 the offsets are 10,
  // 0, -10 and 0, so the card ends where it began and keeps its place for later hit tests.
  const float d = 0.05f * card.boundingBox().size.width;
  const Turn turn = kClosing[column(card.tag())];
  kw::Sprite* face = faceOf(&card);
  std::vector<kw::ActionPtr> steps = {kw::moveBy(kShakeStep, {d, 0}),
                                      kw::moveBy(kShakeStep, {-d, 0}),
                                      kw::moveBy(kShakeStep, {-d, 0}),
                                      kw::moveBy(kShakeStep, {d, 0}),
                                      kw::delay(kShakePause),
                                      kw::rotateYBy(kHalfTurn, turn.first),
                                      kw::callFunc([this, face] { fn_closeCard(face); }),
                                      kw::rotateYBy(kHalfTurn, turn.second)};
  if (then) steps.push_back(std::move(then));
  return kw::sequence(std::move(steps));
}

void MatchThePairsGameScene::fn_resetVariables() {
  // Clears what belongs to the attempt and leaves matchedFlags_ alone, so found cards stay out of
  // cardAt. Any flag not yet 1 means pairs are still missing and play goes on.
  chosenCards_.clear();
  openCount_ = 0;
  openFlags_.fill(0);
  for (int flag : matchedFlags_)
    if (flag != 1) return;
  kw::engine().analytics().logEvent(kEventCategory, kEventAction, "pairs COMPLETED", 0);
  fn_playWinAnimation();
  if (repeatButton_) repeatButton_->setVisible(false);
}

void MatchThePairsGameScene::startCelebration() {
  playEffect(kWinJingle);
  if (repeatButton_) repeatButton_->setTouchEnabled(false);
  pauseOwnListeners();
}

void MatchThePairsGameScene::extraRemovalStep() {
  if (category_ == kPlaces) {
    for (std::size_t i = 0; i < cards_.size(); ++i) {
      // The final look shows the backs again, and their opacity reaches the faces and pictures.
      cards_[i]->setOpacity(255);
      // Card and face get the same picture, so whichever of them is seen looks alike. Cascading,
      // switched off for these faces when they were built, is turned on so that a fade of the card
      // also reaches the picture.
      cards_[i]->setTexture(kCardPlaces);
      faces_[i]->setTexture(kCardPlaces);
      faces_[i]->setOpacity(255);
      faces_[i]->setCascadeOpacityEnabled(true);
      pictures_[i]->setCascadeOpacityEnabled(true);
    }
    return;
  }
  for (auto& card : cards_) card->setTexture(kFaceFound);
}

void MatchThePairsGameScene::handOff(GameHost& host) { host.fn_removeMatchThePairGame(); }

}  // namespace kinderwink
