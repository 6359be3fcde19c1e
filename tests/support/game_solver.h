#pragma once

#include "game_fixture.h"
#include "harness/game_player.h"

namespace kwtest {

// playCurrentGame for the game's tests.
inline std::string solveCurrentGame(GameTest&, kw::headless::HeadlessRuntime& runtime) {
  return kwharness::playCurrentGame(runtime);
}

}  // namespace kwtest
