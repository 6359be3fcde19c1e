// Loudness and silence of a mono signal: integrated loudness after EBU R128 (ITU-R BS.1770
// K-weighting, 400 ms blocks, absolute and relative gates), the loudest momentary block, and the
// quiet at either end.
#pragma once

#include <vector>

namespace at {

struct LoudnessFigures {
  double integrated = -200;    // LUFS; -200 when nothing passes the gates
  double momentaryMax = -200;  // LUFS of the loudest 400 ms block
  double peak = 0;             // largest absolute sample value
  double leadingQuiet = 0;     // seconds before the sound starts
  double trailingQuiet = 0;    // seconds after it ends
  double seconds = 0;
};

// Level (dBFS, RMS over 5 ms windows) under which a stretch of the signal counts as quiet.
constexpr double kQuietLevelDb = -50.0;

LoudnessFigures measureLoudness(const std::vector<double>& samples, int rate);

// Seconds of quiet at the start and at the end (RMS over 5 ms windows under kQuietLevelDb).
double leadingQuietSeconds(const std::vector<double>& samples, int rate);
double trailingQuietSeconds(const std::vector<double>& samples, int rate);

}  // namespace at
