// Any line given to the driver is read as a command or refused with a message; what is read
// stays within the limits the driver promises.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <variant>

#include "kw/headless/driver_command.h"

namespace {

namespace command = kw::headless::command;

constexpr std::size_t kLongestMessage = 256;

bool finite(kw::Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }
bool inRange(double seconds) { return seconds >= 0 && seconds <= 3600; }

bool withinLimits(const kw::headless::DriverCommand& parsed) {
  if (const auto* c = std::get_if<command::Advance>(&parsed)) return inRange(c->seconds);
  if (const auto* c = std::get_if<command::Drag>(&parsed))
    return inRange(c->seconds) && finite(c->from) && finite(c->to);
  if (const auto* c = std::get_if<command::Touch>(&parsed)) return finite(c->at);
  if (const auto* c = std::get_if<command::Tap>(&parsed)) return finite(c->at);
  if (const auto* c = std::get_if<command::Screenshot>(&parsed))
    return !c->path.empty() && c->path.find('\0') == std::string::npos;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);
  const kw::headless::ParsedCommand parsed = kw::headless::parseDriverCommand(line);
  if (const auto* refused = std::get_if<kw::headless::CommandError>(&parsed)) {
    // A refusal says why in a few words, whatever it echoes of the line.
    if (refused->message.empty() || refused->message.size() > kLongestMessage) std::abort();
  } else if (!withinLimits(std::get<kw::headless::DriverCommand>(parsed))) {
    std::abort();
  }
  return 0;
}
