#pragma once

#include <SDL.h>

#include <unordered_map>

#include "kw/draw_list.h"

namespace kw::sdl {

// What the renderer knows of one of its SDL textures: the state last set on it, so that a
// frame only tells SDL what changed (a texture starts as it is made: white, opaque, blended),
// and whether every pixel of its picture is opaque.
struct TextureState {
  Color4B modulation;
  SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
  bool opaque = false;
};

// The renderer's live SDL textures.
using TextureStates = std::unordered_map<SDL_Texture*, TextureState>;

// Null for a texture this renderer did not make.
inline TextureState* stateIn(TextureStates& states, SDL_Texture* texture) {
  const auto known = states.find(texture);
  return known == states.end() ? nullptr : &known->second;
}

}  // namespace kw::sdl
