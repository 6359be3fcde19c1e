/*
 * Measures how loud a mono signal is and how much quiet surrounds it. For loudness, the samples
 * pass through two filters in a row, are averaged in overlapping blocks, and the blocks are then
 * gated twice before the final mean. Quiet is judged separately, on the unfiltered samples in 5 ms
 * windows. Averages stay as mean squares until the end, because decibel values cannot be averaged
 * directly.
 */
#include "loudness.h"

#include <algorithm>
#include <cmath>

namespace at {

namespace {

// A direct-form biquad; the K-weighting is two of them in a row.
struct Biquad {
  // The coefficients are already divided by a0. They come first so that shelf and highPass can
  // return five values and leave the history at zero.
  double b0, b1, b2, a1, a2;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  double step(double x) {
    double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    // The older value must move before the newer one overwrites it.
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }
};

// The high-shelf and high-pass stages of BS.1770, derived for any sample rate from their
// analogue prototypes (at 48 kHz they give the coefficients printed in the recommendation).
Biquad shelf(int rate) {
  const double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
  // The tangent corrects for the frequency warping of the bilinear transform, so the corner stays
  // at f0 for any rate.
  double k = std::tan(M_PI * f0 / rate);
  double vh = std::pow(10.0, gainDb / 20.0);
  double vb = std::pow(vh, 0.4996667741545416);
  double a0 = 1.0 + k / q + k * k;
  return {(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
          2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

Biquad highPass(int rate) {
  const double f0 = 38.13547087602444, q = 0.5003270373238773;
  double k = std::tan(M_PI * f0 / rate);
  double a0 = 1.0 + k / q + k * k;
  return {1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

// The floor avoids log10(0): digital silence comes out as about -200.7.
double blockLoudness(double meanSquare) { return -0.691 + 10.0 * std::log10(std::max(meanSquare, 1e-20)); }

// Mean squares of the K-weighted signal over 400 ms blocks every 100 ms. A signal shorter than
// one block is measured as one block padded with silence, the way a momentary meter hears it.
std::vector<double> blockPowers(const std::vector<double>& samples, int rate) {
  Biquad a = shelf(rate), b = highPass(rate);
  std::vector<double> weighted(samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) {
    double w = b.step(a.step(samples[i]));
    weighted[i] = w * w;
  }
  // At 48000 Hz this is 19200 and 4800 samples, so neighbouring blocks overlap by three quarters.
  std::size_t block = static_cast<std::size_t>(0.4 * rate), hop = static_cast<std::size_t>(0.1 * rate);
  // Running totals let each block's sum be one subtraction, however much the blocks overlap.
  std::vector<double> prefix(weighted.size() + 1, 0.0);
  for (std::size_t i = 0; i < weighted.size(); ++i) prefix[i + 1] = prefix[i] + weighted[i];
  std::vector<double> powers;
  if (weighted.size() < block) {
    // Dividing by the full block length is what counts the absent samples as silence.
    powers.push_back(prefix.back() / static_cast<double>(block));
    return powers;
  }
  // Samples at the end that do not fill a whole block are left out.
  for (std::size_t start = 0; start + block <= weighted.size(); start += hop)
    powers.push_back((prefix[start + block] - prefix[start]) / static_cast<double>(block));
  return powers;
}

double gatedLoudness(const std::vector<double>& powers) {
  auto meanAbove = [&powers](double gate) {
    double sum = 0;
    std::size_t n = 0;
    for (double p : powers) {
      if (blockLoudness(p) > gate) {
        sum += p;
        ++n;
      }
    }
    // A mean of squares cannot be negative, so -1 marks that no block passed.
    return n == 0 ? -1.0 : sum / static_cast<double>(n);
  };
  double absolute = meanAbove(-70.0);
  if (absolute < 0) return -200;
  // The second gate lies 10 dB below the mean of the blocks that passed the first, so pauses do
  // not pull the result down.
  double relative = meanAbove(blockLoudness(absolute) - 10.0);
  return relative < 0 ? -200 : blockLoudness(relative);
}

std::vector<bool> loudWindows(const std::vector<double>& samples, int rate) {
  std::size_t w = std::max<std::size_t>(1, static_cast<std::size_t>(0.005 * rate));
  // -50 dB becomes a mean square of 0.00001, which spares a logarithm for each window.
  double threshold = std::pow(10.0, kQuietLevelDb / 10.0);  // mean square
  std::vector<bool> loud;
  for (std::size_t start = 0; start < samples.size(); start += w) {
    std::size_t end = std::min(samples.size(), start + w);
    double sum = 0;
    for (std::size_t i = start; i < end; ++i) sum += samples[i] * samples[i];
    // The last window may be short, so it is averaged over its own length.
    loud.push_back(sum / static_cast<double>(end - start) > threshold);
  }
  return loud;
}

}  // namespace

double leadingQuietSeconds(const std::vector<double>& samples, int rate) {
  auto loud = loudWindows(samples, rate);
  auto first = std::find(loud.begin(), loud.end(), true);
  if (first == loud.end()) return static_cast<double>(samples.size()) / rate;
  return static_cast<double>(first - loud.begin()) * 0.005;
}

double trailingQuietSeconds(const std::vector<double>& samples, int rate) {
  auto loud = loudWindows(samples, rate);
  auto last = std::find(loud.rbegin(), loud.rend(), true);
  if (last == loud.rend()) return static_cast<double>(samples.size()) / rate;
  // The distance to rend counts the windows up to and including the last loud one.
  double endOfSound = static_cast<double>(loud.rend() - last) * 0.005;
  // A short final window is counted as a full 5 ms, which could put the end of the sound past the
  // signal, so the result is held at zero.
  return std::max(0.0, static_cast<double>(samples.size()) / rate - endOfSound);
}

LoudnessFigures measureLoudness(const std::vector<double>& samples, int rate) {
  LoudnessFigures f;
  f.seconds = static_cast<double>(samples.size()) / rate;
  for (double v : samples) f.peak = std::max(f.peak, std::fabs(v));
  // An empty signal keeps the default levels and skips the block and window work.
  if (samples.empty()) return f;
  auto powers = blockPowers(samples, rate);
  f.integrated = gatedLoudness(powers);
  // Takes the loudest block without any gating.
  for (double p : powers) f.momentaryMax = std::max(f.momentaryMax, blockLoudness(p));
  f.leadingQuiet = leadingQuietSeconds(samples, rate);
  f.trailingQuiet = trailingQuietSeconds(samples, rate);
  return f;
}

}  // namespace at
