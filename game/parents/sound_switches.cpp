/*
 * Runs the two sound switches. A tap flips the game manager's value, saves it and calls refresh,
 * which sets the pictures from the manager, so the switches keep no state of their own that could
 * drift from it.
 */
#include "parents/sound_switches.h"

#include "app/game_manager.h"
#include "app/sound.h"
#include "app/stored_keys.h"
#include "kw/engine.h"
#include "parents/parents_corner.h"

namespace kinderwink {

namespace {

constexpr const char* kCategory = "FOCUS AREAS";

// Flushing right away writes the choice out with the tap instead of leaving it for a later save.
void save(const char* key, int on) {
  kw::KeyValueStore& store = kw::engine().store();
  store.setIntegerForKey(key, on);
  store.flush();
}

std::shared_ptr<kw::Sprite> offPicture(const std::shared_ptr<kw::MenuItemImage>& item, const char* picture) {
  auto sprite = kw::Sprite::create(picture);
  const kw::Size s = item->contentSize();
  sprite->setPosition(s.width / 2, s.height / 2);
  item->addChild(sprite);
  return sprite;
}

}  // namespace

SoundSwitches::SoundSwitches(kw::Size visible) {
  menu_ = kw::Menu::create();
  menu_->setPosition(0, 0);
  // The callbacks hold this object's address, so it must stay in place while the items can be
  // tapped.
  musicItem_ = parents::cornerItem(kMusicOn, [this](kw::MenuItemImage&) { bn_music_tapped(); });
  voiceItem_ = parents::cornerItem(kVoiceOn, [this](kw::MenuItemImage&) { bn_voice_tapped(); });
  const kw::Rect m = musicItem_->boundingBox(), v = voiceItem_->boundingBox();
  musicItem_->setPosition(m.size.width, visible.height - m.size.height);
  // With both buttons 100 high on a 768 high screen, the centres lie at 668 and 548, leaving a gap
  // of 20.
  voiceItem_->setPosition(v.size.width, visible.height - m.size.height - 1.2f * v.size.height);
  menu_->addChild(musicItem_);
  menu_->addChild(voiceItem_);
  musicOff_ = offPicture(musicItem_, kMusicOff);
  voiceOff_ = offPicture(voiceItem_, kVoiceOff);
  // This needs both off pictures, so it comes last.
  refresh();
}

// Only the value 1 counts as on; any other shows the off picture, and the next tap turns it into
// 1.
void SoundSwitches::refresh() {
  const GameManager* gm = GameManager::getInstance();
  musicOff_->setVisible(gm->musicOn != 1);
  voiceOff_->setVisible(gm->soundOn != 1);
}

void SoundSwitches::bn_music_tapped() {
  GameManager* gm = GameManager::getInstance();
  const int on = gm->musicOn == 1 ? 0 : 1;
  kw::engine().analytics().logEvent(kCategory, "sound switch", on ? "MUSIC ON" : "MUSIC OFF", 0);
  sound::click();
  // The new value is set before the tune is started or stopped, so fn_bg_mainMenu already finds
  // the music on.
  gm->musicOn = on;
  save(keys::kMusicSwitch, on);
  // The corner is reached from the main menu, whose tune comes back with the music.
  if (on)
    gm->fn_bg_mainMenu();
  else
    kw::engine().audio().stopBackgroundMusic(false);
  refresh();
}

void SoundSwitches::bn_voice_tapped() {
  GameManager* gm = GameManager::getInstance();
  const int on = gm->soundOn == 1 ? 0 : 1;
  kw::engine().analytics().logEvent(kCategory, "sound switch", on ? "VOICE AND EFFECTS ON" : "VOICE AND EFFECTS OFF",
                                    0);
  // The click comes while soundOn still has its old value.
  sound::click();
  gm->soundOn = on;
  save(keys::kVoiceSwitch, on);
  refresh();
}

}  // namespace kinderwink
