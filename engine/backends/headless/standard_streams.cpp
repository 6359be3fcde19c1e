#include "kw/headless/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

namespace kw::headless {

namespace {
bool isOpen(int fd) { return fcntl(fd, F_GETFD) != -1; }

// Opens /dev/null until it lands on `fd` (the lowest free number is always taken).
void fillWithNull(int fd) {
  while (!isOpen(fd)) {
    const int opened = open("/dev/null", O_RDWR);
    if (opened < 0) return;
    if (opened > fd) {
      close(opened);
      return;
    }
  }
}
}  // namespace

bool prepareStandardStreams(std::string& error) {
  const bool outputOpen = isOpen(STDOUT_FILENO);
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) fillWithNull(fd);
  std::signal(SIGPIPE, SIG_IGN);
  if (!outputOpen) {
    error = "standard output is closed; the driver's replies would have nowhere to go";
    return false;
  }
  return true;
}

}  // namespace kw::headless
