#pragma once

#include <string>

namespace kinderwink::sound {

// The parents' voices-and-effects switch as the screens obey it (the game manager's soundOn).
bool on();
// Plays an effect once, when sound is on.
void effect(const std::string& path);
// The key click ("audio/button.mp3"), which sounds whatever the switch says: the back key, the
// main menu's buttons, the parent lock and the parents' corner.
void click();

}  // namespace kinderwink::sound
