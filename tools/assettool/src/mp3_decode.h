// Decodes an MP3 file to mono samples the way the game's mixer does (libmpg123, gapless: the
// encoder's delay and padding are left out).
#pragma once

#include <vector>

#include "util.h"

namespace at {

struct DecodedSound {
  std::vector<double> samples;  // mono, -1 to 1; channels are averaged
  int rate = 0;
};

// Throws std::runtime_error when the file does not decode.
DecodedSound decodeMp3(const fs::path& file);

}  // namespace at
