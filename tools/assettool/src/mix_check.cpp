/*
 * Judges measured loudness figures against the limits of the mix and reports each breach as a line
 * of text. soundRole sorts a path into a role by its folder, and the role decides which limits
 * checkMix applies. The first pass checks single files while it gathers the extremes; the
 * comparisons between groups need those extremes complete, so they come after it. A last pass
 * pairs colour questions with names, and describe puts the summary into words.
 */
#include "mix_check.h"

#include <algorithm>
#include <cmath>

#include "util.h"

namespace at {

namespace {

// rfind with position 0 tests the start alone and does not search the rest of the string.
bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Turns a linear volume into decibels: 1.0 gives 0 dB and 0.5 about -6 dB. The floor of 1e-6 makes
// silence -120 dB instead of minus infinity.
double volumeDb(double volume) { return 20.0 * std::log10(std::max(volume, 1e-6)); }

// The colour questions of the last category and the names spoken after them.
bool isColourQuestion(const std::string& rel) {
  return rel == "audio/categories/category_16/category_16_0.mp3" ||
         rel == "audio/categories/category_16/category_16_00.mp3";
}
bool isColourName(const std::string& rel) { return startsWith(rel, "audio/categories/category_16/object_16_"); }

}  // namespace

// Returns false without touching *role, so a caller must not read the role then. An .mp3 outside
// the folders named here counts as an effect, a new folder included.
bool soundRole(const std::string& rel, SoundRole* role) {
  if (rel.size() < 4 || rel.compare(rel.size() - 4, 4, ".mp3") != 0) return false;
  if (startsWith(rel, "audio/right/"))
    *role = SoundRole::Praise;
  else if (startsWith(rel, "audio/wrong/"))
    *role = SoundRole::TryAgain;
  else if (startsWith(rel, "audio/bg/"))
    *role = SoundRole::Music;
  else if (startsWith(rel, "audio/categories/") || startsWith(rel, "audio/miniGames/"))
    *role = SoundRole::Voice;
  else
    *role = SoundRole::Effect;
  return true;
}

double musicPlayingVolume(const std::string& rel) { return rel == "audio/bg/bg_gameplay.mp3" ? 0.5 : 1.0; }

std::vector<std::string> checkMix(const std::map<std::string, LoudnessFigures>& sounds, MixSummary* summary) {
  std::vector<std::string> problems;
  MixSummary s;
  // Start values beyond any real loudness, so the first file replaces them. If a kind of sound is
  // absent they stay, and the comparisons after the loop then find no problem.
  s.voiceMin = 1e9;
  s.voiceMax = -1e9;
  s.praiseMin = 1e9;
  s.tryAgainMax = -1e9;
  double loudestEffect = -1e9, loudestMusic = -1e9;
  for (const auto& [rel, f] : sounds) {
    SoundRole role;
    if (!soundRole(rel, &role)) continue;
    // Praise and "try again" are speech too: they meet the same loudness and quiet limits as other
    // voices, besides the comparison between them.
    bool voice = role == SoundRole::Voice || role == SoundRole::Praise || role == SoundRole::TryAgain;
    if (voice) {
      s.voiceMin = std::min(s.voiceMin, f.integrated);
      s.voiceMax = std::max(s.voiceMax, f.integrated);
      s.maxLeading = std::max(s.maxLeading, f.leadingQuiet);
      s.maxTrailing = std::max(s.maxTrailing, f.trailingQuiet);
      // The limits are included: -19.0 and -17.0 LUFS pass, -16.9 does not.
      if (std::fabs(f.integrated - kVoiceLoudness) > kVoiceTolerance)
        problems.push_back(format("\"%s\": loudness %.1f LUFS, not within %.0f LU of %.0f LUFS", rel.c_str(),
                                  f.integrated, kVoiceTolerance, kVoiceLoudness));
      if (f.leadingQuiet > kMaxLeadingQuiet)
        problems.push_back(format("\"%s\": %.0f ms of quiet before the voice (at most %.0f)", rel.c_str(),
                                  f.leadingQuiet * 1000, kMaxLeadingQuiet * 1000));
      if (f.trailingQuiet > kMaxTrailingQuiet)
        problems.push_back(format("\"%s\": %.0f ms of quiet after the voice (at most %.0f)", rel.c_str(),
                                  f.trailingQuiet * 1000, kMaxTrailingQuiet * 1000));
    }
    if (role == SoundRole::Praise) s.praiseMin = std::min(s.praiseMin, f.integrated);
    if (role == SoundRole::TryAgain) s.tryAgainMax = std::max(s.tryAgainMax, f.integrated);
    // Effects are compared by their loudest moment, not by their average, so a short bang in a
    // quiet file still counts.
    if (role == SoundRole::Effect && f.momentaryMax > loudestEffect) {
      loudestEffect = f.momentaryMax;
      s.loudestEffect = rel;
    }
    if (role == SoundRole::Music) {
      // When a tune loops, the quiet at its end is followed by the quiet at its start, so the two
      // add up: 6 ms and 5 ms make 11 ms, over the limit of 10.
      double gap = f.leadingQuiet + f.trailingQuiet;
      s.maxLoopGap = std::max(s.maxLoopGap, gap);
      if (gap > kMaxLoopGap)
        problems.push_back(format("\"%s\": %.0f ms of quiet where the loop runs into its start (at most %.0f)",
                                  rel.c_str(), gap * 1000, kMaxLoopGap * 1000));
      // The limit applies to the tune as played, -30 LUFS or less. The gameplay tune at volume 0.5
      // may be about -24 LUFS in its file, as it loses 6 dB; any other tune must be at -30
      // already.
      double played = f.integrated + volumeDb(musicPlayingVolume(rel));
      loudestMusic = std::max(loudestMusic, played);
      if (played > kVoiceLoudness - kMusicUnderSpeech)
        problems.push_back(format("\"%s\": plays at %.1f LUFS, less than %.0f LU under the voices", rel.c_str(), played,
                                  kMusicUnderSpeech));
    }
  }
  // Compares the loudest "try again" with the quietest praise, so it holds for every pair of them.
  // Equal loudness passes.
  if (s.tryAgainMax > s.praiseMin)
    problems.push_back(
        format("\"try again\" (%.1f LUFS) is louder than the praise (%.1f LUFS)", s.tryAgainMax, s.praiseMin));
  s.effectsMargin = s.praiseMin - loudestEffect;
  // Without any effect the name is empty and the margin means nothing, so the check is skipped.
  if (!s.loudestEffect.empty() && s.effectsMargin < kEffectsUnderPraise)
    problems.push_back(format("\"%s\": its loudest moment is only %.1f dB under the praise (at least %.0f)",
                              s.loudestEffect.c_str(), s.effectsMargin, kEffectsUnderPraise));
  s.musicMargin = kVoiceLoudness - loudestMusic;

  // Each colour question with each name after it.
  for (const auto& [q, question] : sounds) {
    if (!isColourQuestion(q)) continue;
    // The moment the voice stops, as opposed to the end of the file. A question of 1.95 s with
    // 0.08 s of trailing quiet ends at 1.87 s; a name with 0.04 s of leading quiet then leaves a
    // gap of 0.13 + 0.04 = 0.17 s, over the limit of 0.15.
    double questionEnd = question.seconds - question.trailingQuiet;
    if (question.seconds > kColourNameDelay)
      problems.push_back(format("\"%s\": %.2f s long, still playing when the name follows at %.1f s", q.c_str(),
                                question.seconds, kColourNameDelay));
    for (const auto& [n, name] : sounds) {
      if (!isColourName(n)) continue;
      double gap = kColourNameDelay - questionEnd + name.leadingQuiet;
      // Starts from 0, so a name that begins before the question's voice has ended leaves the
      // summary at 0 and not below.
      s.colourJoinGap = std::max(s.colourJoinGap, gap);
      if (gap > kMaxColourJoinGap)
        problems.push_back(format("\"%s\" then \"%s\": %.0f ms of quiet between them (at most %.0f)", q.c_str(),
                                  n.c_str(), gap * 1000, kMaxColourJoinGap * 1000));
    }
  }
  if (summary != nullptr) *summary = s;
  return problems;
}

std::string describe(const MixSummary& s) {
  return format(
      "voices %.1f to %.1f LUFS (spread %.1f LU); quiet before a voice at most %.0f ms, after at most %.0f ms; "
      "try again %.1f, praise from %.1f LUFS; effects %.1f dB under the praise (loudest %s); music %.1f LU under "
      "speech as played; loop gap at most %.0f ms; colour question to name at most %.0f ms",
      s.voiceMin, s.voiceMax, s.voiceMax - s.voiceMin, s.maxLeading * 1000, s.maxTrailing * 1000, s.tryAgainMax,
      s.praiseMin, s.effectsMargin, s.loudestEffect.c_str(), s.musicMargin, s.maxLoopGap * 1000,
      s.colourJoinGap * 1000);
}

}  // namespace at
