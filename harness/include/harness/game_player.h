#pragma once

#include <string>

#include "kw/headless/headless_runtime.h"

namespace kwharness {

// Plays whatever game layer the category controller shows, the way a child who knows the
// answers would: real taps and drags at the places on screen, with time passing in between.
// Returns the class name of the layer it played, or "" when none was on screen.
std::string playCurrentGame(kw::headless::HeadlessRuntime& runtime);

}  // namespace kwharness
