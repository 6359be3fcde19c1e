#include "driver_process.h"

#include <cstdlib>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

extern char** environ;

namespace kwtest {

DriverProcess::DriverProcess(const std::vector<std::string>& extraArgs) {
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("pipe failed");
  // Another program that speaks the driver protocol the same way (the web edition's bridge to a
  // browser) may stand in for the executable.
  const char* standIn = std::getenv("KINDERWINK_DRIVER_EXE");
  const std::string program = standIn && *standIn ? standIn : KINDERWINK_EXE;
  std::vector<std::string> args{program, "--driver"};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, in[1]);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  const int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  close(out[1]);
  if (rc != 0) throw std::runtime_error("cannot start " + program);
  toChild_ = in[1];
  fromChild_ = out[0];
}

DriverProcess::~DriverProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (toChild_ >= 0) close(toChild_);
  if (fromChild_ >= 0) close(fromChild_);
}

nlohmann::json DriverProcess::send(const std::string& line) {
  const std::string data = line + "\n";
  if (write(toChild_, data.data(), data.size()) != static_cast<ssize_t>(data.size()))
    throw std::runtime_error("the driver stopped reading");
  for (;;) {
    const auto nl = buffer_.find('\n');
    if (nl != std::string::npos) {
      std::string reply = buffer_.substr(0, nl);
      buffer_.erase(0, nl + 1);
      return nlohmann::json::parse(reply);
    }
    char chunk[65536];
    const ssize_t n = read(fromChild_, chunk, sizeof chunk);
    if (n <= 0) throw std::runtime_error("the driver closed its output");
    buffer_.append(chunk, static_cast<std::size_t>(n));
  }
}

int DriverProcess::wait() {
  close(toChild_);
  toChild_ = -1;
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace kwtest
