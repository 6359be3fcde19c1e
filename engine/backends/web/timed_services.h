#pragma once

#include <memory>

#include "kw/audio_engine.h"
#include "kw/font_service.h"

namespace kw::web {

// Sounds and text that keep count of the time spent in the real service, so that a page's
// frame times can say how much of a long frame went on decoding sounds (the mixer decodes a
// whole effect on its first play) or on laying out and drawing labels.
struct ServiceTimes {
  double soundMs = 0;
  double textMs = 0;
};

std::unique_ptr<AudioEngine> timedAudio(std::unique_ptr<AudioEngine> real, ServiceTimes& times);
std::unique_ptr<FontService> timedFonts(std::unique_ptr<FontService> real, ServiceTimes& times);

}  // namespace kw::web
