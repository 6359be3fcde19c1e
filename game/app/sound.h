#pragma once

#include <string>
#include <vector>

namespace kinderwink::sound {

// The parents' voices-and-effects switch as the screens obey it (the game manager's soundOn).
bool on();
// Plays an effect once, when sound is on.
void effect(const std::string& path);
// The key click ("audio/button.mp3"), which sounds whatever the switch says: the back key, the
// main menu's buttons, the parent lock and the parents' corner.
void click();
// The effects the screen on show may play next, most likely first (AudioEngine::expectEffects),
// in place of those named before; nothing when sound is off, as none of them would play.
void expect(const std::vector<std::string>& paths);
// A menu's taps: the key click and the button sound.
std::vector<std::string> menuTaps();

}  // namespace kinderwink::sound
