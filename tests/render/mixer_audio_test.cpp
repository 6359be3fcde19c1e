// The SDL_mixer audio engine on SDL's dummy sound driver (set by ctest): what plays, what is
// cached (effects decoded ahead among them), and silence when a file, the device or the mixer's
// library is missing; the same whether the device is opened by the constructor, on a thread of
// its own from the start, or only when asked to (the first call then waits for it, or opens it).
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "kw/log.h"
#include "kw/sdl/mixer_audio.h"
#include "kw/sdl/mixer_library.h"

namespace {

// Plays short generated tones through a real MixerAudio and reads the outcome back from
// SDL_mixer's own global state, such as Mix_Playing and Mix_Volume. The fixture makes a temporary
// folder with one tone and hands the engine a resolver into it, while the log keeps its lines for
// counting. Each fixture test runs once for every way of opening the device. SDL's audio is shared
// by the whole process, so the engines live one at a time, and those whose shutdown matters sit in
// a block that ends before the checks that follow.
class CountingLog final : public kw::Log {
 public:
  void write(const std::string& line) override { lines.push_back(line); }
  // Counts matching lines, not matches: a line holding the text twice adds one.
  std::size_t count(const std::string& part) const {
    std::size_t n = 0;
    for (const auto& l : lines)
      if (l.find(part) != std::string::npos) ++n;
    return n;
  }
  std::vector<std::string> lines;
};

// A second of a 440 Hz tone, 16-bit mono, as a WAV file.
void writeTone(const std::filesystem::path& path, double seconds = 1.0) {
  const int rate = 22050;
  // One second gives 22050 samples and 44100 bytes of data; 0.2 seconds gives 4410 samples and
  // 8820 bytes.
  const auto samples = static_cast<std::uint32_t>(rate * seconds);
  std::ofstream out(path, std::ios::binary);
  // Both helpers write the number as it lies in memory, which fits WAV's low-byte-first order on a
  // little-endian machine.
  auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  // RIFF's size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for
  // the data header make 36, so one second gives 44136.
  u32(36 + samples * 2);
  out.write("WAVEfmt ", 8);
  // The format chunk in order: its length, PCM, one channel, samples a second, bytes a second,
  // bytes a sample and bits a sample.
  u32(16), u16(1), u16(1), u32(rate), u32(rate * 2), u16(2), u16(16);
  out.write("data", 4);
  u32(samples * 2);
  // Samples pass through a signed type first, because converting a negative double straight to an
  // unsigned one is undefined. The peak of 8000 fits 16 bits easily.
  for (std::uint32_t i = 0; i < samples; ++i)
    u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(8000 * std::sin(i * 2 * 3.14159265 * 440 / rate))));
}

class MixerAudioTest : public ::testing::TestWithParam<kw::sdl::MixerAudio::Opening> {
 protected:
  MixerAudioTest() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kw-audio-XXXXXX").string();
    // mkdtemp writes the unique name over the X's in place, so it needs the string's own writable
    // buffer.
    dir_ = mkdtemp(pattern.data());
    writeTone(dir_ / "tone.wav");
  }
  ~MixerAudioTest() override {
    // The error_code form reports a failed removal without throwing, which a destructor must not
    // do.
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  // An empty path tells the engine the file is missing. The lambda holds this fixture, so the
  // engine must go first, as a local of the test body does.
  kw::sdl::MixerAudio::Resolver resolver() {
    return [this](const std::string& name) {
      const auto p = dir_ / name;
      return std::filesystem::exists(p) ? p.string() : std::string();
    };
  }
  std::filesystem::path dir_;
  CountingLog log_;
};

