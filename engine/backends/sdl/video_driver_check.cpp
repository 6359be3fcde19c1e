#include "kw/sdl/video_driver_check.h"

#include <strings.h>

#include <string_view>

namespace kw::sdl {

namespace {
bool sameName(std::string_view a, std::string_view b) {
  // Sizes are compared first, which keeps strncasecmp within both views, as neither need end in a
  // null.
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

bool names(const char* requested, std::string_view driver) {
  if (!requested) return false;
  std::string_view list(requested);
  // For "x11,offscreen" the first pass compares x11 and drops four characters, and the second
  // matches offscreen.
  while (!list.empty()) {
    const auto comma = list.find(',');
    if (sameName(list.substr(0, comma), driver)) return true;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}
}  // namespace

std::string standInVideoDriverProblem(const std::string& driver, const char* requested) {
  if (!sameName(driver, "offscreen") && !sameName(driver, "dummy")) return {};
  if (names(requested, driver)) return {};
  return "no display to open the window on: SDL found no X11 or Wayland display and fell back to its \"" + driver +
         "\" video driver, whose window nobody can see. Start the game in a desktop session (DISPLAY or "
         "WAYLAND_DISPLAY set); to run it on that driver all the same, set SDL_VIDEODRIVER=" +
         driver + "; --driver runs the game headless";
}

}  // namespace kw::sdl
