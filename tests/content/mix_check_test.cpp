/*
 * Tests the loudness meter, the trimming and levelling of voice clips, and the rules a sound pack
 * is checked against. The meter, trimming and levelling tests build sine tones and silence, join
 * them, and judge the result with measureLoudness. The pack tests use no audio: a fixture holds
 * made-up LoudnessFigures for a pack that passes, and each fault swaps the figures of one file
 * before checkMix runs again. The last test checks how a path is turned into the role those rules
 * depend on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "loudness.h"
#include "mix_check.h"
#include "voice_shaping.h"

namespace {

using at::LoudnessFigures;

std::vector<double> tone(double seconds, int rate, double amplitude, double hz = 1000.0) {
  std::vector<double> s(static_cast<std::size_t>(seconds * rate));
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = amplitude * std::sin(2 * M_PI * hz * static_cast<double>(i) / rate);
  return s;
}

// Joins two sounds end to end; it does not mix them sample by sample. The left side is taken by
// value, so a chain of + keeps extending one temporary.
std::vector<double> operator+(std::vector<double> a, const std::vector<double>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<double> quiet(double seconds, int rate) {
  return std::vector<double>(static_cast<std::size_t>(seconds * rate), 0.0);
}

// A 1 kHz sine in one channel reads 3.01 LU under its peak level in dBFS (the meter's own
// calibration point), whatever the sample rate.
TEST(Loudness, SineReadsItsCalibratedLevelAtEveryRate) {
  for (int rate : {32000, 44100, 48000}) {
    // Amplitude 0.1 is a peak of -20 dBFS, so the reading is -20 - 3.01 = -23.01; full scale gives
    // -3.01.
    EXPECT_NEAR(at::measureLoudness(tone(3.0, rate, 0.1), rate).integrated, -23.01, 0.05) << rate;
    EXPECT_NEAR(at::measureLoudness(tone(3.0, rate, 1.0), rate).integrated, -3.01, 0.05) << rate;
  }
}

TEST(Loudness, GatesLeaveOutSilenceAndPassagesFarUnderTheRest) {
  const int rate = 48000;
  // Silence between the tones does not lower the figure (absolute gate); only the few blocks
  // that straddle an edge count, by a few hundredths...
  auto gapped = tone(10.0, rate, 0.1) + quiet(10.0, rate) + tone(10.0, rate, 0.1);
  // Ungated, ten silent seconds in thirty would cost 10*log10(20/30), about 1.8 LU, far outside
  // the tolerance.
  EXPECT_NEAR(at::measureLoudness(gapped, rate).integrated, -23.0, 0.1);
  // ...nor does a long passage 30 dB down (relative gate), which a plain average would count
  // (it would read about -29).
  auto soft = tone(10.0, rate, 0.1) + tone(30.0, rate, 0.1 * std::pow(10.0, -30.0 / 20.0));
  // At 30 dB down the soft part adds almost no energy but three quarters of the time, which is
  // where the 6 dB drop of a plain average comes from.
  EXPECT_NEAR(at::measureLoudness(soft, rate).integrated, -23.0, 0.15);
  // The loudest moment follows the loud part only.
  auto burst = quiet(1.0, rate) + tone(0.5, rate, 1.0) + quiet(1.0, rate);
  // The momentary window of EBU meters is 0.4 s, so a 0.5 s tone can fill one completely and reach
  // the steady level of -3.01.
  EXPECT_NEAR(at::measureLoudness(burst, rate).momentaryMax, -3.0, 0.1);
}

TEST(Loudness, QuietAtTheEndsIsMeasuredToTheFirstAndLastSound) {
  const int rate = 44100;
  // The two ends differ in length, so a meter that swapped them would fail.
  auto s = quiet(0.3, rate) + tone(0.5, rate, 0.2) + quiet(0.45, rate);
  LoudnessFigures f = at::measureLoudness(s, rate);
  EXPECT_NEAR(f.leadingQuiet, 0.3, 0.006);
  EXPECT_NEAR(f.trailingQuiet, 0.45, 0.006);
}

TEST(VoiceShaping, TrimKeepsOnlyABreathOfQuietAroundTheSpeech) {
  const int rate = 44100;
  auto s = quiet(0.3, rate) + tone(0.6, rate, 0.3, 220) + quiet(0.5, rate);
  auto trimmed = at::trimToSpeech(s, rate);
  LoudnessFigures f = at::measureLoudness(trimmed, rate);
  EXPECT_LE(f.leadingQuiet, at::kKeptLead + 0.005);
  EXPECT_LE(f.trailingQuiet, at::kKeptTail + 0.005);
  // The limits above would also hold if speech were cut away; the total length rules that out,
  // since the 0.6 s tone must survive whole with both margins.
  EXPECT_NEAR(f.seconds, 0.6 + at::kKeptLead + at::kKeptTail, 0.01);
  // A clip with no sound at all has nothing to trim to and must throw rather than come back empty.
  EXPECT_THROW(at::trimToSpeech(quiet(0.5, rate), rate), std::runtime_error);
}

// Voices with very different peaks and levels all land on the loudness asked for, and a peaky
// one is limited rather than clipped.
TEST(VoiceShaping, NormalisingByLoudnessEvensQuietAndPeakyVoices) {
  const int rate = 44100;
  std::vector<std::vector<double>> voices{tone(1.0, rate, 0.01, 300), tone(1.0, rate, 0.9, 300)};
  auto peaky = tone(1.0, rate, 0.02, 300);
  // One click each tenth of a second, ten in all. They already sit at 1.0, so any gain above 1
  // would carry them past full scale.
  for (std::size_t i = 0; i < peaky.size(); i += rate / 10) peaky[i] = 1.0;  // clicks far over the level
  voices.push_back(peaky);
  for (auto& v : voices) {
    // Works in place, so the figures below are those of the changed samples. Loudness and peak are
    // checked together because limiting must not leave the voice short of its target.
    at::normaliseLoudness(v, rate, -18.0);
    LoudnessFigures f = at::measureLoudness(v, rate);
    EXPECT_NEAR(f.integrated, -18.0, 0.1);
    EXPECT_LE(f.peak, at::kPeakCeiling + 1e-9);
  }
}

// A pack that keeps every rule, and one fault at a time.
class MixCheck : public ::testing::Test {
 protected:
  // Fills in the figures directly, with the loudest moment 2 LU over the integrated level. The
  // defaults describe a clip the pack rules accept.
  static LoudnessFigures voice(double lufs = -18.0, double lead = 0.01, double tail = 0.05, double seconds = 1.0) {
    LoudnessFigures f;
    f.integrated = lufs;
    f.momentaryMax = lufs + 2;
    f.leadingQuiet = lead;
    f.trailingQuiet = tail;
    f.seconds = seconds;
    return f;
  }
  // Takes the loudest moment rather than the integrated level: effect(-30) has momentaryMax -30
  // and integrated -32.
  static LoudnessFigures effect(double loudest) {
    LoudnessFigures f = voice(loudest - 2);
    f.momentaryMax = loudest;
    return f;
  }
  // The gap goes in as leading quiet, with none at the end, so a tune with gap 0 loops without a
  // pause.
  static LoudnessFigures tune(double lufs, double gap = 0) {
    LoudnessFigures f = voice(lufs, gap, 0, 30);
    return f;
  }

  // The spoken clips run from -18.5 to -17.6. A change to any figure here shifts the sums expected
  // in the passing test and the starting point of each fault.
  std::map<std::string, LoudnessFigures> sounds{
      {"audio/right/right_1.mp3", voice(-18.0)},
      {"audio/wrong/wrong_1.mp3", voice(-18.5)},
      {"audio/categories/category_2/category_2_1.mp3", voice(-18.3)},
      {"audio/miniGames/FIND  THE  MATCHING  PAIRS.mp3", voice(-17.6)},
      {"audio/categories/category_16/category_16_0.mp3", voice(-18, 0.01, 0.05, 1.96)},
      {"audio/categories/category_16/object_16_1.mp3", voice(-18, 0.01)},
      {"audio/others/sfx_win.mp3", effect(-30)},
      {"audio/bg/bg_mainMenu.mp3", tune(-31)},
      {"audio/bg/bg_gameplay.mp3", tune(-25)},  // played at half volume: -31 as heard
  };

  std::vector<std::string> problems() {
    at::MixSummary summary;
    return at::checkMix(sounds, &summary);
  }
};

TEST_F(MixCheck, AWellMixedPackPassesWithItsFigures) {
  at::MixSummary s;
  EXPECT_TRUE(at::checkMix(sounds, &s).empty());
  EXPECT_NEAR(s.voiceMax - s.voiceMin, 0.9, 1e-9);
  EXPECT_NEAR(s.effectsMargin, 12.0, 1e-9);
  // The menu tune gives -18 - (-31) = 13.00. The gameplay tune at half volume loses 6.02 dB and
  // gives 13.02, so the tolerance tells which one set the margin.
  EXPECT_NEAR(s.musicMargin, 13.0, 0.01);
  // The question lasts 1.96 s with 0.05 s of quiet at its end, so it sounds until 1.91. The
  // object's clip counts from 2.0 and has 0.01 s of quiet first, which leaves a gap of 0.10 s.
  EXPECT_NEAR(s.colourJoinGap, 2.0 - 1.91 + 0.01, 1e-9);
}

TEST_F(MixCheck, EachFaultFailsWithTheFileNamed) {
  struct Fault {
    const char* what;
    std::string file;
    LoudnessFigures figures;
  };
  // For the last two rows, 2.1 s less the 0.05 s tail sounds until 2.05, past the 2.0 mark, while
  // 1.6 s sounds until 1.55 and leaves 0.46 s of silence.
  const std::vector<Fault> faults{
      {"a name 1.5 LU too quiet", "audio/categories/category_2/category_2_1.mp3", voice(-19.5)},
      {"an instruction 1.2 LU too loud", "audio/miniGames/FIND  THE  MATCHING  PAIRS.mp3", voice(-16.8)},
      {"try again louder than the praise", "audio/wrong/wrong_1.mp3", voice(-17.6)},
      {"60 ms before a voice", "audio/right/right_1.mp3", voice(-18, 0.06)},
      {"150 ms after a voice", "audio/right/right_1.mp3", voice(-18, 0.01, 0.15)},
      {"the jingle only 8 dB under the praise", "audio/others/sfx_win.mp3", effect(-26)},
      {"a gap where the menu tune loops", "audio/bg/bg_mainMenu.mp3", tune(-31, 0.02)},
      {"the gameplay tune as loud as speech when played", "audio/bg/bg_gameplay.mp3", tune(-12)},
      {"the colour question still playing when the name starts", "audio/categories/category_16/category_16_0.mp3",
       voice(-18, 0.01, 0.05, 2.1)},
      {"a pause before the colour's object", "audio/categories/category_16/category_16_0.mp3",
       voice(-18, 0.01, 0.05, 1.6)},
  };
  const auto good = sounds;
  for (const Fault& f : faults) {
    // Starts again from the good pack so that faults do not pile up from row to row.
    sounds = good;
    sounds[f.file] = f.figures;
    const auto found = problems();
    // Must stop the test here, because the message below reads found.front().
    ASSERT_FALSE(found.empty()) << f.what;
    // One matching message is enough, whatever others stand beside it; it matches by the file's
    // path or by the words "try again".
    bool named = false;
    for (const auto& p : found)
      named = named || p.find(f.file) != std::string::npos || p.find("try again") != std::string::npos;
    EXPECT_TRUE(named) << f.what << ": " << found.front();
  }
}

TEST(MixRoles, PathsTellVoicesPraiseEffectsAndMusicApart) {
  struct Row {
    const char* path;
    at::SoundRole role;
  };
  const std::vector<Row> rows{{"audio/right/right_2.mp3", at::SoundRole::Praise},
                              {"audio/wrong/wrong_3.mp3", at::SoundRole::TryAgain},
                              {"audio/bg/bg_gameplay.mp3", at::SoundRole::Music},
                              {"audio/categories/category_16/object_16_4.mp3", at::SoundRole::Voice},
                              {"audio/miniGames/PUT  THE  PIECES  TOGETHER.mp3", at::SoundRole::Voice},
                              {"audio/jigsaw/sound_fit.mp3", at::SoundRole::Effect},
                              {"audio/button.mp3", at::SoundRole::Effect}};
  for (const Row& r : rows) {
    // Given a value first so that a failed lookup never leaves an unset role to compare.
    at::SoundRole role = at::SoundRole::Voice;
    ASSERT_TRUE(at::soundRole(r.path, &role)) << r.path;
    EXPECT_EQ(role, r.role) << r.path;
  }
  at::SoundRole role;
  // A picture's path has no role, and the false result is the signal; role is not read afterwards.
  EXPECT_FALSE(at::soundRole("categories/category_1/category_1_1.png", &role));
}

}  // namespace
