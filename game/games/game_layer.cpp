#include "games/game_layer.h"

#include "app/game_manager.h"
#include "app/screen_flow.h"
#include "app/sound.h"
#include "kw/actions.h"
#include "kw/engine.h"
#include "kw/texture.h"

namespace kinderwink {

namespace {
constexpr const char* kLeaveSound = "audio/others/sound_button.mp3";
constexpr const char* kRepeatPicture = "common/bn_repeat_1.png";
constexpr const char* kHeaderFont = "fonts/VogueBold.ttf";
// The size the content pack draws every category background at.
constexpr kw::Size kBackgroundSize{1140, 768};
}  // namespace

GameLayer::GameLayer(GameTraits traits) : traits_(traits) {}

GameLayer::~GameLayer() = default;

bool GameLayer::init() {
  if (!kw::Layer::init()) return false;
  kw::Engine& engine = kw::engine();
  engine.analytics().logScreen(traits_.screenView);
  visible_ = engine.director().visibleSize();
  category_ = GameManager::getInstance()->category;
  takeCategory(category_);

  measuringBackground_ = kw::Sprite::create("bg/bg_category_" + std::to_string(category_) + ".png");
  measuringBackground_->setPosition(visible_.width / 2, visible_.height / 2);
  addChild(measuringBackground_, 1);
  measuringBackground_->setVisible(false);
  const kw::Rect box = measuringBackground_->boundingBox();
  bgW_ = box.size.width;
  bgH_ = box.size.height;
  if (const auto& texture = measuringBackground_->texture(); texture && texture->placeholder) {
    // Every game is laid out in fractions of the background. The placeholder of a missing one
    // is far smaller and would pile the cards and pieces on top of each other; measure as the
    // picture would have.
    bgW_ = kBackgroundSize.width;
    bgH_ = kBackgroundSize.height;
  }

  buildGame();
  sound::expect(soundsAhead());
  fn_setWinAnimation();
  decodeAhead(false);

  runAction(kw::sequence({kw::delay(0.5f), kw::callFunc([this] { fn_playAudio(); })}));
  lockRepeat();

  listenForKeys();
  return true;
}

void GameLayer::decodeAhead(bool won) {
  // The list replaces the one the build was made from: what that named and the build did not
  // take is let go of here rather than held through the game.
  std::vector<std::string> names = celebrationPictures();
  if (won && host_) {
    const std::vector<std::string> next = host_->picturesAfterThisGame();
    names.insert(names.end(), next.begin(), next.end());
  }
  kw::engine().textures().prefetch(names);
}

void GameLayer::addHeader(const std::string& text) {
  titleLabel_ = kw::Label::createWithTTF("", kHeaderFont, visible_.width / 1920 * 70);
  setTitle(text);
  titleLabel_->setColor(kw::kBlack);
  const float y = GameManager::getInstance()->headerStripY;
  titleLabel_->setPosition(visible_.width / 2, y);
  addChild(titleLabel_, 2);

  repeatButton_ = kw::Button::create(kRepeatPicture, kRepeatPicture);
  repeatButton_->setPosition(visible_.width - 0.7f * repeatButton_->boundingBox().size.width, y);
  repeatButton_->addClickEventListener([this](kw::Button& sender) { bn_repeat_tapped(sender); });
  // Without sound there is nothing to repeat: the button is made but never shown.
  if (soundOn()) addChild(repeatButton_, 3);
}

void GameLayer::setTitle(const std::string& text) {
  title_ = text;
  if (titleLabel_) titleLabel_->setString(text);
}

void GameLayer::fn_playAudio() { playEffect("audio/miniGames/" + title_ + ".mp3"); }

std::vector<std::string> GameLayer::soundsAhead() const {
  std::vector<std::string> sounds{"audio/miniGames/" + title_ + ".mp3"};
  for (const char* answer : {"right", "wrong"})
    for (int n = 1; n <= 3; ++n)
      sounds.push_back(std::string("audio/") + answer + "/" + answer + "_" + std::to_string(n) + ".mp3");
  sounds.insert(sounds.end(), {"audio/others/sfx_win.mp3", kLeaveSound});
  return sounds;
}

void GameLayer::bn_repeat_tapped(kw::Button&) {
  if (soundOn()) fn_playAudio();
  lockRepeat();
}

void GameLayer::lockRepeat() {
  if (!repeatButton_) return;
  repeatButton_->setOpacity(127);
  repeatButton_->setEnabled(false);
  runAction(kw::sequence({kw::delay(traits_.repeatLockSeconds), kw::callFunc([this] { fn_enableRepeat(); })}));
}

void GameLayer::fn_enableRepeat() {
  if (!repeatButton_) return;
  repeatButton_->setOpacity(255);
  repeatButton_->setEnabled(true);
}

void GameLayer::onBack() {
  sound::click();
  if (host_ && parent()) {
    // The host under this layer hears the same press next and leaves the playthrough: it
    // counts the abandoned game and builds the one selection screen that is shown. A second one
    // built here would be thrown away, having asked for its ad feed and perhaps an interstitial
    // all the same. What is left to the layer is its own pending steps.
    stopAllActions();
    return;
  }
  bn_back_tapped();
}

void GameLayer::bn_back_tapped() {
  stopAllActions();
  kw::Engine& engine = kw::engine();
  engine.audio().stopAllEffects();
  if (soundOn()) playEffect(kLeaveSound);
  GameManager::getInstance()->fn_bg_mainMenu();  // the menu tune follows the music switch alone
  ScreenFlow::go(Route::GameBackToStrip);
}

void GameLayer::fn_removeLayer() {
  stopAllActions();
  kw::engine().audio().stopAllEffects();
  for (auto& b : blasts_)
    if (b) b->stopAllActions();
  extraRemovalStep();
  // Only a host on stage takes the hand-off: a layer that ends its celebration while its screen
  // fades away hands nothing on.
  if (!host_ || scene() != kw::engine().director().runningScene()) return;
  handOff(*host_);
}

void GameLayer::playEffect(const std::string& path) const { sound::effect(path); }

void GameLayer::playRightVoice() {
  const unsigned n = random() % 3 + 1;
  if (!soundOn()) return;
  kw::engine().audio().stopAllEffects();
  playEffect("audio/right/right_" + std::to_string(n) + ".mp3");
}

void GameLayer::playWrongVoice() {
  const unsigned n = random() % 3 + 1;
  if (!soundOn()) return;
  kw::engine().audio().stopAllEffects();
  playEffect("audio/wrong/wrong_" + std::to_string(n) + ".mp3");
}

bool GameLayer::soundOn() const { return sound::on(); }

std::uint32_t GameLayer::random() const { return kw::engine().random().next(); }

void GameLayer::pauseOwnListeners() { kw::engine().events().pauseListenersForNode(this, false); }

}  // namespace kinderwink
