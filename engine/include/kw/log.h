#pragma once

#include <set>
#include <string>

namespace kw {

// The platform log: one diagnostic line at a time. Lines carry no behaviour. Lines often carry
// outside text (file names, addresses, titles); the logs that print them (the engine's own, and
// the platforms' terminal logs for lines written to them directly) pass them through
// printable() (kw/outside_text.h), so that a line stays one line and cannot drive a terminal.
class Log {
 public:
  virtual ~Log() = default;
  virtual void write(const std::string& line) = 0;

  // printf-style convenience; the game's diagnostic lines are written with formats.
  void writef(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Writes the line only the first time `key` is seen, so a missing file is reported once.
  void writeOnce(const std::string& key, const std::string& line);

 private:
  std::set<std::string> onceKeys_;
};

// Writes nowhere; for tools and tests that do not care.
class NullLog final : public Log {
 public:
  void write(const std::string&) override {}
};

}  // namespace kw
