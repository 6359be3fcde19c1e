#pragma once

#include <SDL.h>

#include <string>

struct Mix_Chunk;
struct _Mix_Music;

namespace kw::sdl {

// The SDL_mixer functions the audio engine calls, reached through this table rather than by
// name: on the desktop the library is loaded only when the sound device is opened, after the
// window's first frame, so that neither it nor the dozens of libraries it brings (decoders,
// synthesizers, sound servers' clients) are mapped and bound before anything is shown.
struct MixerLibrary {
  int (*init)(int flags) = nullptr;
  void (*quit)() = nullptr;
  int (*openAudio)(int frequency, Uint16 format, int channels, int chunkSize) = nullptr;
  void (*closeAudio)() = nullptr;
  int (*allocateChannels)(int channels) = nullptr;
  _Mix_Music* (*loadMusic)(const char* file) = nullptr;
  void (*freeMusic)(_Mix_Music* music) = nullptr;
  int (*playMusic)(_Mix_Music* music, int loops) = nullptr;
  int (*haltMusic)() = nullptr;
  int (*volumeMusic)(int volume) = nullptr;
  Mix_Chunk* (*loadWavStream)(SDL_RWops* stream, int closeStream) = nullptr;
  void (*freeChunk)(Mix_Chunk* chunk) = nullptr;
  int (*playChannelTimed)(int channel, Mix_Chunk* chunk, int loops, int ticks) = nullptr;
  int (*haltChannel)(int channel) = nullptr;
  int (*playing)(int channel) = nullptr;
  Mix_Chunk* (*getChunk)(int channel) = nullptr;
  int (*volume)(int channel, int volume) = nullptr;
  int (*setPanning)(int channel, Uint8 left, Uint8 right) = nullptr;
};

// Fills `library` with the mixer's functions; false, with why in `error`, when they cannot be
// had (the library is not installed, or is too old to have one of them). This platform's way:
// the library the program was linked with (the web), or the shared library loaded by its name
// the first time it is asked for (the desktop).
bool reachMixer(MixerLibrary& library, std::string& error);

// The mixer loaded from the shared library `file` (a name the dynamic loader looks up, or a
// path). It is never unloaded: the sound device's thread may still be in it at exit. Only
// where libraries are loaded at run time (not on the web).
bool loadMixer(const char* file, MixerLibrary& library, std::string& error);

}  // namespace kw::sdl
