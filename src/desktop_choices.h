#pragma once

#include "command_line.h"
#include "kw/sdl/desktop_runtime.h"

namespace kinderwink {

// The game's width-to-height ratio at its design resolution on a desktop-sized frame.
inline constexpr float kDesignAspect = 1080.0f / 640.0f;

// What the command line asks of the window: its first size (fitted to the screen at the game's
// shape unless --frame names one), full screen, kiosk use (the back key never quits, the
// keyboard stays with the window, no switching out of full screen) and the screensaver.
void applyWindowChoices(const LaunchOptions& options, kw::sdl::DesktopOptions& desktop);

}  // namespace kinderwink
