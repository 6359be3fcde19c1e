#pragma once

#include "kw/draw_list.h"

namespace kw {
class Director;
class GLView;
}  // namespace kw

namespace kw::sdl {

class DrawListRenderer;

// While a fade still hides the next screen, a share of its pictures is got ready each frame
// (uploaded, and scaled copies made on the software renderer), about 4 ms of work at most, so
// that its first frame shows them rather than making them all at once.
// `scratch` holds the next screen's quads; keep it from frame to frame.
void prepareNextScreen(Director& director, DrawListRenderer& renderer, const GLView& view, DrawList& scratch);

}  // namespace kw::sdl
