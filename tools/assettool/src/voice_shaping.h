// Shaping a synthesised voice for the pack: cut to the speech with a breath of quiet either side,
// and brought to a set integrated loudness with its peaks held under full scale.
#pragma once

#include <string>
#include <vector>

namespace at {

// Quiet kept before the first and after the last sound of the voice (seconds).
constexpr double kKeptLead = 0.01;
constexpr double kKeptTail = 0.05;
// Highest sample value after shaping; MP3 encoding adds a little on top.
constexpr double kPeakCeiling = 0.84;  // about -1.5 dBFS

// Mono samples of a 16-bit PCM WAV file; throws on any other format.
std::vector<double> readWav(const std::string& bytes);

// The stretch from the first to the last sound above the quiet level, with kKeptLead and
// kKeptTail around it and short fades at both ends.
std::vector<double> trimToSpeech(const std::vector<double>& samples, int rate);

// Scales to `lufs` integrated loudness; peaks above kPeakCeiling are held down by a look-ahead
// limiter, and the gain is measured again so that the loudness still lands on `lufs`.
void normaliseLoudness(std::vector<double>& samples, int rate, double lufs);

}  // namespace at
