#include "voice_shaping.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "loudness.h"

namespace at {

namespace {

std::uint32_t le32(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
  return v;
}

std::uint16_t le16(const std::string& b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8));
}

// Gain that keeps every sample under the ceiling: it falls in a straight line over `lookAhead`
// samples before a peak and recovers exponentially after it.
std::vector<double> limiterGain(const std::vector<double>& s, int rate, double ceiling) {
  std::size_t n = s.size();
  std::vector<double> g(n, 1.0);
  for (std::size_t i = 0; i < n; ++i) {
    double a = std::fabs(s[i]);
    if (a > ceiling) g[i] = ceiling / a;
  }
  const double recover = 1.0 - std::exp(-1.0 / (0.05 * rate));
  for (std::size_t i = 1; i < n; ++i) g[i] = std::min(g[i], g[i - 1] + (1.0 - g[i - 1]) * recover);
  const double fall = 1.0 / (0.003 * rate);
  for (std::size_t i = n - 1; i-- > 0;) g[i] = std::min(g[i], g[i + 1] + fall);
  return g;
}

}  // namespace

std::vector<double> readWav(const std::string& b) {
  if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0)
    throw std::runtime_error("not a WAV file");
  int channels = 0, bits = 0;
  for (std::size_t at = 12; at + 8 <= b.size();) {
    std::string id = b.substr(at, 4);
    std::size_t size = le32(b, at + 4);
    std::size_t body = at + 8;
    if (body + size > b.size()) size = b.size() - body;
    if (id == "fmt " && size >= 16) {
      if (le16(b, body) != 1) throw std::runtime_error("WAV is not PCM");
      channels = le16(b, body + 2);
      bits = le16(b, body + 14);
    } else if (id == "data") {
      if (channels < 1 || bits != 16) throw std::runtime_error("WAV is not 16-bit PCM");
      std::size_t frames = size / (2 * static_cast<std::size_t>(channels));
      std::vector<double> out(frames);
      for (std::size_t f = 0; f < frames; ++f) {
        double sum = 0;
        for (int c = 0; c < channels; ++c) {
          auto v = static_cast<std::int16_t>(
              le16(b, body + 2 * (f * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c))));
          sum += v / 32768.0;
        }
        out[f] = sum / channels;
      }
      return out;
    }
    at = body + size + (size & 1);
  }
  throw std::runtime_error("WAV without data");
}

std::vector<double> trimToSpeech(const std::vector<double>& s, int rate) {
  double lead = leadingQuietSeconds(s, rate), tail = trailingQuietSeconds(s, rate);
  auto first = static_cast<std::size_t>(std::max(0.0, lead - kKeptLead) * rate);
  auto end = static_cast<std::size_t>(std::max(0.0, static_cast<double>(s.size()) / rate - tail + kKeptTail) * rate);
  end = std::min(end, s.size());
  if (first >= end) throw std::runtime_error("the voice is silent");
  std::vector<double> out(s.begin() + static_cast<std::ptrdiff_t>(first), s.begin() + static_cast<std::ptrdiff_t>(end));
  // Raised-cosine fades: 5 ms in, the kept tail out, so that a cut never clicks.
  auto fade = [&out](std::size_t n, bool in) {
    n = std::min(n, out.size());
    for (std::size_t i = 0; i < n; ++i) {
      double g = 0.5 - 0.5 * std::cos(M_PI * static_cast<double>(i) / static_cast<double>(n));
      out[in ? i : out.size() - 1 - i] *= g;
    }
  };
  fade(static_cast<std::size_t>(0.005 * rate), true);
  fade(static_cast<std::size_t>(kKeptTail * rate), false);
  return out;
}

void normaliseLoudness(std::vector<double>& s, int rate, double lufs) {
  std::vector<double> source = s;
  double gainDb = lufs - measureLoudness(source, rate).integrated;
  // Limiting takes a little loudness away; two rounds bring it back to within a few hundredths.
  for (int round = 0; round < 3; ++round) {
    double gain = std::pow(10.0, gainDb / 20.0);
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = source[i] * gain;
    auto g = limiterGain(s, rate, kPeakCeiling);
    for (std::size_t i = 0; i < s.size(); ++i) s[i] *= g[i];
    double miss = lufs - measureLoudness(s, rate).integrated;
    if (std::fabs(miss) < 0.05) break;
    gainDb += miss;
  }
}

}  // namespace at
