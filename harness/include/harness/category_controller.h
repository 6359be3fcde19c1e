#pragma once

#include "games/game_layer.h"
#include "kw/engine.h"
#include "play/category_scene.h"

namespace kwharness {

// The category screen's controller when it is the running scene's screen, or nothing. Found by
// its type, as a test sees the screen; the game itself never looks for it.
kinderwink::CategoryScene* categoryController(kw::Engine& engine);

// The game layer on that controller, or nothing.
kinderwink::GameLayer* currentGameLayer(kw::Engine& engine);

}  // namespace kwharness
