#include "kw/sdl/mixer_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "kw/engine.h"
#include "kw/log.h"
#include "kw/sdl/mixer_library.h"

namespace kw::sdl {

namespace {
constexpr int kFirstChannels = 16;
constexpr int kMostChannels = 64;
// Decoded effects take memory (a spoken name is a few hundred kilobytes); beyond this many the
// least recently used ones that are not playing are let go.
constexpr std::size_t kMostCachedEffects = 48;

// What Mix_LoadWAV does, which older mixers have only as a macro over these two.
Mix_Chunk* loadEffectFile(const MixerLibrary& mix, const std::string& path) {
  SDL_RWops* stream = SDL_RWFromFile(path.c_str(), "rb");
  return stream ? mix.loadWavStream(stream, 1) : nullptr;
}

int mixerVolume(float v) {
  if (!std::isfinite(v)) v = 1;
  return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}
}  // namespace

MixerAudio::MixerAudio(Log& log, Resolver resolve, Opening opening, Reach reach)
    : log_(log),
      resolve_(std::move(resolve)),
      reach_(reach ? std::move(reach) : Reach(reachMixer)),
      mix_(std::make_unique<MixerLibrary>()) {
  switch (opening) {
    case Opening::atOnce: waitForDevice(); return;
    // Opening a device is mostly waiting for the sound server or the hardware, tens of
    // milliseconds on some machines; nothing needs it before the first sound.
    case Opening::inBackground: startOpening(); return;
    case Opening::whenStarted: return;
  }
}

void MixerAudio::startOpening() {
  if (begun_) return;
  begun_ = true;
  opening_ = std::thread([this] {
    openDevice();
    // SDL keeps its error text per thread and frees it itself only on threads it started.
    SDL_TLSCleanup();
  });
}

void MixerAudio::openDevice() {
  std::string why;
  MixerLibrary library;
  if (!reach_(library, why)) {
    openingNotes_.emplace_back("audio:library",
                               "No sound: the mixer's library is missing (" + why + "); running silent");
    return;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    openingNotes_.emplace_back("audio:device", std::string("No sound device (") + SDL_GetError() + "); running silent");
    return;
  }
  *mix_ = library;
  if ((mix_->init(MIX_INIT_MP3) & MIX_INIT_MP3) == 0)
    openingNotes_.emplace_back("audio:mp3", std::string("The mixer cannot decode MP3 (") + Mix_GetError() + ")");
  if (mix_->openAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    openingNotes_.emplace_back("audio:device", std::string("No sound device (") + Mix_GetError() + "); running silent");
    mix_->quit();
    // SDL's audio stays up until this object goes: quitting it waits for its device-watching
    // thread (up to a tenth of a second with ALSA), which the first frame should not.
    silentButUp_ = true;
    return;
  }
  open_ = true;
  channels_ = mix_->allocateChannels(kFirstChannels);
}

void MixerAudio::waitForDevice() {
  if (!begun_) {
    begun_ = true;
    openDevice();
  }
  finishOpening();
}

void MixerAudio::finishOpening() {
  if (opening_.joinable()) opening_.join();
  for (const auto& [key, note] : openingNotes_) log_.writeOnce(key, note);
  openingNotes_.clear();
}

MixerAudio::~MixerAudio() {
  finishOpening();  // a device never asked for is not opened now
  if (silentButUp_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  if (!open_) return;
  mix_->haltChannel(-1);
  mix_->haltMusic();
  for (auto& [name, m] : music_) mix_->freeMusic(m);
  for (auto& [name, c] : chunks_) mix_->freeChunk(c.chunk);
  mix_->closeAudio();
  mix_->quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool MixerAudio::hasDevice() {
  waitForDevice();
  return open_;
}

std::string MixerAudio::find(const std::string& path) {
  if (resolve_) return resolve_(path);
  if (Engine::hasCurrent()) return Engine::current().files().fullPathForFilename(path);
  return "";
}

std::string MixerAudio::resolve(const std::string& path) {
  std::string full = find(path);
  if (full.empty()) log_.writeOnce("sound:" + path, "Missing sound: " + path);
  return full;
}

_Mix_Music* MixerAudio::music(const std::string& path) {
  if (auto found = music_.find(path); found != music_.end()) return found->second;
  const std::string full = resolve(path);
  if (full.empty() || !open_) return nullptr;
  Mix_Music* m = mix_->loadMusic(full.c_str());
  if (!m) {
    log_.writeOnce("sound:" + path, "Unreadable sound: " + path + " (" + Mix_GetError() + ")");
    return nullptr;
  }
  music_.emplace(path, m);
  return m;
}

void MixerAudio::preloadBackgroundMusic(const std::string& path) {
  waitForDevice();
  music(path);
}

void MixerAudio::playBackgroundMusic(const std::string& path, bool loop) {
  waitForDevice();
  Mix_Music* m = music(path);
  if (!m) return;
  currentMusic_ = path;
  mix_->volumeMusic(mixerVolume(musicVolume_));
  // Mixer loops: -1 forever, 0 once.
  if (mix_->playMusic(m, loop ? -1 : 0) != 0)
    log_.writeOnce("sound-play:" + path, "Cannot play " + path + ": " + Mix_GetError());
}

void MixerAudio::stopBackgroundMusic(bool releaseData) {
  waitForDevice();
  if (!open_) return;
  mix_->haltMusic();
  if (releaseData && !currentMusic_.empty()) {
    if (auto found = music_.find(currentMusic_); found != music_.end()) {
      mix_->freeMusic(found->second);
      music_.erase(found);
    }
  }
  currentMusic_.clear();
}

void MixerAudio::setBackgroundMusicVolume(float volume) {
  waitForDevice();
  musicVolume_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
  if (open_) mix_->volumeMusic(mixerVolume(musicVolume_));
}

Mix_Chunk* MixerAudio::chunk(const std::string& path) {
  if (auto found = chunks_.find(path); found != chunks_.end()) {
    found->second.lastUse = ++uses_;
    return found->second.chunk;
  }
  const std::string full = resolve(path);
  if (full.empty() || !open_) return nullptr;
  Mix_Chunk* c = loadEffectFile(*mix_, full);
  if (!c) {
    log_.writeOnce("sound:" + path, "Unreadable sound: " + path + " (" + Mix_GetError() + ")");
    return nullptr;
  }
  trimEffects();
  chunks_.emplace(path, CachedChunk{c, ++uses_});
  return c;
}

void MixerAudio::expectEffects(const std::vector<std::string>& paths) { expected_.assign(paths.begin(), paths.end()); }

bool MixerAudio::loadExpectedEffect() {
  waitForDevice();
  while (open_ && !expected_.empty()) {
    const std::string path = std::move(expected_.front());
    expected_.pop_front();
    if (chunks_.count(path) != 0) continue;
    const std::string full = find(path);
    Mix_Chunk* c = full.empty() ? nullptr : loadEffectFile(*mix_, full);
    if (!c) continue;
    trimEffects();
    chunks_.emplace(path, CachedChunk{c, ++uses_});
    return true;
  }
  expected_.clear();
  return false;
}

void MixerAudio::trimEffects() {
  if (chunks_.size() < kMostCachedEffects) return;
  std::vector<const Mix_Chunk*> playing;
  for (int ch = 0; ch < channels_; ++ch)
    if (mix_->playing(ch)) playing.push_back(mix_->getChunk(ch));
  std::vector<std::map<std::string, CachedChunk>::iterator> idle;
  for (auto it = chunks_.begin(); it != chunks_.end(); ++it)
    if (std::find(playing.begin(), playing.end(), it->second.chunk) == playing.end()) idle.push_back(it);
  std::sort(idle.begin(), idle.end(), [](auto a, auto b) { return a->second.lastUse < b->second.lastUse; });
  // Down to two thirds, so that trimming does not happen on every new effect.
  std::size_t excess = chunks_.size() - kMostCachedEffects * 2 / 3;
  for (auto it : idle) {
    if (excess == 0) break;
    mix_->freeChunk(it->second.chunk);
    chunks_.erase(it);
    --excess;
  }
}

int MixerAudio::playOnFreeChannel(Mix_Chunk* c, bool loop) {
  int channel = mix_->playChannelTimed(-1, c, loop ? -1 : 0, -1);
  if (channel < 0 && channels_ < kMostChannels) {
    // Every channel busy: open more rather than cut a voice off.
    channels_ = mix_->allocateChannels(std::min(kMostChannels, channels_ + kFirstChannels));
    channel = mix_->playChannelTimed(-1, c, loop ? -1 : 0, -1);
  }
  return channel;
}

unsigned MixerAudio::playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) {
  waitForDevice();
  Mix_Chunk* c = chunk(path);
  if (!c) return 0;
  if (std::fabs(pitch - 1.0f) > 1e-3f)
    log_.writeOnce("sound-pitch", "Effects play at pitch 1.0 on this platform (asked for another pitch)");
  const int channel = playOnFreeChannel(c, loop);
  if (channel < 0) {
    log_.writeOnce("sound-channels", std::string("No free sound channel: ") + Mix_GetError());
    return 0;
  }
  mix_->volume(channel, mixerVolume(gain));
  // Pan -1 is all left, 1 all right; the centre keeps both sides at full level.
  const float p = std::isfinite(pan) ? std::clamp(pan, -1.0f, 1.0f) : 0.0f;
  const auto left = static_cast<Uint8>(std::lround(255 * (p > 0 ? 1 - p : 1.0f)));
  const auto right = static_cast<Uint8>(std::lround(255 * (p < 0 ? 1 + p : 1.0f)));
  mix_->setPanning(channel, left, right);
  return ++nextId_;
}

void MixerAudio::stopAllEffects() {
  waitForDevice();
  if (open_) mix_->haltChannel(-1);
}

}  // namespace kw::sdl
