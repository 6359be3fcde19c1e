#include "kw/sdl/next_screen.h"

#include "kw/director.h"
#include "kw/gl_view.h"
#include "kw/sdl/draw_list_renderer.h"

namespace kw::sdl {

namespace {
// A fade's frames draw little (one screen under a cover); a quarter of a 60 Hz frame leaves
// room for them and for a slow machine's frame time.
constexpr double kShareSeconds = 0.004;
}  // namespace

void prepareNextScreen(Director& director, DrawListRenderer& renderer, const GLView& view, DrawList& scratch) {
  if (!director.buildIncomingDrawList(scratch)) return;
  renderer.prepare(scratch, view, kShareSeconds);
}

}  // namespace kw::sdl
