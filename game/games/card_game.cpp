#include "games/card_game.h"

#include "kw/actions.h"
#include "kw/engine.h"

namespace kinderwink {

namespace {
constexpr const char* kCardUntouched = "common/bn_card_1.png";
constexpr const char* kCardRight = "common/bn_card_2.png";
constexpr const char* kCardWrong = "common/bn_card_3.png";
constexpr const char* kWinJingle = "audio/others/sfx_win.mp3";
constexpr float kShakeStepSeconds = 0.05f;
constexpr float kRightTapToCelebration = 0.5f;
constexpr unsigned char kDimmed = 127;

// Card k's place as fractions of the measuring background, from the centre of the screen.
struct CardPlace {
  float fx, fy;
};
constexpr CardPlace kCardPlaces[4] = {
    {-0.141f, +0.137f},  // 1 left, upper
    {-0.141f, -0.227f},  // 2 left, lower
    {+0.141f, +0.137f},  // 3 right, upper
    {+0.141f, -0.227f},  // 4 right, lower
};
}  // namespace

CardGame::CardGame(GameTraits traits, CardRules rules) : GameLayer(traits), rules_(rules) {}

void CardGame::buildGame() {
  fn_addHeader();
  fn_addCards();
}

void CardGame::fn_addHeader() { addHeader(chooseTitle()); }

void CardGame::fn_addCards() {
  for (int k = 1; k <= 4; ++k) {
    auto card = kw::Button::create(kCardUntouched, kCardUntouched);
    const CardPlace place = kCardPlaces[k - 1];
    card->setPosition(visible_.width / 2 + place.fx * bgW_, visible_.height / 2 + place.fy * bgH_);
    card->setTag(k);
    card->addClickEventListener([this](kw::Button& sender) { bn_card_tapped(sender); });
    addChild(card, 3);
    cards_[static_cast<std::size_t>(k - 1)] = std::move(card);
  }
  if (cardsInvisible()) {
    // The card does not pass this on, so only its picture shows.
    for (auto& card : cards_) card->setOpacity(0);
  } else {
    cascadeCardOpacity();
  }
  fn_addSpritesToCards();
}

void CardGame::addPicture(int k, const std::string& file) {
  kw::Button& card = *cards_[static_cast<std::size_t>(k - 1)];
  auto sprite = kw::Sprite::create(file);
  const kw::Size size = card.boundingBox().size;
  sprite->setPosition(size.width / 2, size.height / 2);
  card.addChild(sprite);
  pictures_[static_cast<std::size_t>(k - 1)] = std::move(sprite);
}

std::string CardGame::objectPicture(int object) const {
  const std::string c = std::to_string(category_);
  return "categories/category_" + c + "/category_" + c + "_" + std::to_string(object) + ".png";
}

void CardGame::cascadeCardOpacity() {
  for (auto& card : cards_) card->setCascadeOpacityEnabled(true);
}

void CardGame::bn_card_tapped(kw::Button& sender) {
  const int k = sender.tag();
  if (k < 1 || k > 4) return;
  // The cards are all of a size; a shaken card ends where it started.
  const float d = 0.05f * cards_[0]->boundingBox().size.width;
  auto shake = kw::sequence({kw::moveBy(kShakeStepSeconds, {+d, 0}), kw::moveBy(kShakeStepSeconds, {-d, 0}),
                             kw::moveBy(kShakeStepSeconds, {-d, 0}), kw::moveBy(kShakeStepSeconds, {+d, 0})});
  if (k == rightCard_) {
    // Children double-tap: the right card answers once, or a second voice would cut the first
    // and a second celebration would follow.
    if (answered_) return;
    answered_ = true;
    onRightCard(k);
  } else {
    onWrongCard(k, std::move(shake));
  }
}

void CardGame::onRightCard(int k) {
  if (rules_.voiceBeforeReport) playRightVoice();
  report(true);
  if (!rules_.voiceBeforeReport) playRightVoice();

  kw::Button& right = *cards_[static_cast<std::size_t>(k - 1)];
  right.loadTextureNormal(kCardRight);
  right.loadTexturePressed(kCardRight);
  if (dimsOthersOnRightTap()) {
    for (auto& card : cards_)
      if (card.get() != &right) card->setOpacity(kDimmed);
  }
  // On the layer, so that the back key cancels it with the frame's other pending steps. The cards
  // stay open until then: a tap in this half second on a wrong card is handled like any other.
  runAction(kw::sequence({kw::delay(kRightTapToCelebration), kw::callFunc([this] { fn_playWinAnimation(); })}));
}

void CardGame::onWrongCard(int k, kw::ActionPtr shake) {
  if (rules_.voiceBeforeReport) playWrongVoice();
  report(false);
  if (!rules_.voiceBeforeReport) playWrongVoice();

  kw::Button& wrong = *cards_[static_cast<std::size_t>(k - 1)];
  wrong.loadTextureNormal(kCardWrong);
  wrong.loadTexturePressed(kCardWrong);
  wrong.setTouchEnabled(false);
  wrong.runAction(std::move(shake));
}

void CardGame::report(bool right) const {
  kw::Engine& engine = kw::engine();
  engine.log().write(right ? "correct answer" : "incorrect answer");
  engine.analytics().logEvent(rules_.analyticsCategory, "button tap",
                              right ? "tapped on RIGHT ANSWER" : "tapped on WRONG ANSWER", 0);
}

void CardGame::startCelebration() {
  playEffect(kWinJingle);
  for (auto& card : cards_) card->setTouchEnabled(false);
  if (repeatButton_) {
    repeatButton_->setTouchEnabled(false);
    repeatButton_->setVisible(false);
  }
}

}  // namespace kinderwink
