#include "timed_services.h"

#include <emscripten.h>

#include <utility>

namespace kw::web {
namespace {

// Adds the time of one call to a total, as the call returns.
class Timing {
 public:
  explicit Timing(double& total) : total_(total), began_(emscripten_get_now()) {}
  ~Timing() { total_ += emscripten_get_now() - began_; }
  Timing(const Timing&) = delete;
  Timing& operator=(const Timing&) = delete;

 private:
  double& total_;
  double began_;
};

class TimedAudio final : public AudioEngine {
 public:
  TimedAudio(std::unique_ptr<AudioEngine> real, ServiceTimes& times) : real_(std::move(real)), times_(times) {}
  void preloadBackgroundMusic(const std::string& path) override {
    Timing t(times_.soundMs);
    real_->preloadBackgroundMusic(path);
  }
  void playBackgroundMusic(const std::string& path, bool loop) override {
    Timing t(times_.soundMs);
    real_->playBackgroundMusic(path, loop);
  }
  void stopBackgroundMusic(bool releaseData) override { real_->stopBackgroundMusic(releaseData); }
  void setBackgroundMusicVolume(float volume) override { real_->setBackgroundMusicVolume(volume); }
  unsigned playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override {
    Timing t(times_.soundMs);
    return real_->playEffect(path, loop, pitch, pan, gain);
  }
  void stopAllEffects() override { real_->stopAllEffects(); }
  void expectEffects(const std::vector<std::string>& paths) override { real_->expectEffects(paths); }
  bool loadExpectedEffect() override {
    Timing t(times_.soundMs);
    return real_->loadExpectedEffect();
  }

 private:
  std::unique_ptr<AudioEngine> real_;
  ServiceTimes& times_;
};

class TimedFonts final : public FontService {
 public:
  TimedFonts(std::unique_ptr<FontService> real, ServiceTimes& times) : real_(std::move(real)), times_(times) {}
  Size measure(const TextRequest& request) override {
    Timing t(times_.textMs);
    return real_->measure(request);
  }
  std::shared_ptr<const Image> render(const TextRequest& request, float scale) override {
    Timing t(times_.textMs);
    return real_->render(request, scale);
  }
  void expectText(const std::vector<TextRequest>& requests) override { real_->expectText(requests); }
  bool prepareExpectedText() override {
    Timing t(times_.textMs);
    return real_->prepareExpectedText();
  }

 private:
  std::unique_ptr<FontService> real_;
  ServiceTimes& times_;
};

}  // namespace

std::unique_ptr<AudioEngine> timedAudio(std::unique_ptr<AudioEngine> real, ServiceTimes& times) {
  return std::make_unique<TimedAudio>(std::move(real), times);
}

std::unique_ptr<FontService> timedFonts(std::unique_ptr<FontService> real, ServiceTimes& times) {
  return std::make_unique<TimedFonts>(std::move(real), times);
}

}  // namespace kw::web
