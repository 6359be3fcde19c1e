#include "temporary_names.h"

#include <charconv>
#include <chrono>
#include <random>

namespace kw::temporary_names {
namespace {

constexpr std::string_view kMarker = ".tmp-";
constexpr std::size_t kLetters = 6;
constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

bool isLetterOrDigit(char c) { return kAlphabet.find(c) != std::string_view::npos; }

std::mt19937_64& generator() {
  // Seeded per thread from the system and the clock, so that two processes (or threads) that
  // start at once still draw different names.
  thread_local std::mt19937_64 random([] {
    std::random_device device;
    const auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::seed_seq seed{device(), device(), static_cast<unsigned>(now), static_cast<unsigned>(now >> 32)};
    return std::mt19937_64(seed);
  }());
  return random;
}

}  // namespace

std::string make(const std::string& fileName, pid_t writer) {
  std::string name = fileName;
  name += kMarker;
  name += std::to_string(writer);
  name += '-';
  std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
  for (std::size_t i = 0; i < kLetters; ++i) name += kAlphabet[pick(generator())];
  return name;
}

std::optional<pid_t> writerOf(const std::string& fileName, const std::string& candidate) {
  std::string_view rest = candidate;
  if (!rest.starts_with(fileName)) return std::nullopt;
  rest.remove_prefix(fileName.size());
  if (!rest.starts_with(kMarker)) return std::nullopt;
  rest.remove_prefix(kMarker.size());
  const std::size_t dash = rest.find('-');
  if (dash == std::string_view::npos || dash == 0 || rest.size() - dash - 1 != kLetters) return std::nullopt;
  pid_t writer = 0;
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + dash, writer);
  if (error != std::errc() || end != rest.data() + dash || writer <= 0) return std::nullopt;
  for (const char c : rest.substr(dash + 1)) {
    if (!isLetterOrDigit(c)) return std::nullopt;
  }
  return writer;
}

}  // namespace kw::temporary_names