TEST_P(MixerAudioTest, EffectsOverlapAndStopTogether) {
  kw::sdl::MixerAudio audio(log_, resolver(), GetParam());
  ASSERT_TRUE(audio.hasDevice()) << "the dummy sound driver should open";
  const unsigned a = audio.playEffect("tone.wav", false, 1.0f, -1.0f, 1.0f);
  const unsigned b = audio.playEffect("tone.wav", true, 1.0f, 0.5f, 0.5f);
  EXPECT_NE(a, 0u);
  EXPECT_NE(b, 0u);
  EXPECT_NE(a, b);
  // Asked about channel -1, Mix_Playing counts all the channels that are playing.
  EXPECT_EQ(Mix_Playing(-1), 2);
  EXPECT_EQ(audio.cachedEffects(), 1u);  // decoded once
  audio.stopAllEffects();
  EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_P(MixerAudioTest, GainSetsTheChannelVolume) {
  kw::sdl::MixerAudio audio(log_, resolver(), GetParam());
  ASSERT_TRUE(audio.hasDevice());
  audio.playEffect("tone.wav", false, 1.0f, 0.0f, 0.5f);
  int quiet = -1;
  // Passing -1 only queries: the first call returns the number of channels, and Mix_Volume returns
  // the volume without setting it. If nothing plays, quiet stays -1 and the check fails.
  for (int ch = 0; ch < Mix_AllocateChannels(-1); ++ch)
    if (Mix_Playing(ch)) quiet = Mix_Volume(ch, -1);
  EXPECT_EQ(quiet, MIX_MAX_VOLUME / 2);
}

TEST_P(MixerAudioTest, ManyEffectsAtOnceGetMoreChannels) {
  kw::sdl::MixerAudio audio(log_, resolver(), GetParam());
  ASSERT_TRUE(audio.hasDevice());
  // SDL_mixer starts with 8 channels, so twenty effects at once need the engine to allocate more.
  for (int i = 0; i < 20; ++i) EXPECT_NE(audio.playEffect("tone.wav", true, 1.0f, 0.0f, 1.0f), 0u);
  EXPECT_EQ(Mix_Playing(-1), 20);
}

TEST_P(MixerAudioTest, MusicLoopsStopsAndTakesItsVolume) {
  kw::sdl::MixerAudio audio(log_, resolver(), GetParam());
  ASSERT_TRUE(audio.hasDevice());
  audio.preloadBackgroundMusic("tone.wav");
  // The volume is set before the music starts and must still hold once it plays: half of 128 is
  // 64.
  audio.setBackgroundMusicVolume(0.5f);
  audio.playBackgroundMusic("tone.wav", true);
  EXPECT_EQ(Mix_PlayingMusic(), 1);
  EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME / 2);
  audio.stopBackgroundMusic(false);
  EXPECT_EQ(Mix_PlayingMusic(), 0);
  audio.playBackgroundMusic("tone.wav", false);
  EXPECT_EQ(Mix_PlayingMusic(), 1);
  // Both values of the flag must leave no music playing by the time the call returns.
  audio.stopBackgroundMusic(true);
  EXPECT_EQ(Mix_PlayingMusic(), 0);
  EXPECT_EQ(log_.lines.size(), 0u);
}

