/*
 * Keeps a child program running behind two pipes and talks to it a line at a time: a command goes
 * out, and the call blocks until one line of JSON is back. Replies are matched to commands by
 * order alone, and bytes read beyond a reply wait in buffer_ for the next call. Waiting closes the
 * child's input and reaps it; a child not waited for is killed on destruction. A separate function
 * gives the program an output that cannot be written and reports how it exits.
 */
#include "driver_process.h"

#include <fcntl.h>
#include <cstdlib>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>

extern char** environ;

namespace kwtest {

DriverProcess::DriverProcess(const std::vector<std::string>& extraArgs, const std::string& stderrFile) {
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("pipe failed");
  // Another program that speaks the driver protocol the same way (the web edition's bridge to a
  // browser) may stand in for the executable.
  const char* standIn = std::getenv("KINDERWINK_DRIVER_EXE");
  // An empty variable counts as unset.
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
  if (!stderrFile.empty())
    posix_spawn_file_actions_addopen(&actions, 2, stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // These pipes are inherited, so the child has to drop the parent's ends: while it held in[1]
  // itself, closing toChild_ would not end its input.
  posix_spawn_file_actions_addclose(&actions, in[1]);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  const int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  // With this write end left open here, send would block for ever after the child's death instead
  // of reading the end of the output.
  close(out[1]);
  if (rc != 0) throw std::runtime_error("cannot start " + program);
  toChild_ = in[1];
  fromChild_ = out[0];
}

DriverProcess::~DriverProcess() {
  // After wait the pid is -1, which kill would take as every process it may signal.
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
    // With "{}\n[1" in the buffer, "{}" is returned and "[1" stays as the start of the next reply.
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
  // Closed before the wait: a child that reads until its input ends would otherwise never finish,
  // and neither would waitpid.
  close(toChild_);
  toChild_ = -1;
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Works only before wait, while the pid still names the child. The number is the word after the
// field name: "VmHWM: 5120 kB" gives 5120.
long DriverProcess::peakResidentKilobytes() const {
  std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
  std::string field;
  while (status >> field) {
    if (field == "VmHWM:") {
      long kilobytes = 0;
      status >> kilobytes;
      return kilobytes;
    }
  }
  throw std::runtime_error("no peak resident size for the driver");
}

int runDriverWithUnwritableReplies(const std::string& input, UnwritableReplies where) {
  int in[2], out[2] = {-1, -1};
  if (pipe(in) != 0) throw std::runtime_error("pipe failed");
  // The whole input waits in the pipe before the driver starts, so writing it cannot meet a
  // driver that has already gone.
  if (input.size() > 60000 || write(in[1], input.data(), input.size()) != static_cast<ssize_t>(input.size()))
    throw std::runtime_error("the input does not fit the pipe");
  // No write end is left for the child to inherit, so its input ends right after the last byte.
  close(in[1]);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  // Writes fail differently in each case: no space left, a bad descriptor, or a broken pipe, which
  // also raises SIGPIPE.
  switch (where) {
    case UnwritableReplies::FullDevice: posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0); break;
    case UnwritableReplies::Closed: posix_spawn_file_actions_addclose(&actions, 1); break;
    case UnwritableReplies::NoReader:
      if (pipe(out) != 0) throw std::runtime_error("pipe failed");
      close(out[0]);  // before the driver starts: no reply can slip into the pipe
      out[0] = -1;
      posix_spawn_file_actions_adddup2(&actions, out[1], 1);
      break;
  }
  std::string exe = KINDERWINK_EXE, mode = "--driver";
  char* argv[] = {exe.data(), mode.data(), nullptr};
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, KINDERWINK_EXE, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  if (out[0] >= 0) close(out[0]);
  if (out[1] >= 0) close(out[1]);
  if (rc != 0) throw std::runtime_error("cannot start " + std::string(KINDERWINK_EXE));
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by a signal, SIGPIPE for one, gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace kwtest
