#include "kw/sdl/next_screen.h"

#include <cmath>

#include "kw/director.h"
#include "kw/gl_view.h"
#include "kw/sdl/draw_list_renderer.h"

namespace kw::sdl {

void prepareNextScreen(Director& director, DrawListRenderer& renderer, const GLView& view, DrawList& scratch) {
  if (!director.buildIncomingDrawList(scratch)) return;
  const Size frame = view.frameSize();
  const auto pixels = static_cast<std::size_t>(std::lround(frame.width * frame.height / 4));
  renderer.prepare(scratch, view, pixels);
}

}  // namespace kw::sdl
