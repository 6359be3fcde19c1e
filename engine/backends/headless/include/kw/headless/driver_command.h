#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "kw/geometry.h"
#include "kw/touch.h"

namespace kw::headless {

// One line of driver input, read and checked but not yet carried out. Reading never touches the
// game, so a line can be judged (and fuzzed) on its own.
namespace command {
struct Advance {
  double seconds = 0;
};
struct Touch {
  TouchPhase phase = TouchPhase::Began;
  Vec2 at;
  int id = 0;
};
struct Tap {
  Vec2 at;
};
struct Drag {
  Vec2 from, to;
  double seconds = 0.2;
};
struct Key {
  int code = 0;
};
struct Tree {};
struct Events {};
struct Store {};
struct Random {
  std::vector<std::uint32_t> values;
};
struct Screenshot {
  std::string path;
};
struct Quit {};
}  // namespace command

using DriverCommand =
    std::variant<command::Advance, command::Touch, command::Tap, command::Drag, command::Key, command::Tree,
                 command::Events, command::Store, command::Random, command::Screenshot, command::Quit>;

// Why a line is not a command. The kind matters to the driver: a line that is no JSON object is
// refused before anything else, a line naming no known command is answered like a command.
struct CommandError {
  enum class Kind { NotAnObject, UnknownCommand, BadArguments };
  Kind kind;
  std::string message;
};

using ParsedCommand = std::variant<DriverCommand, CommandError>;

// The longest line read as a command: far beyond any real one (a `random` list of thousands of
// values), short enough that no line can cost much memory to read or refuse.
constexpr std::size_t kMaxDriverLineBytes = 1 << 20;

// Reads one line of driver input (without its newline). Lines longer than kMaxDriverLineBytes,
// lines and string arguments that hold a NUL and lines nested too deeply are refused; values
// echoed in a message are cut short. Never throws for any input (short of running out of memory).
ParsedCommand parseDriverCommand(const std::string& line);

}  // namespace kw::headless
