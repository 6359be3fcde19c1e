#include "kw/sdl/desktop_services.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <nlohmann/json.hpp>

namespace kw::sdl {

void ConsoleLog::write(const std::string& line) {
  if (!quiet_) std::fprintf(stderr, "%s\n", line.c_str());
}

namespace {
std::string utcNow() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  gmtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}
}  // namespace

JsonLinesAnalytics::JsonLinesAnalytics(std::filesystem::path file, Log& log, std::uintmax_t maxBytes)
    : file_(std::move(file)), log_(log), maxBytes_(maxBytes) {}

// Asked before every line: the file's size on disk counts, so a log left full by an earlier
// run is rotated by the first line of this one.
void JsonLinesAnalytics::rotateWhenFull() {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(file_, error);
  if (error || size < maxBytes_) return;
  out_.close();
  std::filesystem::rename(file_, std::filesystem::path(file_.string() + ".1"), error);
  if (error) log_.writeOnce("analytics-rotate:" + file_.string(), "Cannot rotate the analytics log " + file_.string() + ": " + error.message());
}

void JsonLinesAnalytics::append(const std::string& what,
                                std::initializer_list<std::pair<const char*, std::string>> fields, const int* value) {
  rotateWhenFull();
  if (!out_.is_open()) {
    std::error_code ignored;
    std::filesystem::create_directories(file_.parent_path(), ignored);
    out_.open(file_, std::ios::app);
    if (!out_) {
      log_.writeOnce("analytics:" + file_.string(), "Cannot write the analytics log " + file_.string());
      return;
    }
  }
  nlohmann::json line{{"time", utcNow()}, {"what", what}};
  for (const auto& [key, text] : fields) line[key] = text;
  if (value) line["value"] = *value;
  out_ << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n' << std::flush;
}

void JsonLinesAnalytics::initialize() { append("init", {}); }

void JsonLinesAnalytics::logScreen(const std::string& name) { append("screen", {{"name", name}}); }

void JsonLinesAnalytics::logEvent(const std::string& category, const std::string& action, const std::string& label,
                                  int value) {
  append("event", {{"category", category}, {"action", action}, {"label", label}}, &value);
}

bool LoggingHost::callStaticVoid(const std::string& method) {
  if (!methods_.empty() && !methods_.count(method)) {
    log_.write("Host request: " + method + " (no such method)");
    return false;
  }
  log_.write("Host request: " + method);
  return true;
}

std::filesystem::path xdgDataHome() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return xdg;
  const char* home = std::getenv("HOME");
  if (!home || !*home) {
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) home = pw->pw_dir;
  }
  return std::filesystem::path(home && *home ? home : "/tmp") / ".local" / "share";
}

}  // namespace kw::sdl
