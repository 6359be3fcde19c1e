// The desktop's SDL_image: the shared library, loaded when the picture decoder is made.
#include "kw/sdl/image_library.h"
#include "loaded_functions.h"

namespace kw::sdl {

bool loadImage(const char* file, ImageLibrary& library, std::string& error) {
  LoadedFunctions from(file);
  ImageLibrary l;
  from.take("IMG_Init", l.init);
  from.take("IMG_LoadTyped_RW", l.loadTypedStream);
  from.take("IMG_SavePNG_RW", l.savePngStream);
  if (!from.complete(error)) return false;
  library = l;
  return true;
}

bool reachImage(ImageLibrary& library, std::string& error) {
  return reachOnce("libSDL2_image-2.0.so.0", loadImage, library, error);
}

}  // namespace kw::sdl
