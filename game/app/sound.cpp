#include "app/sound.h"

#include "app/game_manager.h"
#include "kw/engine.h"

namespace kinderwink::sound {

namespace {
void play(const std::string& path) { kw::engine().audio().playEffect(path, false, 1.0f, 0.0f, 1.0f); }
}  // namespace

bool on() { return GameManager::getInstance()->soundOn == 1; }

void effect(const std::string& path) {
  if (on()) play(path);
}

void click() { play("audio/button.mp3"); }

void expect(const std::vector<std::string>& paths) {
  if (on()) kw::engine().audio().expectEffects(paths);
}

std::vector<std::string> menuTaps() { return {"audio/button.mp3", "audio/others/sound_button.mp3"}; }

}  // namespace kinderwink::sound
