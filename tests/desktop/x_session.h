#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace kwtest {

// A private Xvfb server for one test, on the first free display number. Unavailable (and the
// test skipped) where Xvfb is not installed.
class XvfbServer {
 public:
  explicit XvfbServer(const std::string& screen = "1600x900x24");
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  bool running() const { return !display_.empty(); }
  const std::string& display() const { return display_; }  // for DISPLAY, such as ":3"
  // Runs a shell command line against this display; its exit status.
  int shell(const std::string& line) const;

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// A program started in the background with a few variables added to its environment (and
// SDL_VIDEODRIVER taken out, which the test programs set); killed when this goes.
class BackgroundProgram {
 public:
  BackgroundProgram(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                    const std::filesystem::path& output);
  ~BackgroundProgram();
  BackgroundProgram(const BackgroundProgram&) = delete;
  BackgroundProgram& operator=(const BackgroundProgram&) = delete;

  // Waits up to `seconds` for the program to end; true with its exit status (-1 for a signal).
  bool waitForExit(double seconds, int& status);
  bool running();
  void signal(int number) const;

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
};

// True when every one of the programs is on PATH.
bool onPath(const std::vector<std::string>& programs);

}  // namespace kwtest
