// Sounds: every spoken line (Festival, then sox and lame), the two tunes and the effects, which
// are synthesised here sample by sample.
#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "jobs.h"
#include "loudness.h"
#include "mix_check.h"
#include "mp3_decode.h"
#include "voice_shaping.h"

namespace at {

namespace {

// Part of the key of every speech job. Text, tempo, loudness and fit length are hashed as values,
// but the steps in speak and its helpers are not, so a change to that processing alters no key
// unless this string changes too.
constexpr const char* kSpeechVersion = "speech-6";
// Plays the same part for the tunes and effects. Their keys hold the path, bit rate and target
// loudness but nothing of the notes or formulas, so editing a melody or an effect leaves its key
// as it was unless this string changes.
constexpr const char* kSynthVersion = "synth-4";
constexpr int kRate = 44100;

// Festival's US English HMM voice; a little slower than its natural pace for small listeners.
constexpr const char* kVoice = "voice_cmu_us_slt_arctic_hts";
constexpr double kTempo = 0.9;

using Samples = std::vector<double>;

// One spoken file: its words, the loudness it is made at and, for a line that another sound
// follows at a fixed moment, the length it should fill (0 for none).
struct Spoken {
  std::string text;
  double loudness = kVoiceLoudness;
  double fitSeconds = 0;
  double tempo = kTempo;
};

// Music is made this far under the voices, as the game plays it (the tune's volume included),
// and every effect's loudest moment this far under the praise; both with room to spare over
// what the audit allows.
constexpr double kMusicLoudnessUnderSpeech = kMusicUnderSpeech + 1.0;
constexpr double kEffectLoudnessUnderPraise = kEffectsUnderPraise + 2.0;

// Scales to a loudness: the integrated one for music, the loudest moment for an effect.
void scaleToLoudness(Samples& s, double lufs, bool byLoudestMoment) {
  // Loudness is measured first and the difference turned into one linear gain for the whole sound.
  // With a target of -20 and a measured -14, the gain is 10^(-6/20), about 0.5. Nothing limits the
  // peaks here; samples beyond full scale are clamped later in wavBytes.
  LoudnessFigures f = measureLoudness(s, kRate);
  double now = byLoudestMoment ? f.momentaryMax : f.integrated;
  double gain = std::pow(10.0, (lufs - now) / 20.0);
  for (double& v : s) v *= gain;
}

// Builds a 44-byte header followed by two bytes per sample. Numbers are written byte by byte, low
// byte first, so the result does not depend on the byte order of the machine.
std::string wavBytes(const Samples& s) {
  std::string out;
  auto u32 = [&out](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
  };
  auto u16 = [&out](std::uint16_t v) {
    out += static_cast<char>(v & 0xff);
    out += static_cast<char>((v >> 8) & 0xff);
  };
  std::uint32_t dataBytes = static_cast<std::uint32_t>(s.size() * 2);
  out += "RIFF";
  // The RIFF size leaves out its own eight leading bytes: 4 for "WAVE", 24 for the format chunk
  // and 8 for the data chunk's header make 36. One second of sound has 88200 data bytes, giving
  // 88236 here.
  u32(36 + dataBytes);
  out += "WAVEfmt ";
  u32(16);
  // Uncompressed PCM, then one channel. The byte rate and block size below assume mono 16-bit
  // samples and must change with them.
  u16(1);
  u16(1);
  u32(kRate);
  u32(kRate * 2);
  u16(2);
  u16(16);
  out += "data";
  u32(dataBytes);
  for (double v : s) {
    // Clamping comes before the conversion because a value such as 1.5 would become 49151, which
    // does not fit in 16 bits and would turn into a loud negative sample. Scaling by 32767 keeps
    // both ends symmetric: 1 gives 32767 and -1 gives -32767.
    double c = std::max(-1.0, std::min(1.0, v));
    auto i = static_cast<std::int16_t>(std::lround(c * 32767.0));
    u16(static_cast<std::uint16_t>(i));
  }
  return out;
}

// Scales so that the largest absolute sample equals `peak`. Silence is returned unchanged, which
// avoids dividing by zero. For tunes and effects this is not the final level, since the job made
// in addSynth rescales the samples by loudness afterwards.
void normalise(Samples& s, double peak) {
  double m = 0;
  for (double v : s) m = std::max(m, std::fabs(v));
  if (m <= 0) return;
  for (double& v : s) v *= peak / m;
}

void check(int rc, const std::string& what, const fs::path& log) {
  if (rc == 0) return;
  std::string detail;
  // The log only adds detail. If it cannot be read, the error is swallowed so that the program's
  // name and exit code are still reported.
  try {
    detail = readFile(log);
  } catch (...) {
  }
  throw std::runtime_error(what + " failed (exit " + std::to_string(rc) + "): " + detail.substr(0, 400));
}

// lame writes to a temporary file, and `out` is replaced only after check has passed, so a failed
// encode leaves the previous output alone. The temporary names come from `tag`, so sounds being
// made at the same time need different tags.
void encodeMp3(const Context& ctx, const fs::path& wav, const fs::path& out, int kbps, const std::string& tag) {
  fs::path log = ctx.tmp(tag + ".lame.log");
  fs::path tmp = ctx.tmp(tag + ".mp3");
  check(runProgram({"lame", "--silent", "--noreplaygain", "-q", "2", "-m", "m", "-b", std::to_string(kbps),
                    wav.string(), tmp.string()},
                   log),
        "lame", log);
  writeFileAtomic(out, readFile(tmp));
}

void writeSynth(const Context& ctx, const Samples& s, const fs::path& out, int kbps, const std::string& tag) {
  fs::path wav = ctx.tmp(tag + ".wav");
  writeFileAtomic(wav, wavBytes(s));
  encodeMp3(ctx, wav, out, kbps, tag);
}

// Quotes text as a Scheme string literal for the Festival script. Without the backslashes a quote
// inside the text would end the literal early: say "hi" becomes "say \"hi\"". File paths go
// through here as well.
std::string schemeString(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// Festival's own rendering of `text` at the given tempo, as 44.1 kHz mono samples.
Samples synthesise(const Context& ctx, const std::string& text, double tempo, const std::string& tag) {
  fs::path raw = ctx.tmp(tag + ".raw.wav");
  fs::path slow = ctx.tmp(tag + ".slow.wav");
  fs::path script = ctx.tmp(tag + ".scm");
  fs::path log = ctx.tmp(tag + ".log");
  // The voice is selected first because synthesis uses whichever voice is current; the utterance
  // is then built, synthesised and saved in that order.
  writeFileAtomic(
      script, format("(%s)\n(set! utt (Utterance Text %s))\n(utt.synth utt)\n(utt.save.wave utt %s 'riff)\n", kVoice,
                     schemeString(text).c_str(), schemeString(raw.string()).c_str()));
  check(runProgram({"festival", "-b", script.string()}, log), "festival", log);
  if (!fs::exists(raw)) throw std::runtime_error("festival wrote no sound for \"" + text + "\"");
  // Slowed without changing the pitch; -R and -D keep sox repeatable (no random dither).
  check(runProgram({"sox", "-R", "-D", raw.string(), "-r", std::to_string(kRate), "-c", "1", "-b", "16", slow.string(),
                    "tempo", "-s", format("%.3f", tempo)},
                   log),
        "sox", log);
  return readWav(readFile(slow));
}

// Makes one spoken file in up to two rounds of synthesis and two of encoding: the first synthesis
// finds the natural length, the first encode shows how much loudness the MP3 loses. Both rounds
// reuse the same temporary files, overwriting them.
void speak(const Context& ctx, const Spoken& line, const fs::path& out, const std::string& tag) {
  double tempo = line.tempo;
  Samples voice = trimToSpeech(synthesise(ctx, line.text, tempo, tag), kRate);
  if (line.fitSeconds > 0) {
    // Stretched or squeezed a little so that it ends as the next sound begins.
    double length = static_cast<double>(voice.size()) / kRate;
    // Length varies inversely with tempo. Speech of 2.0 s made at 0.9 that should fill 1.8 s gets
    // 0.9 * 2.0 / 1.8 = 1.0. The clamp keeps the voice natural at the price of the fit: a line
    // needing a tempo outside 0.7 to 1.15 ends early or late.
    tempo = std::clamp(line.tempo * length / line.fitSeconds, 0.7, 1.15);
    // Synthesised again from the text instead of stretching the first result, so the tempo change
    // is applied once to Festival's own output. Trimming both times keeps leading and trailing
    // silence out of the fit.
    voice = trimToSpeech(synthesise(ctx, line.text, tempo, tag), kRate);
  }
  normaliseLoudness(voice, kRate, line.loudness);
  fs::path wav = ctx.tmp(tag + ".wav");
  writeFileAtomic(wav, wavBytes(voice));
  encodeMp3(ctx, wav, out, 64, tag);
  // The encoder's low-pass takes some loudness away; the file is judged as the game decodes it.
  DecodedSound heard = decodeMp3(out);
  // A positive miss means the decoded file is too quiet. With a target of -16 and -16.4 heard, the
  // miss is 0.4 and the samples are remade at -15.6, so that the same loss lands on the target.
  // The correction is made once, from the unencoded samples, and the result is not measured again.
  double miss = line.loudness - measureLoudness(heard.samples, heard.rate).integrated;
  if (std::fabs(miss) > 0.1) {
    normaliseLoudness(voice, kRate, line.loudness + miss);
    writeFileAtomic(wav, wavBytes(voice));
    encodeMp3(ctx, wav, out, 64, tag);
  }
}

// --- Synthesis -------------------------------------------------------------------------------

double midiHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// Adds `voice(t)` for `length` seconds at `start`, wrapping around the end when `loop` is set.
template <typename F>
void mix(Samples& buf, double start, double length, bool loop, F voice) {
  // Times become sample indices, so a start of 0.5 s is index 22050. A looping sound that passes
  // the end continues at the beginning, while otherwise the excess is dropped. `voice` is called
  // with rising times, which the noise lambdas rely on because they carry state from one sample to
  // the next. Looping needs a non-empty buffer because of the modulo.
  auto first = static_cast<long>(start * kRate);
  auto n = static_cast<long>(length * kRate);
  auto size = static_cast<long>(buf.size());
  for (long i = 0; i < n; ++i) {
    long at = first + i;
    if (loop) at %= size;
    if (at < 0 || at >= size) continue;
    buf[static_cast<std::size_t>(at)] += voice(static_cast<double>(i) / kRate);
  }
}

// Linear rise over `attack` seconds multiplied by an exponential fall. The fall counts from time
// zero, not from the end of the attack. A decay of 3.2 leaves about 4% after one second.
double envelope(double t, double attack, double decay) {
  double a = t < attack ? t / attack : 1.0;
  return a * std::exp(-t * decay);
}

// The overtones fade faster than the fundamental, so the strike is bright and the tail nearly
// pure. The third partial sits at 3.01 times the pitch, slightly out of tune, for a metallic
// colour.
double bell(double f, double t) {
  double w = 2 * M_PI * f * t;
  return envelope(t, 0.004, 3.2) *
         (std::sin(w) + 0.35 * std::sin(2 * w) * std::exp(-t * 5) + 0.12 * std::sin(3.01 * w) * std::exp(-t * 9));
}

double pluck(double f, double t) {
  // `ph` is the position within one cycle, from 0 up to 1. The triangle is 1 at phase 0, 0 at a
  // quarter and -1 at a half; the envelope's short attack hides the jump to 1 at the very start.
  double ph = std::fmod(f * t, 1.0);
  double tri = 4.0 * std::fabs(ph - 0.5) - 1.0;
  return envelope(t, 0.003, 5.5) * (0.7 * tri + 0.3 * std::sin(2 * M_PI * f * t));
}

double bassTone(double f, double t, double len) {
  // Fades the last 50 ms linearly to zero, because mix stops calling at `len` and a note cut off
  // while still sounding would click. At 25 ms before the end the factor is 0.5.
  double release = t > len - 0.05 ? std::max(0.0, (len - t) / 0.05) : 1.0;
  double w = 2 * M_PI * f * t;
  return envelope(t, 0.01, 2.2) * release * (std::sin(w) + 0.25 * std::sin(2 * w));
}

// A small linear congruential generator. The same seed gives the same noise on every run, which
// keeps the rendered sounds repeatable.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : s_(seed) {}
  double next() {
    // Unsigned overflow is the intended modulo 2^32. The lowest eight bits, the least random in
    // such a generator, are dropped, and the remaining 24 are mapped to a range from -1 to just
    // below 1.
    s_ = s_ * 1664525u + 1013904223u;
    return static_cast<double>(s_ >> 8) / static_cast<double>(1u << 24) * 2.0 - 1.0;
  }

 private:
  std::uint32_t s_;
};

double kick(double t) {
  // This is the integral of a gliding frequency, 48 + 110 * exp(-28t), so the pitch drops from 158
  // Hz towards 48 Hz. Changing either the 110 or the 28 means keeping the quotient and the
  // exponent in step.
  double phase = 2 * M_PI * (48 * t + 110.0 / 28.0 * (1 - std::exp(-28 * t)));
  return std::sin(phase) * std::exp(-t * 9);
}

struct Note {
  double pitch;  // MIDI number, 0 for a rest
  int eighths;
};

struct Tune {
  double bpm;
  std::vector<std::vector<int>> chords;  // per bar: MIDI notes of the chord (root first)
  std::vector<Note> melody;              // eight eighths per bar
  bool drums;
  double melodyGain, chordGain, bassGain;
};

// Mixes melody, chords, bass and optional drums into one circular buffer. The chord list alone
// sets the length, so the melody's eighths must add up to eight per bar; a longer melody would
// wrap and sound over the opening.
Samples renderTune(const Tune& tune) {
  // The beat is a quarter note, so an eighth is half of it: about 0.268 s at 112 bpm and 0.3 s at
  // 100 bpm. Sixteen bars at 100 bpm last 38.4 s.
  double eighth = 60.0 / tune.bpm / 2.0;
  std::size_t bars = tune.chords.size();
  double length = static_cast<double>(bars) * 8 * eighth;
  Samples buf(static_cast<std::size_t>(std::lround(length * kRate)), 0.0);
  // Melody.
  double t = 0;
  for (const auto& n : tune.melody) {
    double dur = n.eighths * eighth;
    // A rest adds no sound but still moves the time forward below.
    if (n.pitch > 0) {
      double f = midiHz(n.pitch);
      double g = tune.melodyGain;
      // Each note rings 0.9 s beyond its written length, overlapping the next ones. Near the end
      // of the tune that tail wraps into the first bar.
      mix(buf, t, dur + 0.9, true, [f, g](double x) { return g * bell(f, x); });
    }
    t += dur;
  }
  // Broken chords on every eighth, bass on the beats.
  for (std::size_t b = 0; b < bars; ++b) {
    const auto& ch = tune.chords[b];
    double barStart = static_cast<double>(b) * 8 * eighth;
    static const int kPattern[8] = {0, 1, 2, 1, 0, 1, 2, 1};
    for (int e = 0; e < 8; ++e) {
      // Chords are played an octave above their written notes: 60, 64, 67 sounds as 72, 76, 79, 76
      // and repeats. The modulo keeps the index valid for chords of one or two notes, but an empty
      // chord is not allowed.
      double f = midiHz(ch[static_cast<std::size_t>(kPattern[e]) % ch.size()] + 12);
      double g = tune.chordGain * (e % 2 == 0 ? 1.0 : 0.7);
      mix(buf, barStart + e * eighth, 0.6, true, [f, g](double x) { return g * pluck(f, x); });
    }
    for (int beat = 0; beat < 4; ++beat) {
      // The bass takes the chord's first note an octave down and rises a fifth on the last beat,
      // so a chord on 60 gives 48, 48, 48, 55. This is why the root must come first.
      double f = midiHz(ch[0] - 12 + (beat == 3 ? 7 : 0));
      // Nine tenths of a beat, leaving a small gap before the next bass note.
      double len = 2 * eighth * 0.9;
      double g = tune.bassGain;
      mix(buf, barStart + beat * 2 * eighth, len, true, [f, g, len](double x) { return g * bassTone(f, x, len); });
    }
    if (tune.drums) {
      for (int beat = 0; beat < 4; ++beat) {
        double at = barStart + beat * 2 * eighth;
        if (beat % 2 == 0) mix(buf, at, 0.4, true, [](double x) { return 0.55 * kick(x); });
        if (beat % 2 == 1) {
          // The generator sits behind a shared pointer because the lambda's own captures are
          // constant, while its state must advance from sample to sample. The seed comes from bar
          // and beat, so hits differ from each other yet come out the same on every render.
          auto noise = std::make_shared<Noise>(static_cast<std::uint32_t>(b * 8 + static_cast<std::size_t>(beat)));
          mix(buf, at, 0.2, true, [noise](double x) { return 0.16 * noise->next() * std::exp(-x * 22); });
        }
      }
      for (int e = 0; e < 8; ++e) {
        // The offset of 1000 keeps these seeds apart from those of the beats above, which reach
        // 123 in a tune of 16 bars.
        auto noise = std::make_shared<Noise>(static_cast<std::uint32_t>(1000 + b * 8 + static_cast<std::size_t>(e)));
        auto prev = std::make_shared<double>(0.0);
        mix(buf, barStart + e * eighth, 0.06, true, [noise, prev](double x) {
          double n = noise->next();
          double hp = n - *prev;  // a crude high-pass keeps only the hiss
          *prev = n;
          return 0.05 * hp * std::exp(-x * 60);
        });
      }
    }
  }
  normalise(buf, 0.8);
  // The tune is rendered as a circle: its end runs straight into its start, so the loop needs
  // no fade, which would be heard as a dip.
  return buf;
}

// Original melodies over plain chord progressions.
Tune menuTune() {
  const int C = 60, D = 62, E = 64, F = 65, G = 67, A = 69, B = 71;
  Tune t;
  t.bpm = 112;
  std::vector<std::vector<int>> prog = {{C, E, G}, {G - 12, B - 12, D}, {A - 12, C, E},      {F - 12, A - 12, C},
                                        {C, E, G}, {G - 12, B - 12, D}, {F - 12, A - 12, C}, {C, E, G}};
  // The eight-bar progression is used twice, to carry the two melody passes of 64 eighths each.
  t.chords = prog;
  t.chords.insert(t.chords.end(), prog.begin(), prog.end());
  auto n = [](double p, int e) { return Note{p, e}; };
  std::vector<Note> a = {
      n(E + 12, 1), n(G + 12, 1), n(E + 12, 1), n(C + 12, 1), n(D + 12, 1), n(E + 12, 1), n(G, 2),      n(D + 12, 1),
      n(G + 12, 1), n(D + 12, 1), n(B, 1),      n(C + 12, 1), n(D + 12, 1), n(G, 2),      n(C + 12, 1), n(E + 12, 1),
      n(A + 12, 1), n(E + 12, 1), n(C + 12, 1), n(B, 1),      n(A, 2),      n(A, 1),      n(C + 12, 1), n(F + 12, 1),
      n(E + 12, 1), n(D + 12, 1), n(C + 12, 1), n(A, 2),      n(E + 12, 1), n(G + 12, 1), n(C + 24, 1), n(G + 12, 1),
      n(E + 12, 1), n(G + 12, 1), n(C + 12, 2), n(D + 12, 1), n(F + 12, 1), n(B + 12, 1), n(A + 12, 1), n(G + 12, 1),
      n(F + 12, 1), n(D + 12, 2), n(C + 12, 1), n(F + 12, 1), n(A + 12, 1), n(G + 12, 1), n(F + 12, 1), n(E + 12, 1),
      n(D + 12, 2), n(E + 12, 1), n(D + 12, 1), n(C + 12, 1), n(G, 1),      n(C + 12, 4)};
  std::vector<Note> b = a;
  // The second time round the last bar climbs, leading back to the start.
  b.resize(b.size() - 5);
  // These six entries add up to eight eighths, the same as the five notes removed. A different sum
  // would shift the melody against the chords.
  for (const Note& x : {n(E + 12, 1), n(F + 12, 1), n(G + 12, 1), n(A + 12, 1), n(G + 12, 2), n(0, 2)}) b.push_back(x);
  t.melody = a;
  t.melody.insert(t.melody.end(), b.begin(), b.end());
  t.drums = true;
  t.melodyGain = 0.5;
  t.chordGain = 0.16;
  t.bassGain = 0.38;
  return t;
}

Tune gameplayTune() {
  // Here C, D and E lie above F, G, A and Bb, so C - 12 is the C below that F. The first chord is
  // therefore 53, 57, 60, an F major triad.
  const int F = 65, G = 67, A = 69, Bb = 70, C = 72, D = 74, E = 76;
  Tune t;
  t.bpm = 100;
  std::vector<std::vector<int>> prog = {{F - 12, A - 12, C - 12},  {D - 24, F - 12, A - 12}, {Bb - 24, D - 12, F - 12},
                                        {C - 24, E - 12, G - 12},  {F - 12, A - 12, C - 12}, {D - 24, F - 12, A - 12},
                                        {G - 24, Bb - 24, D - 12}, {C - 24, E - 12, G - 12}};
  t.chords = prog;
  t.chords.insert(t.chords.end(), prog.begin(), prog.end());
  auto n = [](double p, int e) { return Note{p, e}; };
  std::vector<Note> a = {
      n(C, 2), n(A - 12, 2), n(F - 12, 2), n(A - 12, 2),  n(D, 2), n(A - 12, 2), n(F - 12, 2), n(A - 12, 2),
      n(D, 2), n(F, 2),      n(D, 2),      n(Bb - 12, 2), n(C, 3), n(E, 1),      n(G, 4),      n(A, 2),
      n(G, 2), n(F, 2),      n(C, 2),      n(F, 2),       n(E, 2), n(D, 2),      n(A - 12, 2), n(Bb - 12, 2),
      n(D, 2), n(G, 2),      n(F, 1),      n(E, 1),       n(E, 2), n(G, 2),      n(C, 4)};
  std::vector<Note> b = a;
  // The last three notes, 2 + 2 + 4 eighths, are exactly one bar. Their replacement, 2 + 1 + 1 + 2
  // + 2, fills the same bar and closes with a rest before the loop restarts.
  b.resize(b.size() - 3);
  for (const Note& x : {n(E, 2), n(D, 1), n(E, 1), n(C, 2), n(0, 2)}) b.push_back(x);
  t.melody = a;
  t.melody.insert(t.melody.end(), b.begin(), b.end());
  t.drums = false;
  t.melodyGain = 0.42;
  t.chordGain = 0.14;
  t.bassGain = 0.32;
  return t;
}

Samples silence(double seconds) { return Samples(static_cast<std::size_t>(seconds * kRate), 0.0); }

// Renders one effect by name. Each buffer is at least as long as its last note needs, as mix drops
// whatever passes the end when not looping. The peaks set here only give a working level before
// loudness scaling.
Samples effect(const std::string& name) {
  if (name == "button") {  // a short wooden tock
    Samples s = silence(0.12);
    mix(s, 0.002, 0.1, false, [](double t) {
      double f = 900 * std::exp(-t * 18) + 500;
      return std::sin(2 * M_PI * f * t) * std::exp(-t * 45);
    });
    normalise(s, 0.7);
    return s;
  }
  if (name == "sound_button") {  // two rising notes
    Samples s = silence(0.35);
    mix(s, 0.0, 0.3, false, [](double t) { return bell(midiHz(84), t); });
    mix(s, 0.08, 0.27, false, [](double t) { return bell(midiHz(91), t); });
    normalise(s, 0.7);
    return s;
  }
  if (name == "sound_object") {  // a springy boing
    Samples s = silence(0.5);
    mix(s, 0.0, 0.48, false, [](double t) {
      double f = 330 + 240 * std::sin(2 * M_PI * 9 * t) * std::exp(-t * 5);
      double phase = 2 * M_PI * (330 * t - 240 / (2 * M_PI * 9) * std::cos(2 * M_PI * 9 * t) * std::exp(-t * 5));
      (void)f;
      return std::sin(phase) * envelope(t, 0.005, 6.5);
    });
    normalise(s, 0.7);
    return s;
  }
  if (name == "sfx_win") {  // a bright arpeggio and a sparkling chord
    Samples s = silence(1.9);
    const double notes[] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i) {
      double f = midiHz(notes[i]);
      mix(s, i * 0.11, 1.0, false, [f](double t) { return bell(f, t); });
    }
    // The chord enters after the four arpeggio notes, which start at 0, 0.11, 0.22 and 0.33 s. It
    // ends at 1.88 s, just inside the 1.9 s buffer.
    for (double p : {84.0, 88.0, 91.0, 96.0}) {
      double f = midiHz(p);
      mix(s, 0.48, 1.4, false, [f](double t) { return 0.6 * bell(f, t) * std::exp(-t * 0.5); });
    }
    for (int i = 0; i < 6; ++i) {
      // Stepping by five within an octave scatters the sparkles instead of running up a scale:
      // 100, 105, 110, 103, 108, 101.
      double f = midiHz(100 + (i * 5) % 12);
      mix(s, 0.55 + i * 0.12, 0.3, false, [f](double t) { return 0.25 * bell(f, t); });
    }
    normalise(s, 0.8);
    return s;
  }
  if (name == "sound_fit") {  // a snap and a chime
    Samples s = silence(0.4);
    auto noise = std::make_shared<Noise>(42);
    mix(s, 0.0, 0.03, false, [noise](double t) { return noise->next() * std::exp(-t * 150); });
    mix(s, 0.01, 0.38, false, [](double t) { return bell(midiHz(88), t) + 0.5 * bell(midiHz(95), t); });
    normalise(s, 0.75);
    return s;
  }
  if (name == "sound_misfit") {  // a soft falling bwoop
    Samples s = silence(0.4);
    mix(s, 0.0, 0.38, false, [](double t) {
      // The phase is the integral of 420 - 520t, so the pitch slides from 420 Hz to about 222 Hz
      // at 0.38 s.
      double phase = 2 * M_PI * (420 * t - 260 * t * t);
      return std::sin(phase) * envelope(t, 0.01, 7);
    });
    normalise(s, 0.6);
    return s;
  }
  // Reached only while a job is running, because addEffect defers the call; a misspelt name is not
  // noticed when the jobs are listed.
  throw std::runtime_error("no effect " + name);
}

void addSpeech(const Context& ctx, Jobs& jobs, const std::string& rel, Spoken line) {
  SoundRole role = SoundRole::Voice;
  soundRole(rel, &role);
  // Done before the key is computed, so that the key and the job both see the lowered loudness.
  // The role stays Voice unless soundRole sets another.
  if (role == SoundRole::TryAgain) line.loudness = kVoiceLoudness - kTryAgainBelowPraise;
  Job j;
  j.id = "speech/" + rel;
  j.outputs = {ctx.out(rel)};
  j.key = Hasher()
              .add(kSpeechVersion)
              .add(kVoice)
              .addDouble(line.tempo)
              .add(line.text)
              .addDouble(line.loudness)
              .addDouble(line.fitSeconds)
              .hex();
  j.weight = 10;
  fs::path out = j.outputs[0];
  // Hashing the path gives each output its own temporary names, without the slashes a path would
  // bring.
  std::string tag = Hasher().add(rel).hex();
  // The line is copied, but the context is held by reference and so must outlive the jobs.
  j.run = [&ctx, line, out, tag]() { speak(ctx, line, out, tag); };
  jobs.push_back(std::move(j));
}

void addSpeech(const Context& ctx, Jobs& jobs, const std::string& rel, const std::string& text) {
  Spoken line;
  line.text = text;
  addSpeech(ctx, jobs, rel, line);
}

// A name on its own, at the voice's usual pace: slowing short names down (0.8) made an offline
// recogniser understand fewer of them, not more (see measure-intelligibility).
Spoken name(const std::string& word, const std::string& ending) {
  Spoken line;
  line.text = word + ending;
  return line;
}

void addSynth(const Context& ctx, Jobs& jobs, const std::string& rel, int kbps, double lufs, bool byLoudestMoment,
              std::function<Samples()> make) {
  Job j;
  j.id = "synth/" + rel;
  j.outputs = {ctx.out(rel)};
  j.key = Hasher().add(kSynthVersion).add(rel).add(kbps).addDouble(lufs).add(byLoudestMoment ? 1 : 0).hex();
  j.weight = 20;
  fs::path out = j.outputs[0];
  std::string tag = Hasher().add(rel).hex();
  // The samples are made inside the job, so listing jobs costs no rendering. Scaling has to follow
  // `make`, whose result has only a peak level, and come before encoding.
  j.run = [&ctx, make, out, kbps, tag, lufs, byLoudestMoment]() {
    Samples s = make();
    scaleToLoudness(s, lufs, byLoudestMoment);
    writeSynth(ctx, s, out, kbps, tag);
  };
  jobs.push_back(std::move(j));
}

void addTune(const Context& ctx, Jobs& jobs, const std::string& rel, std::function<Samples()> make) {
  double asPlayed = kVoiceLoudness - kMusicLoudnessUnderSpeech;
  // The game's volume setting lowers the music, so the file is made louder by the same amount. At
  // a volume of 0.5, 20 * log10(0.5) is about -6, and the file is made 6 dB above the level wanted
  // in play.
  double inFile = asPlayed - 20.0 * std::log10(musicPlayingVolume(rel));
  addSynth(ctx, jobs, rel, 128, inFile, false, std::move(make));
}

void addEffect(const Context& ctx, Jobs& jobs, const std::string& rel, const std::string& which) {
  addSynth(ctx, jobs, rel, 96, kVoiceLoudness - kEffectLoudnessUnderPraise, true, [which]() { return effect(which); });
}

}  // namespace

