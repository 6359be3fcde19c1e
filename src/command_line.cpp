#include "command_line.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace kinderwink {

namespace {
std::optional<kw::Size> parseFrame(const std::string& text) {
  const auto x = text.find('x');
  if (x == std::string::npos) return std::nullopt;
  int w = 0, h = 0;
  const char* begin = text.data();
  auto [p1, e1] = std::from_chars(begin, begin + x, w);
  auto [p2, e2] = std::from_chars(begin + x + 1, begin + text.size(), h);
  if (e1 != std::errc{} || e2 != std::errc{} || p1 != begin + x || p2 != begin + text.size()) return std::nullopt;
  if (w < 64 || h < 64 || w > 16384 || h > 16384) return std::nullopt;
  return kw::Size{static_cast<float>(w), static_cast<float>(h)};
}

std::optional<std::uint64_t> parseSeed(const std::string& text) {
  std::uint64_t v = 0;
  auto [p, e] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (e != std::errc{} || p != text.data() + text.size()) return std::nullopt;
  return v;
}

std::optional<double> parseSeconds(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || !std::isfinite(v) || v < 0 || v > 86400) return std::nullopt;
  return v;
}

// Options that take no value, and where each one's switch is.
bool* flagOf(LaunchOptions& o, const std::string& name) {
  if (name == "--driver") return &o.driver;
  if (name == "--help" || name == "-h") return &o.help;
  if (name == "--version") return &o.version;
  if (name == "--about") return &o.about;
  if (name == "--sound-off") return &o.soundOff;
  if (name == "--fullscreen") return &o.fullscreen;
  if (name == "--kiosk") return &o.kiosk;
  if (name == "--hold-screensaver") return &o.holdScreensaver;
  if (name == "--first-frame-time") return &o.firstFrameTime;
  if (name == "--ad-placeholders") return &o.adPlaceholders;
  return nullptr;
}

// Reads the value of one option into `o`; false with `error` set when the value is not one.
bool takeValue(LaunchOptions& o, const std::string& name, const std::string& value, std::string& error) {
  if (name == "--frame") {
    o.frame = parseFrame(value);
    if (!o.frame) error = "--frame takes WIDTHxHEIGHT from 64x64 to 16384x16384, for example 1280x720";
    return o.frame.has_value();
  }
  if (name == "--seed") {
    o.seed = parseSeed(value);
    if (!o.seed) error = "--seed takes a whole number";
    return o.seed.has_value();
  }
  if (name == "--screenshot-after") {
    o.screenshotAfter = parseSeconds(value);
    if (!o.screenshotAfter) error = "--screenshot-after takes seconds, for example 1 or 2.5";
    return o.screenshotAfter.has_value();
  }
  if (name == "--data-dir")
    o.dataDir = value;
  else if (name == "--resources")
    o.resources = value;
  else if (name == "--screenshot-path")
    o.screenshotPath = value;
  return true;
}

bool takesValue(const std::string& name) {
  return name == "--frame" || name == "--seed" || name == "--data-dir" || name == "--resources" ||
         name == "--screenshot-after" || name == "--screenshot-path" || isSettingName(name);
}
}  // namespace

std::optional<LaunchOptions> parseCommandLine(const std::vector<std::string>& args, std::string& error) {
  LaunchOptions o;
  std::vector<std::string> settingArgs;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // "--name=value" and "--name value" are the same option.
    std::string name = args[i];
    std::optional<std::string> value;
    if (const auto equals = name.find('='); name.starts_with("--") && equals != std::string::npos) {
      value = name.substr(equals + 1);
      name.erase(equals);
    }
    if (bool* flag = flagOf(o, name)) {
      if (value) {
        error = name + " takes no value";
        return std::nullopt;
      }
      *flag = true;
      continue;
    }
    if (!takesValue(name)) {
      error = "unknown option '" + name + "' (see --help)";
      return std::nullopt;
    }
    if (!value) {
      if (i + 1 >= args.size()) {
        error = name + " needs a value";
        return std::nullopt;
      }
      value = args[++i];
    }
    if (isSettingName(name)) {
      settingArgs.push_back(name);
      settingArgs.push_back(*value);
    } else if (!takeValue(o, name, *value, error)) {
      return std::nullopt;
    }
  }
  if (o.screenshotAfter.has_value() != !o.screenshotPath.empty()) {
    error = "--screenshot-after and --screenshot-path go together";
    return std::nullopt;
  }
  if (o.driver && o.firstFrameTime) {
    error = "--first-frame-time is for the window; the driver draws no frames of its own";
    return std::nullopt;
  }
  if (o.driver && (o.kiosk || o.holdScreensaver)) {
    error = "--kiosk and --hold-screensaver are for the window";
    return std::nullopt;
  }
  if (o.driver && o.screenshotAfter) {
    error = "--screenshot-after is for the window; the driver has its screenshot command";
    return std::nullopt;
  }
  if (!applySettingArguments(o.settings, settingArgs, error)) return std::nullopt;
  if (o.soundOff) o.settings.soundOn = false;
  return o;
}

std::string usage() {
  return "Usage: kinderwink [options]\n"
         "Opens the game in a window (F11 or Alt+Enter: full screen; Escape or Backspace: back;\n"
         "on the main menu, hold Escape or Backspace for two seconds to quit).\n"
         "Every option with a value may also be written --option=VALUE.\n"
         "\n"
         "  --frame WxH                window or frame size in pixels (window default: 80 % of the\n"
         "                             screen at the game's shape; driver default 1280x720)\n"
         "  --fullscreen               start in full screen\n"
         "  --kiosk                    full screen, keyboard kept by the window, and the back key\n"
         "                             never quits (end it by closing the window or with SIGTERM)\n"
         "  --hold-screensaver         keep the screensaver and screen blanking off while running\n"
         "  --data-dir DIR             folder for the settings store and the analytics log\n"
         "                             (window default: $XDG_DATA_HOME/kinderwink, that is\n"
         "                             ~/.local/share/kinderwink; driver default: a fresh temporary one)\n"
         "  --resources DIR            folder that holds the asset folder 2x\n"
         "  --sound-off                start with the game's sound switched off\n"
         "  --seed N                   seed of the random source (driver default 1)\n"
         "  --ad-placeholders          draw labelled stand-ins where the host would show ads\n"
         "  --screenshot-after S       with --screenshot-path P: after S seconds of play, write a\n"
         "  --screenshot-path P        PNG of the window to P and exit 0\n"
         "  --first-frame-time         print \"first-frame SECONDS\" (the monotonic clock when the\n"
         "                             first frame was shown) and exit 0; for start-up timing\n"
         "  --driver                   run headless and read automation commands from standard input\n"
         "  --about                    the sources and licences of the pictures, fonts and voices\n"
         "  --help, --version\n"
         "\n"
         "The game's settings:\n" +
         settingsUsage();
}

}  // namespace kinderwink