TEST_P(MixerAudioTest, AMissingFileIsLoggedOnceAndSilent) {
  kw::sdl::MixerAudio audio(log_, resolver(), GetParam());
  EXPECT_EQ(audio.playEffect("audio/none.mp3", false, 1.0f, 0.0f, 1.0f), 0u);
  EXPECT_EQ(audio.playEffect("audio/none.mp3", false, 1.0f, 0.0f, 1.0f), 0u);
  // Music shares the once-only rule with effects: three requests for the same name, two as effects
  // and one as music, leave one line.
  audio.playBackgroundMusic("audio/none.mp3", true);
  EXPECT_EQ(log_.count("Missing sound: audio/none.mp3"), 1u);
  EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_P(MixerAudioTest, MP3EffectsAndMusicPlay) {
  if (std::system("command -v lame >/dev/null 2>&1") != 0) GTEST_SKIP() << "lame is not installed";
  writeTone(dir_ / "long.wav", 0.5);
  const std::string cmd = "lame --quiet '" + (dir_ / "long.wav").string() + "' '" + (dir_ / "tone.mp3").string() + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  kw::sdl::MixerAudio audio(log_, resolver(), GetParam());
  ASSERT_TRUE(audio.hasDevice());
  EXPECT_NE(audio.playEffect("tone.mp3", false, 1.0f, 0.0f, 1.0f), 0u);
  audio.playBackgroundMusic("tone.mp3", true);
  EXPECT_EQ(Mix_PlayingMusic(), 1);
  // The text after << is evaluated only when the check fails, so front() is never called on an
  // empty list.
  EXPECT_EQ(log_.lines.size(), 0u) << log_.lines.front();
}

// Naming effects decodes nothing; each load decodes the next one not decoded yet, passing over
// quietly what is decoded already or missing (a missing one is logged when it is played).
TEST_P(MixerAudioTest, ExpectedEffectsAreDecodedOneALoadAndPlayedFromThere) {
  writeTone(dir_ / "other.wav", 0.2);
  kw::sdl::MixerAudio audio(log_, resolver(), GetParam());
  ASSERT_TRUE(audio.hasDevice());
  audio.playEffect("tone.wav", false, 1.0f, 0.0f, 1.0f);
  audio.expectEffects({"tone.wav", "audio/none.mp3", "other.wav"});
  EXPECT_EQ(audio.cachedEffects(), 1u);
  // The first load passes over the tone, already cached by playing it, and the missing file, then
  // decodes the other one: the cache goes from 1 to 2. Nothing is left for the second load, which
  // returns false.
  EXPECT_TRUE(audio.loadExpectedEffect());
  EXPECT_EQ(audio.cachedEffects(), 2u);
  EXPECT_FALSE(audio.loadExpectedEffect());
  EXPECT_EQ(log_.lines.size(), 0u) << log_.lines.front();
  EXPECT_NE(audio.playEffect("other.wav", false, 1.0f, 0.0f, 1.0f), 0u);
  EXPECT_EQ(audio.cachedEffects(), 2u);
  EXPECT_EQ(audio.playEffect("audio/none.mp3", false, 1.0f, 0.0f, 1.0f), 0u);
  EXPECT_EQ(log_.count("Missing sound: audio/none.mp3"), 1u);
}

TEST_P(MixerAudioTest, ALaterListOfExpectedEffectsTakesThePlaceOfTheFirst) {
  writeTone(dir_ / "other.wav", 0.2);
  kw::sdl::MixerAudio audio(log_, resolver(), GetParam());
  audio.expectEffects({"tone.wav"});
  audio.expectEffects({"other.wav"});
  EXPECT_TRUE(audio.loadExpectedEffect());
  EXPECT_FALSE(audio.loadExpectedEffect());
  EXPECT_EQ(audio.cachedEffects(), 1u);
  // Had the load decoded the first list's tone instead, playing this one would raise the cache to
  // 2.
  audio.playEffect("other.wav", false, 1.0f, 0.0f, 1.0f);
  EXPECT_EQ(audio.cachedEffects(), 1u) << "the effect loaded was the later list's";
}

TEST_P(MixerAudioTest, WithoutASoundDeviceEverythingIsSilentAndLoggedOnce) {
  // Set before the engine exists, since one of the openings reaches for the device in the
  // constructor.
  SDL_setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  {
    kw::sdl::MixerAudio audio(log_, resolver(), GetParam());
    EXPECT_FALSE(audio.hasDevice());
    EXPECT_EQ(audio.playEffect("tone.wav", false, 1.0f, 0.0f, 1.0f), 0u);
    audio.playBackgroundMusic("tone.wav", true);
    audio.setBackgroundMusicVolume(0.3f);
    audio.stopBackgroundMusic(true);
    audio.stopAllEffects();
    audio.expectEffects({"tone.wav"});
    EXPECT_FALSE(audio.loadExpectedEffect());
  }
  // The variable belongs to the whole process, so the dummy driver is put back for the tests that
  // follow, after the engine is gone.
  SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
  EXPECT_EQ(log_.count("No sound device"), 1u);
}

// Without the mixer's library the engine is as silent as without a device, says so once, and
// never brings SDL's audio up.
TEST_P(MixerAudioTest, WithoutTheMixersLibraryEverythingIsSilentAndLoggedOnce) {
  // Stands in for the engine's usual way of reaching the library and fails with the loader's own
  // error text, which must turn up in the log line below.
  const auto missing = [](kw::sdl::MixerLibrary& library, std::string& error) {
    return kw::sdl::loadMixer("libkw-no-such-mixer.so.0", library, error);
  };
  {
    kw::sdl::MixerAudio audio(log_, resolver(), GetParam(), missing);
    // Asked for under all three openings, also where opening has already begun; the single log
    // line expected below covers this call too.
    audio.startOpening();
    EXPECT_FALSE(audio.hasDevice());
    EXPECT_EQ(audio.playEffect("tone.wav", false, 1.0f, 0.0f, 1.0f), 0u);
    audio.preloadBackgroundMusic("tone.wav");
    audio.playBackgroundMusic("tone.wav", true);
    audio.setBackgroundMusicVolume(0.3f);
    audio.stopBackgroundMusic(true);
    audio.stopAllEffects();
    audio.expectEffects({"tone.wav"});
    EXPECT_FALSE(audio.loadExpectedEffect());
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  }
  // The whole log is one line, so none of the silent calls above added a complaint of its own.
  ASSERT_EQ(log_.lines.size(), 1u);
  EXPECT_NE(log_.lines.front().find("libkw-no-such-mixer.so.0"), std::string::npos) << log_.lines.front();
  EXPECT_NE(log_.lines.front().find("running silent"), std::string::npos) << log_.lines.front();
}

// GoogleTest puts this name after the test's, so it must be unique and made of letters, digits or
// underscores. A new opening needs its own case here and its own value in the list below.
std::string openingName(const ::testing::TestParamInfo<kw::sdl::MixerAudio::Opening>& opening) {
  switch (opening.param) {
    case kw::sdl::MixerAudio::Opening::atOnce: return "AtOnce";
    case kw::sdl::MixerAudio::Opening::inBackground: return "InBackground";
    case kw::sdl::MixerAudio::Opening::whenStarted: return "WhenStarted";
  }
  return "";
}

INSTANTIATE_TEST_SUITE_P(Openings, MixerAudioTest,
                         ::testing::Values(kw::sdl::MixerAudio::Opening::atOnce,
                                           kw::sdl::MixerAudio::Opening::inBackground,
                                           kw::sdl::MixerAudio::Opening::whenStarted),
                         openingName);

// Opened only when asked to: nothing of SDL's audio is up before (the window's first frame does
// not share the processors with it), and an engine never asked does not open it on its way out.
TEST(MixerAudioOpeningTest, ADeviceOpenedWhenStartedIsUpOnlyOnceStartedAndPlaysThen) {
  CountingLog log;
  // Finds no file at all; opening the device needs none.
  const auto nothing = [](const std::string&) { return std::string(); };
  {
    kw::sdl::MixerAudio audio(log, nothing, kw::sdl::MixerAudio::Opening::whenStarted);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  }
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "the engine went without opening anything";
  {
    kw::sdl::MixerAudio audio(log, nothing, kw::sdl::MixerAudio::Opening::whenStarted);
    audio.startOpening();
    audio.startOpening();  // once begun, asking again changes nothing
    EXPECT_TRUE(audio.hasDevice());
    EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  }
  // The engine takes down the audio it brought up, so the subsystem is off again once it is
  // destroyed.
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}

// The library as the desktop loads it: what is wrong is named, the file or the function.
TEST(MixerLibraryTest, LoadingNamesWhatIsMissing) {
  struct Case {
    const char* file;
    bool loads;
    const char* said;
  };
  // The last row names a library that exists but lacks the mixer's functions, so loading gets past
  // the file and fails at the first function looked up.
  const Case cases[] = {
      {"libSDL2_mixer-2.0.so.0", true, ""},
      {"libkw-no-such-mixer.so.0", false, "cannot load libkw-no-such-mixer.so.0"},
      {"libSDL2-2.0.so.0", false, "libSDL2-2.0.so.0 has no Mix_Init"},
  };
  for (const Case& c : cases) {
    kw::sdl::MixerLibrary library;
    std::string error;
    EXPECT_EQ(kw::sdl::loadMixer(c.file, library, error), c.loads) << c.file << ": " << error;
    EXPECT_NE(error.find(c.said), std::string::npos) << c.file << ": " << error;
    // One entry speaks for the table: set after a successful load, still null after a refused one.
    EXPECT_EQ(library.setPanning != nullptr, c.loads) << c.file;
  }
}

}  // namespace
