#include "kw/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "kw/file_system.h"

namespace kw {

FolderLock::FolderLock(const std::filesystem::path& lockFile) {
  // Not through a link, and never waiting on whatever else may stand at that name.
  fd_ = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    error_ = errno == ELOOP || errno == ENXIO ? make_error_code(FileError::notRegular)
                                              : std::error_code(errno, std::generic_category());
    return;
  }
  struct stat opened {};
  if (::fstat(fd_, &opened) < 0 || !S_ISREG(opened.st_mode)) {
    error_ = FileError::notRegular;
    ::close(fd_);
    fd_ = -1;
    return;
  }
  int result;
  do {
    result = ::flock(fd_, LOCK_EX | LOCK_NB);
  } while (result < 0 && errno == EINTR);
  if (result == 0) {
    state_ = State::held;
    return;
  }
  if (errno == EWOULDBLOCK) {
    state_ = State::heldElsewhere;
  } else {
    error_ = std::error_code(errno, std::generic_category());
  }
  ::close(fd_);
  fd_ = -1;
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace kw
