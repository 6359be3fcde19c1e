/*
 * Checks a web address, starts a program with it and returns without waiting for that program,
 * keeping the child's pid. Finished children are collected at the next open or on destruction; one
 * still running at destruction is left alone.
 */
#include "kw/sdl/xdg_link_opener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "kw/engine.h"
#include "kw/log.h"
#include "kw/outside_text.h"
#include "kw/web_address.h"

extern char** environ;

namespace kw::sdl {

XdgLinkOpener::XdgLinkOpener(Log* log, std::string program, Spawn spawn)
    : log_(log), program_(std::move(program)), spawn_(std::move(spawn)) {}

XdgLinkOpener::~XdgLinkOpener() { reapFinished(); }

void XdgLinkOpener::open(const std::string& url) {
  reapFinished();
  std::string why;
  if (!isOpenableWebAddress(url, why)) {
    // The address itself may hold control characters; the log gets only the reason.
    report("Link refused (" + why + "); nothing was opened");
    return;
  }
  std::string error;
  const pid_t pid = spawn_ ? spawn_({program_, url}, error) : -1;
  // Zero and negative values must stay out of running_, since waitpid would read them as a process
  // group or any child.
  if (pid <= 0) {
    report("Cannot start " + program_ + " to open " + url + ": " + (error.empty() ? "no spawn" : error));
    return;
  }
  running_.push_back(pid);
}

void XdgLinkOpener::reapFinished() {
  // Without waiting: the opener may still be starting a browser when the game quits.
  std::erase_if(running_, [](pid_t pid) {
    int status = 0;
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    // waitpid gives 0 for a child still running, which stays listed; ECHILD means there is no such
    // child to wait for, so its pid is dropped too.
    return r == pid || (r < 0 && errno == ECHILD);
  });
}

void XdgLinkOpener::report(const std::string& line) {
  if (log_)
    log_->write(line);
  else if (Engine::hasCurrent())
    engine().log().write(line);
  else
    std::fprintf(stderr, "%s\n", printable(line).c_str());
}

pid_t XdgLinkOpener::posixSpawn(const std::vector<std::string>& argv, std::string& error) {
  if (argv.empty()) {
    error = "nothing to start";
    return -1;
  }
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  // The pointers lead into argv's own strings, which must stay unchanged until the spawn call
  // returns.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int rc = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns the error number itself, so errno is not consulted.
  if (rc != 0) {
    error = std::strerror(rc);
    return -1;
  }
  return pid;
}

}  // namespace kw::sdl
