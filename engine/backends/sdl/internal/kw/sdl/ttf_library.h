#pragma once

#include <SDL.h>

#include <string>

struct _TTF_Font;

namespace kw::sdl {

// The SDL_ttf functions the font service calls, through a table as the mixer's are (see
// mixer_library.h): on the desktop the library, with FreeType, HarfBuzz and GLib behind it, is
// loaded with the first text measured, which comes after the first frame.
struct TtfLibrary {
  int (*init)() = nullptr;
  void (*quit)() = nullptr;
  _TTF_Font* (*openFont)(const char* file, int pointSize) = nullptr;
  void (*closeFont)(_TTF_Font* font) = nullptr;
  int (*fontLineSkip)(const _TTF_Font* font) = nullptr;
  int (*sizeUtf8)(_TTF_Font* font, const char* text, int* width, int* height) = nullptr;
  SDL_Surface* (*renderUtf8Blended)(_TTF_Font* font, const char* text, SDL_Color colour) = nullptr;
};

// As reachMixer: linked in on the web, loaded by its name once for the process on the desktop.
bool reachTtf(TtfLibrary& library, std::string& error);

// Loaded from the shared library `file`; only where libraries are loaded at run time.
bool loadTtf(const char* file, TtfLibrary& library, std::string& error);

}  // namespace kw::sdl
