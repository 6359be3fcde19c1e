#pragma once

#include <memory>

#include "kw/audio_engine.h"
#include "kw/event_log.h"
#include "kw/services.h"

namespace kw::web {

// For a test watching the page: the real service does the work, and each call is also written
// to the event stream as the headless runtime's recorders write it.
std::unique_ptr<AudioEngine> observedAudio(std::unique_ptr<AudioEngine> real, std::shared_ptr<EventLog> events);
std::unique_ptr<Analytics> observedAnalytics(std::unique_ptr<Analytics> real, std::shared_ptr<EventLog> events);

}  // namespace kw::web
