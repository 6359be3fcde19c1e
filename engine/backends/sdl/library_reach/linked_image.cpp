// The web's SDL_image: linked into the module.
#include <SDL_image.h>

#include "kw/sdl/image_library.h"

namespace kw::sdl {

bool reachImage(ImageLibrary& library, std::string&) {
  library.init = IMG_Init;
  library.loadTypedStream = IMG_LoadTyped_RW;
  library.savePngStream = IMG_SavePNG_RW;
  return true;
}

}  // namespace kw::sdl
