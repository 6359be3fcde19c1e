// The web's SDL_ttf: linked into the module.
#include <SDL_ttf.h>

#include "kw/sdl/ttf_library.h"

namespace kw::sdl {

bool reachTtf(TtfLibrary& library, std::string&) {
  library.init = TTF_Init;
  library.quit = TTF_Quit;
  library.openFont = TTF_OpenFont;
  library.closeFont = TTF_CloseFont;
  library.fontLineSkip = TTF_FontLineSkip;
  library.sizeUtf8 = TTF_SizeUTF8;
  library.renderUtf8Blended = TTF_RenderUTF8_Blended;
  return true;
}

}  // namespace kw::sdl
