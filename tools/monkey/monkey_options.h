#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kwmonkey {

struct MonkeyOptions {
  std::uint64_t seed = 1;
  long events = 10000;
  long replayTo = 0;                // > 0: stop after this step and show where the game stands
  bool trace = false;               // every step on standard error
  std::filesystem::path resources;  // empty: the build's own content pack
};

// Reads `--seed N --events M [--replay-to STEP] [--trace] [--resources DIR]`. False and a
// message for anything it cannot use.
bool parseMonkeyArguments(const std::vector<std::string>& args, MonkeyOptions& options, std::string& error);

std::string monkeyUsage();

// The command line that runs the same seed again and stops at `step`.
std::string replayCommand(const MonkeyOptions& options, long step);
// The same command up to the step number.
std::string replayPrefix(const MonkeyOptions& options);

}  // namespace kwmonkey
