// The desktop's mixer: the shared library, loaded the first time the sound device is opened.
#include <SDL.h>

#include <mutex>

#include "kw/sdl/mixer_library.h"

namespace kw::sdl {

namespace {

// The name the library's package installs it under (its ABI's), as the linker would have.
constexpr const char* kMixerFile = "libSDL2_mixer-2.0.so.0";

template <class Function>
bool take(void* handle, const char* name, Function& out, std::string& missing) {
  out = reinterpret_cast<Function>(SDL_LoadFunction(handle, name));
  if (!out && missing.empty()) missing = name;
  return out != nullptr;
}

}  // namespace

bool loadMixer(const char* file, MixerLibrary& library, std::string& error) {
  void* handle = SDL_LoadObject(file);
  if (!handle) {
    error = std::string("cannot load ") + file + " (" + SDL_GetError() + ")";
    return false;
  }
  MixerLibrary l;
  std::string missing;
  take(handle, "Mix_Init", l.init, missing);
  take(handle, "Mix_Quit", l.quit, missing);
  take(handle, "Mix_OpenAudio", l.openAudio, missing);
  take(handle, "Mix_CloseAudio", l.closeAudio, missing);
  take(handle, "Mix_AllocateChannels", l.allocateChannels, missing);
  take(handle, "Mix_LoadMUS", l.loadMusic, missing);
  take(handle, "Mix_FreeMusic", l.freeMusic, missing);
  take(handle, "Mix_PlayMusic", l.playMusic, missing);
  take(handle, "Mix_HaltMusic", l.haltMusic, missing);
  take(handle, "Mix_VolumeMusic", l.volumeMusic, missing);
  take(handle, "Mix_LoadWAV_RW", l.loadWavStream, missing);
  take(handle, "Mix_FreeChunk", l.freeChunk, missing);
  take(handle, "Mix_PlayChannelTimed", l.playChannelTimed, missing);
  take(handle, "Mix_HaltChannel", l.haltChannel, missing);
  take(handle, "Mix_Playing", l.playing, missing);
  take(handle, "Mix_GetChunk", l.getChunk, missing);
  take(handle, "Mix_Volume", l.volume, missing);
  take(handle, "Mix_SetPanning", l.setPanning, missing);
  if (!missing.empty()) {
    error = std::string(file) + " has no " + missing + " (too old a version?)";
    SDL_UnloadObject(handle);
    return false;
  }
  library = l;
  return true;
}

bool reachMixer(MixerLibrary& library, std::string& error) {
  // Loaded once for the process, whichever audio engine asks first.
  static std::once_flag once;
  static MixerLibrary loaded;
  static std::string why;
  static bool found = false;
  std::call_once(once, [] { found = loadMixer(kMixerFile, loaded, why); });
  if (!found) {
    error = why;
    return false;
  }
  library = loaded;
  return true;
}

}  // namespace kw::sdl
