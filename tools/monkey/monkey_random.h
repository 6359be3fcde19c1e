#pragma once

#include <cstdint>
#include <random>

#include "kw/geometry.h"

namespace kwmonkey {

// The monkey's own choices, apart from the game's random source, so that a seed replays the
// same moves however the game draws.
class MonkeyRandom {
 public:
  explicit MonkeyRandom(std::uint64_t seed) : engine_(seed) {}
  // 0 to n - 1 (n > 0).
  std::size_t below(std::size_t n) { return static_cast<std::size_t>(engine_() % n); }
  bool chance(double p) { return unit() < p; }
  // [0, 1)
  double unit() { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }
  double between(double lo, double hi) { return lo + (hi - lo) * unit(); }
  // A point inside `box`, away from its edges.
  kw::Vec2 inside(const kw::Rect& box) {
    const double fx = between(0.2, 0.8), fy = between(0.2, 0.8);
    return {static_cast<float>(box.origin.x + fx * box.size.width),
            static_cast<float>(box.origin.y + fy * box.size.height)};
  }

 private:
  std::mt19937_64 engine_;
};

}  // namespace kwmonkey
