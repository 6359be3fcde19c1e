#include "kw/headless/recorders.h"

#include <cstdio>

#include "kw/engine.h"
#include "kw/outside_text.h"

namespace kw::headless {

void RecordingAudio::checkExists(const std::string& path) {
  if (!Engine::hasCurrent()) return;
  Engine& e = Engine::current();
  if (!e.files().isFileExist(path)) e.log().writeOnce("sound:" + path, "Missing sound: " + path);
}

void RecordingAudio::preloadBackgroundMusic(const std::string& path) {
  checkExists(path);
  events_->record({{"kind", "audio"}, {"op", "preloadMusic"}, {"path", path}});
}

void RecordingAudio::playBackgroundMusic(const std::string& path, bool loop) {
  checkExists(path);
  events_->record({{"kind", "audio"}, {"op", "music"}, {"path", path}, {"loop", loop}});
}

void RecordingAudio::stopBackgroundMusic(bool releaseData) {
  events_->record({{"kind", "audio"}, {"op", "stopMusic"}, {"release", releaseData}});
}

void RecordingAudio::setBackgroundMusicVolume(float volume) {
  events_->record({{"kind", "audio"}, {"op", "musicVolume"}, {"volume", volume}});
}

unsigned RecordingAudio::playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) {
  checkExists(path);
  events_->record({{"kind", "audio"},
                   {"op", "effect"},
                   {"path", path},
                   {"loop", loop},
                   {"pitch", pitch},
                   {"pan", pan},
                   {"gain", gain}});
  return ++nextId_;
}

void RecordingAudio::stopAllEffects() { events_->record({{"kind", "audio"}, {"op", "stopAllEffects"}}); }

void RecordingAnalytics::initialize() { events_->record({{"kind", "analytics"}, {"what", "init"}}); }

void RecordingAnalytics::logScreen(const std::string& name) {
  events_->record({{"kind", "analytics"}, {"what", "screen"}, {"name", name}});
}

void RecordingAnalytics::logEvent(const std::string& category, const std::string& action, const std::string& label,
                                  int value) {
  events_->record({{"kind", "analytics"},
                   {"what", "event"},
                   {"category", category},
                   {"action", action},
                   {"label", label},
                   {"value", value}});
}

bool RecordingHost::callStaticVoid(const std::string& method) {
  if (restricted_ && !methods_.count(method)) return false;
  events_->record({{"kind", "host"}, {"method", method}});
  return true;
}

void RecordingLinks::open(const std::string& url) { events_->record({{"kind", "link"}, {"url", url}}); }

void StderrLog::write(const std::string& line) {
  if (quiet_) return;
  std::fprintf(stderr, "%s\n", printable(line).c_str());
}

}  // namespace kw::headless
