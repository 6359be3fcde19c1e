#include "desktop_choices.h"

namespace kinderwink {

void applyWindowChoices(const LaunchOptions& options, kw::sdl::DesktopOptions& desktop) {
  kw::sdl::WindowSettings& window = desktop.window;
  if (options.frame) {
    window.frame = *options.frame;
  } else {
    window.fitToScreen = true;
    window.aspect = kDesignAspect;
  }
  window.fullscreen = options.fullscreen || options.kiosk;
  if (options.kiosk) {
    // The whole screen from the first frame, whether or not a window manager honours full screen.
    window.fitToScreen = !options.frame;
    window.screenShare = 1.0f;
    window.aspect = 0;
    window.grabKeyboard = true;
    desktop.backKey = kw::sdl::BackKeyQuit::Never;
    desktop.fullscreenToggle = false;
  }
  desktop.holdScreensaver = options.holdScreensaver;
}

}  // namespace kinderwink
