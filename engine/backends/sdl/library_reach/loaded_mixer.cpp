// The desktop's mixer: the shared library, loaded the first time the sound device is opened.
#include "kw/sdl/mixer_library.h"
#include "loaded_functions.h"

namespace kw::sdl {

bool loadMixer(const char* file, MixerLibrary& library, std::string& error) {
  LoadedFunctions from(file);
  MixerLibrary l;
  from.take("Mix_Init", l.init);
  from.take("Mix_Quit", l.quit);
  from.take("Mix_OpenAudio", l.openAudio);
  from.take("Mix_CloseAudio", l.closeAudio);
  from.take("Mix_AllocateChannels", l.allocateChannels);
  from.take("Mix_LoadMUS", l.loadMusic);
  from.take("Mix_FreeMusic", l.freeMusic);
  from.take("Mix_PlayMusic", l.playMusic);
  from.take("Mix_HaltMusic", l.haltMusic);
  from.take("Mix_VolumeMusic", l.volumeMusic);
  from.take("Mix_LoadWAV_RW", l.loadWavStream);
  from.take("Mix_FreeChunk", l.freeChunk);
  from.take("Mix_PlayChannelTimed", l.playChannelTimed);
  from.take("Mix_HaltChannel", l.haltChannel);
  from.take("Mix_Playing", l.playing);
  from.take("Mix_GetChunk", l.getChunk);
  from.take("Mix_Volume", l.volume);
  from.take("Mix_SetPanning", l.setPanning);
  if (!from.complete(error)) return false;
  library = l;
  return true;
}

bool reachMixer(MixerLibrary& library, std::string& error) {
  // By the name its package installs it under (its ABI's), as the linker would have put it.
  return reachOnce("libSDL2_mixer-2.0.so.0", loadMixer, library, error);
}

}  // namespace kw::sdl
