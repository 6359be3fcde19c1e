#pragma once

#include <string>

namespace kw::sdl {

// SDL falls back to its "offscreen" or "dummy" video driver when it finds no display; a window
// on them is seen by nobody and the game would run invisibly until killed. Empty when `driver`
// (the one SDL chose) shows real windows or is named in `requested` (the value of
// SDL_VIDEODRIVER, a comma-separated list, or null); otherwise the reason to stop.
std::string standInVideoDriverProblem(const std::string& driver, const char* requested);

}  // namespace kw::sdl
