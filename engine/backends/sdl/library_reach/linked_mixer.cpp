// The web's mixer: linked into the module (libraries are not loaded at run time there).
#include <SDL_mixer.h>

#include "kw/sdl/mixer_library.h"

namespace kw::sdl {

bool reachMixer(MixerLibrary& library, std::string&) {
  library.init = Mix_Init;
  library.quit = Mix_Quit;
  library.openAudio = Mix_OpenAudio;
  library.closeAudio = Mix_CloseAudio;
  library.allocateChannels = Mix_AllocateChannels;
  library.loadMusic = Mix_LoadMUS;
  library.freeMusic = Mix_FreeMusic;
  library.playMusic = Mix_PlayMusic;
  library.haltMusic = Mix_HaltMusic;
  library.volumeMusic = Mix_VolumeMusic;
  library.loadWavStream = Mix_LoadWAV_RW;
  library.freeChunk = Mix_FreeChunk;
  library.playChannelTimed = Mix_PlayChannelTimed;
  library.haltChannel = Mix_HaltChannel;
  library.playing = Mix_Playing;
  library.getChunk = Mix_GetChunk;
  library.volume = Mix_Volume;
  library.setPanning = Mix_SetPanning;
  return true;
}

}  // namespace kw::sdl
