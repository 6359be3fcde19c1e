#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "app/screen.h"
#include "games/game_host.h"
#include "kw/button.h"
#include "kw/label.h"
#include "kw/scene.h"
#include "kw/sprite.h"
#include "kw/sprite_frame_cache.h"

namespace kinderwink {

// What sets one game layer apart in the frame and the celebration they all share.
struct GameTraits {
  const char* screenView;   // analytics screen view at creation
  float repeatLockSeconds;  // how long the repeat button stays locked after creation and each tap
  float celebrationLeadIn;  // from the start of the celebration to the burst
};

// The frame every game layer shares: measuring background, header, spoken instruction and its
// repeat button, back key, win celebration and the hand-off to its host. A game adds its build
// steps, its win-time sounds and locks, and its hand-off.
class GameLayer : public Screen {
 public:
  ~GameLayer() override;

  // --- the frame
  // Speaks the instruction (the question game speaks its question).
  virtual void fn_playAudio();
  // The effects the game may play, the first to come first: the instruction, then the voices
  // and sounds of its answers and its celebration (decoded ahead where the engine can).
  virtual std::vector<std::string> soundsAhead() const;
  void bn_repeat_tapped(kw::Button& sender);
  void fn_enableRepeat();
  void bn_back_tapped();
  // --- the celebration
  // The sprite sheets every game's celebration adds, and their pictures: every game layer holds
  // those from the start, and they are decoded only when it is won (TextureCache::decodeWhenDrawn).
  static std::vector<std::string> celebrationSheets();
  static std::vector<std::string> celebrationPictures();
  void fn_setWinAnimation();
  void fn_playWinAnimation();
  void fn_blastM();
  void fn_removeLayer();

  // The creation sequence of the frame; a game's factory calls it once.
  bool init() override;

  // The screen the layer is played on, handed over as the screen adds it; the hand-off at the
  // end of the celebration goes to it.
  void setHost(GameHost* host) { host_ = host; }

  const std::string& title() const { return title_; }
  kw::Button* repeatButton() const { return repeatButton_.get(); }
  kw::Label* titleLabel() const { return titleLabel_.get(); }
  kw::Sprite* blast(int i) const { return blasts_[static_cast<std::size_t>(i - 1)].get(); }

 protected:
  explicit GameLayer(GameTraits traits);

  // Copies the game manager's category into the class's own current category.
  virtual void takeCategory(int category) = 0;
  // The game's own build steps, its header among them.
  virtual void buildGame() = 0;
  // After the blasts are prepared (the question game prepares its character).
  virtual void afterWinAnimationSetUp() {}
  // The game's sounds and input locks when the celebration starts.
  virtual void startCelebration() = 0;
  // After the frame lists are filled (the question game raises its character).
  virtual void afterCelebrationStarted() {}
  // When the blasts burst (the question game starts the dance).
  virtual void afterBurst() {}
  // Between stopping and handing off.
  virtual void extraRemovalStep() {}
  // Calls the host's hand-off operation for this game.
  virtual void handOff(GameHost& host) = 0;
  // The click and bn_back_tapped; on a host, which leaves on the same press, only the layer's
  // own pending steps are stopped.
  void onBack() override;

  // The shared header: the title label at the header strip's height and the repeat button,
  // which is shown only with sound on.
  void addHeader(const std::string& text);
  void setTitle(const std::string& text);
  // Plays an effect when sound is on (sound::effect).
  void playEffect(const std::string& path) const;
  // Stops all effects, then plays the right (or wrong) voice with a new random number, when
  // sound is on; the number is drawn either way.
  void playRightVoice();
  void playWrongVoice();
  bool soundOn() const;
  std::uint32_t random() const;
  // Pauses every listener registered with the layer itself (touch and back key), not its children's.
  void pauseOwnListeners();

  kw::Size visible_;
  float bgW_ = 0, bgH_ = 0;
  std::shared_ptr<kw::Sprite> measuringBackground_;
  std::string title_;
  std::shared_ptr<kw::Label> titleLabel_;
  std::shared_ptr<kw::Button> repeatButton_;
  int category_ = 0;

 private:
  void lockRepeat();
  // Has the celebration's sheets decoded while the game is played and, once it is won
  // (`won`), the host's next pictures too.
  void decodeAhead(bool won);
  void startAnimating(std::array<std::shared_ptr<kw::Sprite>, 5>& sprites);

  GameTraits traits_;
  GameHost* host_ = nullptr;
  std::vector<std::shared_ptr<kw::SpriteFrame>> blastFrames02_, blastFrames03_, blastFrames04_;
  std::array<std::shared_ptr<kw::Sprite>, 5> blasts_;
};

// Makes a game layer of type T and runs its creation; nothing when the creation fails.
template <class T>
std::shared_ptr<T> createGameLayer() {
  return Screen::make<T>();
}

}  // namespace kinderwink
