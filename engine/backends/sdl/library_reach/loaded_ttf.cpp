// The desktop's SDL_ttf: the shared library, loaded with the first text measured or drawn.
#include "kw/sdl/ttf_library.h"
#include "loaded_functions.h"

namespace kw::sdl {

bool loadTtf(const char* file, TtfLibrary& library, std::string& error) {
  LoadedFunctions from(file);
  TtfLibrary l;
  from.take("TTF_Init", l.init);
  from.take("TTF_Quit", l.quit);
  from.take("TTF_OpenFont", l.openFont);
  from.take("TTF_CloseFont", l.closeFont);
  from.take("TTF_FontLineSkip", l.fontLineSkip);
  from.take("TTF_SizeUTF8", l.sizeUtf8);
  from.take("TTF_RenderUTF8_Blended", l.renderUtf8Blended);
  if (!from.complete(error)) return false;
  library = l;
  return true;
}

bool reachTtf(TtfLibrary& library, std::string& error) {
  return reachOnce("libSDL2_ttf-2.0.so.0", loadTtf, library, error);
}

}  // namespace kw::sdl
