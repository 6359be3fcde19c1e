#include "kw/file_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "kw/outside_text.h"

namespace kw {

namespace fs = std::filesystem;

namespace {

// The file a path names: itself, or what its link (chain) leads to.
fs::path fileNamedBy(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_symlink(fs::symlink_status(path, ec))) return path;
  const fs::path resolved = fs::weakly_canonical(path, ec);
  return ec ? path : resolved;
}

// The mode a file created by open(2) with 0666 would get under the process's umask.
mode_t defaultFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

bool writeAll(int fd, std::string_view bytes, const WriteCall& write) {
  while (!bytes.empty()) {
    const ssize_t n = write ? write(fd, bytes.data(), bytes.size()) : ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      errno = ENOSPC;  // a write that takes nothing will take nothing next time either
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

bool replaceFileWith(const fs::path& path, std::string_view bytes, std::string& error, const WriteCall& write) {
  const std::string shown = shortened(path.string());
  const auto failed = [&](const char* step) {
    error = "cannot write " + shown + ": " + step + " failed (" + std::strerror(errno) + ")";
    return false;
  };
  const fs::path target = fileNamedBy(path);
  std::error_code ec;
  const fs::file_status status = fs::status(target, ec);
  if (fs::exists(status) && !fs::is_regular_file(status)) {
    error = "cannot write " + shown + ": it is not a regular file";
    return false;
  }
  std::string temporary = (target.parent_path() / ".partial-XXXXXX").string();
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return failed("creating a temporary file beside it");
  const char* failedStep = nullptr;
  if (::fchmod(fd, defaultFileMode()) != 0)
    failedStep = "setting its permissions";
  else if (!writeAll(fd, bytes, write))
    failedStep = "writing";
  else if (::fsync(fd) != 0)
    failedStep = "syncing";
  const int stepError = errno;
  if (::close(fd) != 0 && !failedStep)
    failedStep = "closing";
  else if (failedStep)
    errno = stepError;
  if (!failedStep && ::rename(temporary.c_str(), target.c_str()) != 0)
    failedStep = "renaming the temporary file onto it";
  if (!failedStep) return true;
  const int why = errno;
  ::unlink(temporary.c_str());
  errno = why;
  return failed(failedStep);
}

}  // namespace kw
