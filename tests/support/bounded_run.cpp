/*
 * Runs one program to its end with its three standard streams on pipes: the input is written
 * whole, then both outputs are gathered until they end or the time is up. The two outputs are
 * polled together, so a child that fills one pipe is not left stuck while the other is read. The
 * child is reaped after the loop, killed or not.
 */
#include "bounded_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

extern char** environ;

namespace kwtest {

BoundedRun runBounded(const std::vector<std::string>& args, const std::string& input, std::chrono::seconds deadline) {
  int in[2], out[2], err[2];
  // Close-on-exec keeps the pipe ends out of the child, except the copies made as 0, 1 and 2. A
  // child holding in[1] itself would never see its input end.
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe failed");
  std::vector<std::string> copies = args;
  std::vector<char*> argv;
  for (auto& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  pid_t pid = -1;
  const auto started = std::chrono::steady_clock::now();
  const int rc = posix_spawn(&pid, copies[0].c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  close(out[1]);
  close(err[1]);
  if (rc != 0) throw std::runtime_error("cannot start " + copies[0]);

  // The input is small (a few commands): it fits the pipe, and the end of it is the end of
  // the commands.
  const ssize_t written = write(in[1], input.data(), input.size());
  (void)written;
  close(in[1]);

  BoundedRun run;
  const auto end = started + deadline;
  std::vector<pollfd> open{{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  while (!open.empty()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      run.timedOut = true;
      kill(pid, SIGKILL);
      break;
    }
    // A timeout or an interrupted wait goes back to the deadline check; 0.4 ms left is cut to 0
    // there and counts as over.
    if (poll(open.data(), open.size(), static_cast<int>(left.count())) <= 0) continue;
    // Backwards, so that erasing entry 1 does not move entry 0, still to be visited.
    for (std::size_t i = open.size(); i-- > 0;) {
      if (!open[i].revents) continue;
      char chunk[65536];
      const ssize_t n = read(open[i].fd, chunk, sizeof chunk);
      if (n > 0) {
        (open[i].fd == out[0] ? run.out : run.err).append(chunk, static_cast<std::size_t>(n));
      } else {
        open.erase(open.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
  }
  close(out[0]);
  close(err[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (!run.timedOut && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  return run;
}

}  // namespace kwtest
