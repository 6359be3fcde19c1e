#include <random>

#include "kw/services.h"

namespace kw {
namespace {

// PCG32 (XSH RR variant, M. O'Neill): tiny, well studied and fully specified, so a seed gives
// the same sequence on every machine and compiler. The stream constant is the one of the
// reference demo program, which lets tests check against its published output.
class Pcg32 final : public RandomSource {
 public:
  explicit Pcg32(std::uint64_t seed, std::uint64_t stream = kStream) : increment_((stream << 1u) | 1u) {
    step();
    state_ += seed;
    step();
  }

  std::uint32_t next() override {
    const std::uint64_t old = state_;
    step();
    const auto xorShifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rotation = static_cast<std::uint32_t>(old >> 59u);
    return (xorShifted >> rotation) | (xorShifted << ((32u - rotation) & 31u));
  }

 private:
  static constexpr std::uint64_t kStream = 54;
  static constexpr std::uint64_t kMultiplier = 6364136223846793005ull;

  void step() { state_ = state_ * kMultiplier + increment_; }

  std::uint64_t state_ = 0;
  std::uint64_t increment_;
};

// The platform's entropy (std::random_device: getrandom or /dev/urandom on Linux) picks the
// state and the stream of a PCG32, so every run plays differently without asking the system
// for each value and without a C library function that older systems lack.
class SystemRandom final : public RandomSource {
 public:
  SystemRandom() : generator_(fromEntropy()) {}
  std::uint32_t next() override { return generator_.next(); }

 private:
  static Pcg32 fromEntropy() {
    std::random_device entropy;
    const auto draw64 = [&entropy] { return (std::uint64_t{entropy()} << 32u) | entropy(); };
    const std::uint64_t seed = draw64();
    return Pcg32(seed, draw64());
  }
  Pcg32 generator_;
};

}  // namespace

std::unique_ptr<RandomSource> makeSystemRandom() { return std::make_unique<SystemRandom>(); }

std::unique_ptr<RandomSource> makeSeededRandom(std::uint64_t seed) { return std::make_unique<Pcg32>(seed); }

std::uint32_t ScriptedRandom::next() {
  if (!scripted_.empty()) {
    const std::uint32_t value = scripted_.front();
    scripted_.pop_front();
    return value;
  }
  return fallback_ ? fallback_->next() : 0;
}

}  // namespace kw
