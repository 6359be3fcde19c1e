#include "trial_options.h"

#include <charconv>
#include <cmath>

namespace kwlocktrial {
namespace {

template <class Number>
bool readNumber(const std::string& text, Number& out) {
  const auto result = std::from_chars(text.data(), text.data() + text.size(), out);
  return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

}  // namespace

std::string trialUsage() {
  return "usage: kinderwink_locktrial [--openings N] [--children N] [--taps-per-second R] [--seed N] "
         "[--resources DIR]\n"
         "  --openings N         openings of the lock in each per-opening trial (default 100000)\n"
         "  --children N         children who tap at random until they get in (default 100; 0 skips)\n"
         "  --taps-per-second R  how fast the children tap (default 12)\n"
         "  --seed N             seed of the game and of the children's hands (default 1)\n"
         "  --resources DIR      folder that holds 2x (default: the build's content pack)\n";
}

bool parseTrialArguments(const std::vector<std::string>& args, TrialOptions& options, std::string& error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& flag = args[i];
    if (i + 1 >= args.size()) {
      error = flag.rfind("--", 0) == 0 ? flag + " needs a value" : "unexpected argument " + flag;
      return false;
    }
    const std::string& value = args[++i];
    bool good = true;
    if (flag == "--openings")
      good = readNumber(value, options.openings) && options.openings > 0;
    else if (flag == "--children")
      good = readNumber(value, options.children) && options.children >= 0;
    else if (flag == "--seed")
      good = readNumber(value, options.seed);
    else if (flag == "--taps-per-second")
      good = readNumber(value, options.tapsPerSecond) && std::isfinite(options.tapsPerSecond) &&
             options.tapsPerSecond > 0 && options.tapsPerSecond <= 60;
    else if (flag == "--resources")
      options.resources = value;
    else {
      error = "unknown option " + flag;
      return false;
    }
    if (!good) {
      error = "bad value for " + flag + ": " + value +
              (flag == "--taps-per-second" ? " (a number above 0, at most 60)" : " (a whole number)");
      return false;
    }
  }
  return true;
}

}  // namespace kwlocktrial