void addAudioJobs(const Context& ctx, Jobs& jobs) {
  // Checked before any job is added, so a missing tool stops the build at once and not halfway
  // through.
  for (const char* tool : {"festival", "sox", "lame"})
    if (!haveProgram(tool))
      throw std::runtime_error(std::string(tool) + " is not installed (scripts/setup installs it)");

  for (const auto& ins : ctx.content.instructions)
    addSpeech(ctx, jobs, "audio/miniGames/" + ins.path + ".mp3", ins.text);
  // Lines under category_16 aim to end 0.04 s before the object's name begins, leaving a short
  // gap. The path is matched as a prefix.
  for (const auto& line : ctx.content.lines) {
    Spoken spoken;
    spoken.text = line.text;
    // The colour questions run on into the object's name, which the game plays after a set delay.
    if (line.path.rfind("audio/categories/category_16/", 0) == 0) spoken.fitSeconds = kColourNameDelay - 0.04;
    addSpeech(ctx, jobs, line.path, spoken);
  }
  for (const auto& cat : ctx.content.categories) {
    int c = cat.number;
    // A dash in the content marks a category without a question.
    if (cat.question != "-")
      addSpeech(ctx, jobs, format("audio/categories/category_%d/category_%d_0.mp3", c, c), cat.question);
    // Names count from 1 because file number 0 of a category is its question.
    for (int i = 1; i <= Content::nameCount(c); ++i) {
      const Object& o = ctx.content.object(c, i);
      addSpeech(ctx, jobs, format("audio/categories/category_%d/category_%d_%d.mp3", c, c, i), name(o.spoken, "."));
      if (!o.objectName.empty())
        addSpeech(ctx, jobs, format("audio/categories/category_%d/object_%d_%d.mp3", c, c, i), name(o.objectName, "?"));
    }
  }

  // The lambdas compose and render the tunes only when their jobs run.
  addTune(ctx, jobs, "audio/bg/bg_mainMenu.mp3", []() { return renderTune(menuTune()); });
  addTune(ctx, jobs, "audio/bg/bg_gameplay.mp3", []() { return renderTune(gameplayTune()); });
  addEffect(ctx, jobs, "audio/button.mp3", "button");
  addEffect(ctx, jobs, "audio/others/sound_button.mp3", "sound_button");
  addEffect(ctx, jobs, "audio/others/sound_object.mp3", "sound_object");
  addEffect(ctx, jobs, "audio/others/sfx_win.mp3", "sfx_win");
  addEffect(ctx, jobs, "audio/jigsaw/sound_fit.mp3", "sound_fit");
  addEffect(ctx, jobs, "audio/jigsaw/sound_misfit.mp3", "sound_misfit");
}

}  // namespace at
