#include "kw/sdl/desktop_services.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <nlohmann/json.hpp>

#include "kw/file_system.h"
#include "kw/outside_text.h"

namespace kw::sdl {

void ConsoleLog::write(const std::string& line) {
  if (!quiet_) std::fprintf(stderr, "%s\n", printable(line).c_str());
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
// Only a regular file is rotated: whatever else stands in its place is left as it is.
void JsonLinesAnalytics::rotateWhenFull() {
  std::error_code error;
  const auto status = std::filesystem::symlink_status(file_, error);
  if (error || !std::filesystem::is_regular_file(status)) return;
  const std::uintmax_t size = std::filesystem::file_size(file_, error);
  if (error || size < maxBytes_) return;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  std::filesystem::rename(file_, std::filesystem::path(file_.string() + ".1"), error);
  if (error) {
    log_.writeOnce("analytics-rotate:" + file_.string(),
                   "Cannot rotate the analytics log " + file_.string() + ": " + error.message());
  }
}

JsonLinesAnalytics::~JsonLinesAnalytics() {
  if (fd_ >= 0) ::close(fd_);
}

void JsonLinesAnalytics::append(const std::string& what,
                                std::initializer_list<std::pair<const char*, std::string>> fields, const int* value) {
  rotateWhenFull();
  if (fd_ < 0) {
    if (refused_) return;
    std::error_code ignored;
    std::filesystem::create_directories(file_.parent_path(), ignored);
    std::error_code error;
    fd_ = openForAppending(file_, error);
    if (fd_ < 0) {
      // A link, a FIFO or a device in its place is left alone and not tried again.
      refused_ = error == FileError::notRegular;
      log_.writeOnce("analytics:" + file_.string(),
                     "Cannot write the analytics log " + file_.string() + " (" + error.message() + ")");
      return;
    }
  }
  nlohmann::json line{{"time", utcNow()}, {"what", what}};
  for (const auto& [key, text] : fields) line[key] = text;
  if (value) line["value"] = *value;
  const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + '\n';
  // The whole line in one appending write, so that lines of two processes never mix; the loop
  // only finishes a write that a signal cut short.
  std::string_view rest = text;
  while (!rest.empty()) {
    const ssize_t written = ::write(fd_, rest.data(), rest.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) break;
    rest.remove_prefix(static_cast<std::size_t>(written));
  }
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
