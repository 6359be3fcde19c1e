#pragma once

#include <string>
#include <vector>

namespace kw {

// Background music (one stream) and sound effects. Paths are asset names; a missing file is
// logged once and is silent.
class AudioEngine {
 public:
  virtual ~AudioEngine() = default;

  virtual void preloadBackgroundMusic(const std::string& path) = 0;
  virtual void playBackgroundMusic(const std::string& path, bool loop) = 0;
  // releaseData false keeps the tune loaded for the next play.
  virtual void stopBackgroundMusic(bool releaseData) = 0;
  virtual void setBackgroundMusicVolume(float volume) = 0;

  // Returns an id for the playing effect (0 when nothing plays).
  virtual unsigned playEffect(const std::string& path, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                              float gain = 1.0f) = 0;
  virtual void stopAllEffects() = 0;

  // The effects the screens to come may play, most likely first, in place of any named before.
  // An engine whose frame loop has time to spare decodes them ahead (loadExpectedEffect), so
  // that a first play does not decode in the frame a child waits on; one played before that is
  // decoded then, as ever. Nothing plays and nothing is recorded.
  virtual void expectEffects(const std::vector<std::string>& paths) { (void)paths; }
  // Decodes one expected effect that is not decoded yet: true when it did, false when none is
  // left (or the engine decodes nothing ahead).
  virtual bool loadExpectedEffect() { return false; }
};

}  // namespace kw
