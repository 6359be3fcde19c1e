/*
 * Starts, watches and ends the child processes of the window tests: a private X server and the
 * programs shown on it. Both classes start their child through spawn with an environment from
 * environmentWith, keep its pid, and end and reap it in their destructor. A non-empty display_ is
 * the sign that the server came up, and reaped_ marks a pid that must no longer be used.
 */
#include "x_session.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace kwtest {

namespace {
// The result points into the given strings, which must outlive it unchanged; the closing null is
// what the exec family expects.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (auto& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// Takes its lists by value because the call needs writable strings. argv must hold at least the
// program, which is looked up on PATH; -1 means it was not started.
pid_t spawn(std::vector<std::string> argv, std::vector<std::string> env, posix_spawn_file_actions_t* actions) {
  auto args = pointers(argv);
  auto vars = pointers(env);
  pid_t pid = -1;
  if (posix_spawnp(&pid, args[0], actions, nullptr, args.data(), vars.data()) != 0) return -1;
  return pid;
}

// An inherited variable is dropped when an added one has the same name, so a new PATH replaces the
// old instead of standing beside it.
std::vector<std::string> environmentWith(const std::vector<std::string>& added) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string var = *e;
    const std::string name = var.substr(0, var.find('='));
    bool replaced = name == "SDL_VIDEODRIVER";
    for (const auto& a : added) replaced = replaced || a.substr(0, a.find('=')) == name;
    if (!replaced) env.push_back(var);
  }
  env.insert(env.end(), added.begin(), added.end());
  return env;
}
}  // namespace

bool onPath(const std::vector<std::string>& programs) {
  for (const auto& p : programs)
    if (std::system(("command -v '" + p + "' > /dev/null 2>&1").c_str()) != 0) return false;
  return true;
}

XvfbServer::XvfbServer(const std::string& screen) {
  if (!onPath({"Xvfb"})) return;
  int fds[2];
  if (pipe(fds) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Puts the pipe on descriptor 3, where -displayfd tells Xvfb to write the number of the display
  // it picked.
  posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_ = spawn({"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp"}, environmentWith({}), &actions);
  posix_spawn_file_actions_destroy(&actions);
  // With this copy left open, the read below would never see end of file if Xvfb died early, and
  // would hang.
  close(fds[1]);
  std::string number;
  char c = 0;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (pid_ > 0 && !number.empty()) display_ = ":" + number;
}

XvfbServer::~XvfbServer() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

// The DISPLAY prefix covers the first command of the line, not others after a semicolon or pipe.
int XvfbServer::shell(const std::string& line) const {
  const int status = std::system(("DISPLAY=" + display_ + " " + line).c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

BackgroundProgram::BackgroundProgram(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                                     const std::filesystem::path& output) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Must follow the opening of descriptor 1, so that stderr joins the output file.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_ = spawn(argv, environmentWith(environment), &actions);
  posix_spawn_file_actions_destroy(&actions);
}

BackgroundProgram::~BackgroundProgram() {
  if (pid_ <= 0 || reaped_) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

// Polls every 20 ms and checks at least once, even with 0 seconds. After the exit has been
// collected it returns false and leaves status alone.
bool BackgroundProgram::waitForExit(double seconds, int& status) {
  if (pid_ <= 0) return false;
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!reaped_) {
    int raw = 0;
    const pid_t r = waitpid(pid_, &raw, WNOHANG);
    if (r == pid_) {
      reaped_ = true;
      status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
      return true;
    }
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// A check that finds the program ended also collects and drops its status, so ask waitForExit
// first when the status matters.
bool BackgroundProgram::running() {
  int status = 0;
  return pid_ > 0 && !reaped_ && !waitForExit(0, status);
}

void BackgroundProgram::signal(int number) const {
  // Once reaped, the pid may belong to another process.
  if (pid_ > 0 && !reaped_) kill(pid_, number);
}

}  // namespace kwtest
