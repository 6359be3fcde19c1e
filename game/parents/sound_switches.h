#pragma once

#include <memory>

#include "kw/menu.h"
#include "kw/sprite.h"

namespace kinderwink {

// The parents' two sound switches: the background music, and the voices with the effects (the
// game manager's soundOn). A tap flips one at once and saves it in the store, where the next
// launch finds it. Each switch shows its "on" picture with the "off" picture laid over it while
// it is off.
class SoundSwitches {
 public:
  // The pictures of the music switch and of the voice-and-effects switch, on and off.
  static constexpr const char* kMusicOn = "0_moreSection/buttons/bn_music_1.png";
  static constexpr const char* kMusicOff = "0_moreSection/buttons/bn_music_0.png";
  static constexpr const char* kVoiceOn = "0_moreSection/buttons/bn_voice_1.png";
  static constexpr const char* kVoiceOff = "0_moreSection/buttons/bn_voice_0.png";

  // A menu at (0, 0) holding the two switches stacked in the screen's upper left corner, one
  // whole button in from the edges (the mirror of the close button's place).
  explicit SoundSwitches(kw::Size visible);

  const std::shared_ptr<kw::Menu>& menu() const { return menu_; }
  const std::shared_ptr<kw::MenuItemImage>& musicItem() const { return musicItem_; }
  const std::shared_ptr<kw::MenuItemImage>& voiceItem() const { return voiceItem_; }

  void bn_music_tapped();
  void bn_voice_tapped();

 private:
  // Shows the switches as the game manager has them.
  void refresh();

  std::shared_ptr<kw::Menu> menu_;
  std::shared_ptr<kw::MenuItemImage> musicItem_, voiceItem_;
  std::shared_ptr<kw::Sprite> musicOff_, voiceOff_;
};

}  // namespace kinderwink
