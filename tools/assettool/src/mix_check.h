// The mix of the pack as the game plays it: even speech, quiet edges, effects and music under
// the voices, tunes that loop without a gap. Judged on figures measured from the decoded files.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "loudness.h"

namespace at {

// Loudness every voice file is made at, and how far a file may stray from it.
constexpr double kVoiceLoudness = -18.0;  // LUFS
constexpr double kVoiceTolerance = 1.0;   // LU
// "Try again" is made this much under the praise, so that it is never the louder of the two.
constexpr double kTryAgainBelowPraise = 0.5;
constexpr double kMaxLeadingQuiet = 0.05;   // s
constexpr double kMaxTrailingQuiet = 0.10;  // s
// The loudest moment of an effect stays this far under the quietest praise.
constexpr double kEffectsUnderPraise = 10.0;
// Music as the game plays it (file loudness plus its playing volume) stays this far under speech.
constexpr double kMusicUnderSpeech = 12.0;
constexpr double kMaxLoopGap = 0.01;  // s of quiet where a tune runs into its start
// The colour question's object name is played this long after the question starts; the two
// should sound like one sentence.
constexpr double kColourNameDelay = 2.0;
constexpr double kMaxColourJoinGap = 0.15;

enum class SoundRole { Voice, Praise, TryAgain, Effect, Music };

// What a file of the pack is, from its path; false for files that are not sounds.
bool soundRole(const std::string& rel, SoundRole* role);

// Volume the game plays a tune at (the music calls' volume).
double musicPlayingVolume(const std::string& rel);

struct MixSummary {
  double voiceMin = 0, voiceMax = 0;  // LUFS over every voice file
  double maxLeading = 0, maxTrailing = 0;
  double praiseMin = 0, tryAgainMax = 0;
  double effectsMargin = 0;  // quietest praise minus the loudest effect moment
  std::string loudestEffect;
  double musicMargin = 0;  // speech loudness minus the loudest tune as played
  double maxLoopGap = 0;
  double colourJoinGap = 0;  // the longest pause between a colour question and its name
};

// Figures of every sound by its path below the asset folder. Returns the problems found and fills
// `summary` with the figures the checks judge.
std::vector<std::string> checkMix(const std::map<std::string, LoudnessFigures>& sounds, MixSummary* summary);

std::string describe(const MixSummary& s);

}  // namespace at
