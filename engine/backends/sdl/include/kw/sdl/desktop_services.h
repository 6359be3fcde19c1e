#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>

#include "kw/log.h"
#include "kw/services.h"

namespace kw::sdl {

// Log lines to standard error.
class ConsoleLog final : public Log {
 public:
  explicit ConsoleLog(bool quiet = false) : quiet_(quiet) {}
  void write(const std::string& line) override;

 private:
  bool quiet_;
};

// Analytics kept on this machine: one JSON object per line, appended to a file. A line holds
// the time (UTC), what happened and its fields; no device, user or install identifiers.
//   {"time":"2026-01-02T10:00:00Z","what":"screen","name":"SCREEN: Selection"}
//   {"time":...,"what":"event","category":...,"action":...,"label":...,"value":0}
//
// The file is capped: once it holds maxBytes, it becomes FILE.1 (replacing the one before) and a
// fresh file begins, so the log keeps recent play and never more than twice the cap.
class JsonLinesAnalytics final : public Analytics {
 public:
  static constexpr std::uintmax_t kMaxBytes = 1024 * 1024;

  // The folder is made when missing; a file that cannot be written is logged once and the
  // lines are dropped. Only a regular file is appended to: a link in its place is not followed
  // and a FIFO is not waited on.
  JsonLinesAnalytics(std::filesystem::path file, Log& log, std::uintmax_t maxBytes = kMaxBytes);
  ~JsonLinesAnalytics() override;
  JsonLinesAnalytics(const JsonLinesAnalytics&) = delete;
  JsonLinesAnalytics& operator=(const JsonLinesAnalytics&) = delete;
  void initialize() override;
  void logScreen(const std::string& name) override;
  void logEvent(const std::string& category, const std::string& action, const std::string& label, int value) override;
  const std::filesystem::path& file() const { return file_; }

 private:
  void append(const std::string& what, std::initializer_list<std::pair<const char*, std::string>> fields,
              const int* value = nullptr);
  void rotateWhenFull();
  std::filesystem::path file_;
  Log& log_;
  std::uintmax_t maxBytes_;
  int fd_ = -1;
  bool refused_ = false;  // something other than a file is in its place: not tried again
};

// A host without an activity: each request is logged ("Host request: NAME"). With a list of
// methods only those exist; without one every method does.
class LoggingHost final : public HostBridge {
 public:
  explicit LoggingHost(Log& log, std::set<std::string> methods = {}) : log_(log), methods_(std::move(methods)) {}
  bool callStaticVoid(const std::string& method) override;

 private:
  Log& log_;
  std::set<std::string> methods_;
};

// Links are logged and not opened (for runs where no browser should start).
class LoggingLinks final : public LinkOpener {
 public:
  explicit LoggingLinks(Log& log) : log_(log) {}
  void open(const std::string& url) override { log_.write("Link not opened: " + url); }

 private:
  Log& log_;
};

// $XDG_DATA_HOME when it is an absolute path, else ~/.local/share.
std::filesystem::path xdgDataHome();

}  // namespace kw::sdl
