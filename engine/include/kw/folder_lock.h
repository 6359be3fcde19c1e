#pragma once

#include <filesystem>
#include <system_error>

namespace kw {

// Keeps a folder to one process at a time: an exclusive lock (flock) on a file in it, taken at
// construction and held while the object lives. The kernel lets it go however the process
// ends, so a crash never leaves the folder locked. The descriptor is not inherited by programs
// the process starts (a browser opened for a link must not keep the folder).
class FolderLock {
 public:
  enum class State {
    held,           // this process has the folder
    heldElsewhere,  // another process has it
    unavailable,    // the lock file cannot be made or opened (see error())
  };

  explicit FolderLock(const std::filesystem::path& lockFile);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  State state() const { return state_; }
  const std::error_code& error() const { return error_; }

 private:
  int fd_ = -1;
  State state_ = State::unavailable;
  std::error_code error_;
};

}  // namespace kw
