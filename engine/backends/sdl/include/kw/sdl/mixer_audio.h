#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "kw/audio_engine.h"

struct Mix_Chunk;
struct _Mix_Music;

namespace kw {
class Log;
}

namespace kw::sdl {

struct MixerLibrary;

// Music and effects through SDL_mixer on the default sound device. Files are opened once and
// kept (music until stopped with release, effects in a small cache). A missing or unreadable
// file is logged once and is silent; without a sound device or without the mixer's library
// everything is silent, logged once.
class MixerAudio final : public AudioEngine {
 public:
  // Asset name to full path, "" when there is no such file.
  using Resolver = std::function<std::string(const std::string&)>;

  // The mixer's functions, or why there are none (the library is not installed): this
  // platform's way of reaching them unless told another.
  using Reach = std::function<bool(MixerLibrary& library, std::string& error)>;

  // When the sound device is opened (the mixer's library loaded first where it is loaded at run
  // time): before the constructor returns; on a thread of its own started by the constructor;
  // or on one started by startOpening() (the window's, once its first frame is out). The first
  // call that needs the device waits for it, and opens it itself if nothing has started to.
  enum class Opening { atOnce, inBackground, whenStarted };

  // Without a resolver, names are looked up with the current engine's file utilities.
  explicit MixerAudio(Log& log, Resolver resolve = {}, Opening opening = Opening::atOnce, Reach reach = {});
  ~MixerAudio() override;
  MixerAudio(const MixerAudio&) = delete;
  MixerAudio& operator=(const MixerAudio&) = delete;

  // Begins opening the device on a thread of its own, if nothing has begun to yet.
  void startOpening();

  // False when no sound device could be opened (the engine then runs silent).
  bool hasDevice();

  void preloadBackgroundMusic(const std::string& path) override;
  void playBackgroundMusic(const std::string& path, bool loop) override;
  void stopBackgroundMusic(bool releaseData) override;
  void setBackgroundMusicVolume(float volume) override;
  unsigned playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override;
  void stopAllEffects() override;
  // Expected effects are decoded only when asked to (the web's frame loop asks in its spare
  // time); a missing or unreadable one is passed over quietly, to be logged if it is played.
  void expectEffects(const std::vector<std::string>& paths) override;
  bool loadExpectedEffect() override;

  // Effects decoded and kept right now.
  std::size_t cachedEffects() const { return chunks_.size(); }

 private:
  struct CachedChunk {
    Mix_Chunk* chunk = nullptr;
    unsigned long lastUse = 0;
  };
  void openDevice();
  void waitForDevice();                          // opens it here if nobody has begun to
  void finishOpening();                          // waits for a thread that is opening it, if one is
  std::string find(const std::string& path);     // "" when there is no such file
  std::string resolve(const std::string& path);  // find, logging a missing file once
  _Mix_Music* music(const std::string& path);
  Mix_Chunk* chunk(const std::string& path);
  void trimEffects();
  int playOnFreeChannel(Mix_Chunk* c, bool loop);

  Log& log_;
  Resolver resolve_;
  Reach reach_;
  std::unique_ptr<MixerLibrary> mix_;  // its functions are set once the device is open
  bool begun_ = false;                 // opening has begun (or is done)
  std::thread opening_;
  // What opening the device had to say, written to the log once it is done (by the thread that
  // made the object: the log is that thread's).
  std::vector<std::pair<std::string, std::string>> openingNotes_;
  bool open_ = false;
  bool silentButUp_ = false;  // no device opened, but SDL's audio is up (quit with this object)
  std::map<std::string, _Mix_Music*> music_;
  std::string currentMusic_;
  float musicVolume_ = 1.0f;
  std::map<std::string, CachedChunk> chunks_;
  std::deque<std::string> expected_;
  unsigned long uses_ = 0;
  unsigned nextId_ = 0;
  int channels_ = 0;
};

}  // namespace kw::sdl
