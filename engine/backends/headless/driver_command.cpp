#include "kw/headless/driver_command.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "kw/outside_text.h"

namespace kw::headless {

using nlohmann::json;

namespace {

// Arguments that are wrong; the message goes back in the error reply.
struct BadArguments {
  std::string message;
};

// A string argument; a NUL inside would cut it short wherever it is passed on as a C string.
std::string text(const json& c, const char* field, const std::string& wrong) {
  auto it = c.find(field);
  if (it == c.end() || !it->is_string()) throw BadArguments{wrong};
  std::string value = it->get<std::string>();
  if (value.find('\0') != std::string::npos) throw BadArguments{std::string("'") + field + "' must not hold a NUL"};
  return value;
}

double number(const json& c, const char* field) {
  auto it = c.find(field);
  if (it == c.end() || !it->is_number()) throw BadArguments{std::string("'") + field + "' must be a number"};
  const double v = it->get<double>();
  if (!std::isfinite(v)) throw BadArguments{std::string("'") + field + "' must be finite"};
  return v;
}

double numberOr(const json& c, const char* field, double fallback) {
  return c.contains(field) ? number(c, field) : fallback;
}

int integerOr(const json& c, const char* field, int fallback) {
  if (!c.contains(field)) return fallback;
  const double v = number(c, field);
  if (v != std::floor(v) || std::fabs(v) > std::numeric_limits<int>::max())
    throw BadArguments{std::string("'") + field + "' must be a whole number"};
  return static_cast<int>(v);
}

// A coordinate becomes a float; a double beyond the float range has no float to become.
float coordinate(double v, const char* field) {
  if (std::fabs(v) > std::numeric_limits<float>::max())
    throw BadArguments{std::string("'") + field + "' is out of range"};
  return static_cast<float>(v);
}

Vec2 point(const json& c, const char* field) {
  auto it = c.find(field);
  if (it == c.end() || !it->is_array() || it->size() != 2 || !(*it)[0].is_number() || !(*it)[1].is_number())
    throw BadArguments{std::string("'") + field + "' must be [x, y]"};
  const double x = (*it)[0].get<double>(), y = (*it)[1].get<double>();
  if (!std::isfinite(x) || !std::isfinite(y)) throw BadArguments{std::string("'") + field + "' must be finite"};
  return {coordinate(x, field), coordinate(y, field)};
}

Vec2 xy(const json& c) { return {coordinate(number(c, "x"), "x"), coordinate(number(c, "y"), "y")}; }

// Long enough for any test or tool; short enough that a typo cannot hang the driver for hours.
constexpr double kMaxAdvanceSeconds = 3600;

double seconds(const json& c, const char* field, double fallback) {
  const double s = numberOr(c, field, fallback);
  if (s < 0 || s > kMaxAdvanceSeconds) throw BadArguments{std::string("'") + field + "' must be from 0 to 3600"};
  return s;
}

command::Touch touch(const json& c) {
  const std::string wrongPhase = "'phase' must be began, moved, ended or cancelled";
  const std::string p = text(c, "phase", wrongPhase);
  command::Touch t;
  if (p == "began")
    t.phase = TouchPhase::Began;
  else if (p == "moved")
    t.phase = TouchPhase::Moved;
  else if (p == "ended")
    t.phase = TouchPhase::Ended;
  else if (p == "cancelled")
    t.phase = TouchPhase::Cancelled;
  else
    throw BadArguments{wrongPhase};
  t.at = xy(c);
  t.id = integerOr(c, "id", 0);
  return t;
}

command::Key key(const json& c) {
  if (!c.contains("code")) throw BadArguments{"'code' must be a whole number"};
  return {integerOr(c, "code", 0)};
}

command::Random random(const json& c) {
  auto it = c.find("values");
  if (it == c.end() || !it->is_array()) throw BadArguments{"'values' must be a list of whole numbers"};
  command::Random r;
  for (const json& v : *it) {
    if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > 0xFFFFFFFFLL)
      throw BadArguments{"'values' must hold whole numbers from 0 to 4294967295"};
    r.values.push_back(static_cast<std::uint32_t>(v.get<long long>()));
  }
  return r;
}

command::Screenshot screenshot(const json& c) {
  const std::string wrongPath = "'path' must be a file name";
  std::string path = text(c, "path", wrongPath);
  if (path.empty()) throw BadArguments{wrongPath};
  return {std::move(path)};
}

ParsedCommand byName(const std::string& cmd, const json& c) {
  if (cmd == "advance") return DriverCommand(command::Advance{seconds(c, "seconds", 0)});
  if (cmd == "touch") return DriverCommand(touch(c));
  if (cmd == "tap") return DriverCommand(command::Tap{xy(c)});
  if (cmd == "drag") {
    const Vec2 from = point(c, "from");
    const Vec2 to = point(c, "to");
    return DriverCommand(command::Drag{from, to, seconds(c, "seconds", 0.2)});
  }
  if (cmd == "key") return DriverCommand(key(c));
  if (cmd == "tree") return DriverCommand(command::Tree{});
  if (cmd == "events") return DriverCommand(command::Events{});
  if (cmd == "store") return DriverCommand(command::Store{});
  if (cmd == "random") return DriverCommand(random(c));
  if (cmd == "screenshot") return DriverCommand(screenshot(c));
  if (cmd == "quit") return DriverCommand(command::Quit{});
  return CommandError{CommandError::Kind::UnknownCommand, "unknown command '" + shortened(cmd) + "'"};
}

// No command nests deeper than a list in an object; a line of brackets is refused as soon as it
// goes this deep instead of being built up level by level.
constexpr int kMaxDepth = 16;
struct TooDeep {};

// The parsed line, or a discarded value when it is no JSON; throws TooDeep.
json parseShallow(const std::string& line) {
  const json::parser_callback_t depthCheck = [](int depth, json::parse_event_t event, json&) {
    if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) && depth >= kMaxDepth)
      throw TooDeep{};
    return true;
  };
  return json::parse(line, depthCheck, false);
}

}  // namespace

ParsedCommand parseDriverCommand(const std::string& line) {
  using Kind = CommandError::Kind;
  if (line.size() > kMaxDriverLineBytes)
    return CommandError{Kind::NotAnObject, "a line may hold at most " + std::to_string(kMaxDriverLineBytes) + " bytes"};
  if (line.find('\0') != std::string::npos) return CommandError{Kind::NotAnObject, "a line must not hold a NUL byte"};
  json c;
  try {
    c = parseShallow(line);
  } catch (const TooDeep&) {
    return CommandError{Kind::NotAnObject, "a command nests at most " + std::to_string(kMaxDepth) + " levels deep"};
  }
  if (c.is_discarded()) return CommandError{Kind::NotAnObject, "not a JSON object: " + shortened(line)};
  if (!c.is_object()) return CommandError{Kind::NotAnObject, "a command is a JSON object"};
  auto it = c.find("cmd");
  if (it == c.end() || !it->is_string()) return CommandError{Kind::UnknownCommand, "missing 'cmd'"};
  const auto& cmd = it->get_ref<const std::string&>();
  if (cmd.find('\0') != std::string::npos) return CommandError{Kind::UnknownCommand, "'cmd' must not hold a NUL"};
  try {
    return byName(cmd, c);
  } catch (const BadArguments& bad) {
    return CommandError{Kind::BadArguments, bad.message};
  }
}

}  // namespace kw::headless
