/*
 * Wraps a real audio or analytics service so that a call goes first to a recorder, which is given
 * the shared event log, and then with the same arguments to the real service. The two calls about
 * expected effects skip the recorder. A caller that gives both factories the same log gets sounds
 * and analytics in one stream.
 */
#include "observed_services.h"

#include "kw/headless/recorders.h"

namespace kw::web {
namespace {

class ObservedAudio final : public AudioEngine {
 public:
  // Takes sole ownership of the real engine, which must not be null because every method here
  // dereferences it unchecked; the log is shared, so the caller can keep its own reference to read
  // it.
  ObservedAudio(std::unique_ptr<AudioEngine> real, std::shared_ptr<EventLog> events)
      : real_(std::move(real)), recorder_(std::move(events)) {}
  void preloadBackgroundMusic(const std::string& path) override {
    recorder_.preloadBackgroundMusic(path);
    real_->preloadBackgroundMusic(path);
  }
  void playBackgroundMusic(const std::string& path, bool loop) override {
    recorder_.playBackgroundMusic(path, loop);
    real_->playBackgroundMusic(path, loop);
  }
  void stopBackgroundMusic(bool releaseData) override {
    recorder_.stopBackgroundMusic(releaseData);
    real_->stopBackgroundMusic(releaseData);
  }
  void setBackgroundMusicVolume(float volume) override {
    recorder_.setBackgroundMusicVolume(volume);
    real_->setBackgroundMusicVolume(volume);
  }
  unsigned playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override {
    // Recorded before playing, so the entry is made even if the real engine then throws. The value
    // returned is the real engine's, never one from the recorder.
    recorder_.playEffect(path, loop, pitch, pan, gain);
    return real_->playEffect(path, loop, pitch, pan, gain);
  }
  void stopAllEffects() override {
    recorder_.stopAllEffects();
    real_->stopAllEffects();
  }
  // Not written down: the headless recorders decode nothing ahead, and the stream stays theirs.
  void expectEffects(const std::vector<std::string>& paths) override { real_->expectEffects(paths); }
  bool loadExpectedEffect() override { return real_->loadExpectedEffect(); }

 private:
  std::unique_ptr<AudioEngine> real_;
  headless::RecordingAudio recorder_;
};

class ObservedAnalytics final : public Analytics {
 public:
  // As with the audio wrapper, the real service must not be null.
  ObservedAnalytics(std::unique_ptr<Analytics> real, std::shared_ptr<EventLog> events)
      : real_(std::move(real)), recorder_(std::move(events)) {}
  void initialize() override {
    recorder_.initialize();
    real_->initialize();
  }
  void logScreen(const std::string& name) override {
    recorder_.logScreen(name);
    real_->logScreen(name);
  }
  void logEvent(const std::string& category, const std::string& action, const std::string& label, int value) override {
    recorder_.logEvent(category, action, label, value);
    real_->logEvent(category, action, label, value);
  }

 private:
  std::unique_ptr<Analytics> real_;
  headless::RecordingAnalytics recorder_;
};

}  // namespace

std::unique_ptr<AudioEngine> observedAudio(std::unique_ptr<AudioEngine> real, std::shared_ptr<EventLog> events) {
  return std::make_unique<ObservedAudio>(std::move(real), std::move(events));
}

std::unique_ptr<Analytics> observedAnalytics(std::unique_ptr<Analytics> real, std::shared_ptr<EventLog> events) {
  return std::make_unique<ObservedAnalytics>(std::move(real), std::move(events));
}

}  // namespace kw::web
