#include "monkey_options.h"

#include <charconv>
#include <limits>

namespace kwmonkey {

namespace {

template <class T>
bool readWhole(const std::string& text, T& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc{} && ptr == end;
}

// The value after a flag, or an error naming the flag.
bool valueOf(const std::vector<std::string>& args, std::size_t& i, std::string& value, std::string& error) {
  if (i + 1 >= args.size()) {
    error = args[i] + " needs a value";
    return false;
  }
  value = args[++i];
  return true;
}

bool readCount(const std::string& flag, const std::string& text, long& out, std::string& error) {
  if (!readWhole(text, out) || out < 1) {
    error = flag + " needs a whole number of at least 1, not '" + text + "'";
    return false;
  }
  return true;
}

}  // namespace

bool parseMonkeyArguments(const std::vector<std::string>& args, MonkeyOptions& options, std::string& error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& flag = args[i];
    std::string value;
    if (flag == "--trace") {
      options.trace = true;
      continue;
    }
    if (flag != "--seed" && flag != "--events" && flag != "--replay-to" && flag != "--resources") {
      error = "unknown option '" + flag + "'";
      return false;
    }
    if (!valueOf(args, i, value, error)) return false;
    if (flag == "--seed" && !readWhole(value, options.seed)) {
      error = "--seed needs a whole number from 0 to " + std::to_string(std::numeric_limits<std::uint64_t>::max()) +
              ", not '" + value + "'";
      return false;
    }
    if (flag == "--events" && !readCount(flag, value, options.events, error)) return false;
    if (flag == "--replay-to" && !readCount(flag, value, options.replayTo, error)) return false;
    if (flag == "--resources") {
      if (!std::filesystem::is_directory(std::filesystem::path(value) / "2x")) {
        error = "--resources needs a folder that holds 2x; '" + value + "' does not";
        return false;
      }
      options.resources = value;
    }
  }
  if (options.replayTo > options.events) options.events = options.replayTo;
  return true;
}

std::string monkeyUsage() {
  return "usage: kinderwink_monkey [--seed N] [--events M] [--replay-to STEP] [--trace] [--resources DIR]\n"
         "  Plays the game with seeded random input (M steps, default 10000) and checks it after every step.\n"
         "  --replay-to STEP stops after that step of the same seed and prints the screen there.\n";
}

std::string replayPrefix(const MonkeyOptions& options) {
  std::string command =
      "kinderwink_monkey --seed " + std::to_string(options.seed) + " --events " + std::to_string(options.events);
  if (!options.resources.empty()) command += " --resources " + options.resources.string();
  return command + " --trace --replay-to ";
}

std::string replayCommand(const MonkeyOptions& options, long step) {
  return replayPrefix(options) + std::to_string(step);
}

}  // namespace kwmonkey
