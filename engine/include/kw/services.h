#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

namespace kw {

// Uniform unsigned 32-bit values; the game reduces them with an unsigned remainder.
class RandomSource {
 public:
  virtual ~RandomSource() = default;
  virtual std::uint32_t next() = 0;
};

// Seeded from the platform's entropy: a different sequence every run.
std::unique_ptr<RandomSource> makeSystemRandom();
// A reproducible source for tests and the driver.
std::unique_ptr<RandomSource> makeSeededRandom(std::uint64_t seed);

// Hands out scripted values first, then falls back to another source.
class ScriptedRandom final : public RandomSource {
 public:
  explicit ScriptedRandom(std::unique_ptr<RandomSource> fallback) : fallback_(std::move(fallback)) {}
  void push(std::uint32_t value) { scripted_.push_back(value); }
  void clear() { scripted_.clear(); }
  std::uint32_t next() override;

 private:
  std::unique_ptr<RandomSource> fallback_;
  std::deque<std::uint32_t> scripted_;
};

// The analytics service: screen views and events.
class Analytics {
 public:
  virtual ~Analytics() = default;
  virtual void initialize() = 0;
  virtual void logScreen(const std::string& name) = 0;
  virtual void logEvent(const std::string& category, const std::string& action, const std::string& label,
                        int value) = 0;
};

// Opens a web address in the browser.
class LinkOpener {
 public:
  virtual ~LinkOpener() = default;
  virtual void open(const std::string& url) = 0;
};

// Calls a static "()V" method of the host activity by name; false when there is no such method.
class HostBridge {
 public:
  virtual ~HostBridge() = default;
  virtual bool callStaticVoid(const std::string& method) = 0;
};

}  // namespace kw
