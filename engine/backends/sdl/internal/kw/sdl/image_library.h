#pragma once

#include <SDL.h>

#include <string>

namespace kw::sdl {

// The SDL_image functions the decoder and the screenshots call, through a table as the mixer's
// are (see mixer_library.h): on the desktop the library is loaded by the decoder, local to
// itself, so that neither it nor its codecs' libraries (PNG, JPEG, TIFF, WebP and theirs) are
// searched by every symbol lookup the GL driver's loading makes after it.
struct ImageLibrary {
  int (*init)(int flags) = nullptr;
  SDL_Surface* (*loadTypedStream)(SDL_RWops* stream, int closeStream, const char* type) = nullptr;
  int (*savePngStream)(SDL_Surface* surface, SDL_RWops* stream, int closeStream) = nullptr;
};

// As reachMixer: linked in on the web, loaded by its name once for the process on the desktop.
bool reachImage(ImageLibrary& library, std::string& error);

// Loaded from the shared library `file`; only where libraries are loaded at run time.
bool loadImage(const char* file, ImageLibrary& library, std::string& error);

}  // namespace kw::sdl
