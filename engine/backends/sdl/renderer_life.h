#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "pixel_layout.h"
#include "software_shortcuts.h"
#include "texture_state.h"

namespace kw::sdl {

// Alive as long as the DrawListRenderer; device handles hold it weakly, so a Texture that
// outlives its renderer never touches a destroyed SDL texture, and one that dies first frees
// its SDL texture (and the scaled copies made of it) at once.
struct RendererLife {
  std::optional<ChannelShifts> layout;  // where the texture format keeps its channels, if plain RGBA
  TextureStates live;
  // Null on a GPU renderer.
  std::unique_ptr<SoftwareShortcuts> shortcuts;
};

}  // namespace kw::sdl
