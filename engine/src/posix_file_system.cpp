#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "kw/file_system.h"
#include "temporary_names.h"

namespace kw {
namespace {

std::error_code lastError() { return {errno, std::generic_category()}; }

// Names are tried until one is free; a clash is a one-in-billions event, so this many means the
// folder is not usable at all.
constexpr int kNameAttempts = 100;
// A temporary this old belongs to no save in progress, whoever now has its writer's id.
constexpr std::time_t kAbandonedAfterSeconds = 3600;

class FileErrorCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "kw.file"; }
  std::string message(int value) const override {
    switch (static_cast<FileError>(value)) {
      case FileError::notRegular: return "not a regular file";
      case FileError::tooLarge: return "larger than allowed";
    }
    return "unknown file error";
  }
};

// Retries a call that a signal interrupted before it did anything.
template <class Call>
auto retryOnInterrupt(Call call) {
  for (;;) {
    const auto result = call();
    if (result >= 0 || errno != EINTR) return result;
  }
}

class PosixWriteHandle final : public FileSystem::WriteHandle {
 public:
  explicit PosixWriteHandle(int fd) : fd_(fd) {}
  ~PosixWriteHandle() override {
    if (fd_ >= 0) ::close(fd_);
  }
  PosixWriteHandle(const PosixWriteHandle&) = delete;
  PosixWriteHandle& operator=(const PosixWriteHandle&) = delete;

  std::error_code write(std::string_view data) override {
    if (fd_ < 0) return std::make_error_code(std::errc::bad_file_descriptor);
    // write() may take only part of the data (signals, quotas, pipes); loop until all is out.
    while (!data.empty()) {
      const ssize_t written = retryOnInterrupt([&] { return ::write(fd_, data.data(), data.size()); });
      if (written < 0) return lastError();
      if (written == 0) return std::make_error_code(std::errc::no_space_on_device);
      data.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
  }

  std::error_code sync() override {
    if (fd_ < 0) return std::make_error_code(std::errc::bad_file_descriptor);
    return retryOnInterrupt([&] { return ::fsync(fd_); }) < 0 ? lastError() : std::error_code();
  }

  std::error_code close() override {
    if (fd_ < 0) return std::make_error_code(std::errc::bad_file_descriptor);
    // Never retried: on Linux the descriptor is gone even when close() reports EINTR.
    const int result = ::close(fd_);
    fd_ = -1;
    return result < 0 && errno != EINTR ? lastError() : std::error_code();
  }

 private:
  int fd_;
};

// The rest of an open regular file, refused as soon as it proves longer than `limit`.
std::optional<std::string> readRegular(int fd, std::size_t limit, std::error_code& error) {
  struct stat opened {};
  if (::fstat(fd, &opened) < 0) {
    error = lastError();
    return std::nullopt;
  }
  if (!S_ISREG(opened.st_mode)) {  // swapped for something else since it was looked at
    error = FileError::notRegular;
    return std::nullopt;
  }
  if (opened.st_size < 0 || static_cast<std::uintmax_t>(opened.st_size) > limit) {
    error = FileError::tooLarge;
    return std::nullopt;
  }
  std::string contents;
  char buffer[16384];
  for (;;) {
    const ssize_t got = retryOnInterrupt([&] { return ::read(fd, buffer, sizeof buffer); });
    if (got < 0) {
      error = lastError();
      return std::nullopt;
    }
    if (got == 0) return contents;
    contents.append(buffer, static_cast<std::size_t>(got));
    if (contents.size() > limit) {  // it grew while being read
      error = FileError::tooLarge;
      return std::nullopt;
    }
  }
}

class PosixFileSystem final : public FileSystem {
 public:
  std::optional<std::string> read(const std::filesystem::path& file, std::size_t limit,
                                  std::error_code& error) override {
    error.clear();
    // A FIFO would block the open, a device could be read for ever, a link could lead anywhere:
    // only a regular file is opened, and the open itself neither follows a link nor waits.
    struct stat entry {};
    if (::lstat(file.c_str(), &entry) < 0) {
      error = lastError();
      return std::nullopt;
    }
    if (!S_ISREG(entry.st_mode)) {
      error = FileError::notRegular;
      return std::nullopt;
    }
    const int fd = retryOnInterrupt(
        [&] { return ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC); });
    if (fd < 0) {
      error = errno == ELOOP ? make_error_code(FileError::notRegular) : lastError();
      return std::nullopt;
    }
    std::optional<std::string> contents = readRegular(fd, limit, error);
    ::close(fd);
    return contents;
  }

  std::unique_ptr<WriteHandle> createTemporary(const std::filesystem::path& beside, std::filesystem::path& created,
                                               std::error_code& error) override {
    error.clear();
    const std::filesystem::path folder = beside.parent_path();
    const std::string fileName = beside.filename().string();
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
      created = folder / temporary_names::make(fileName, ::getpid());
      // O_EXCL: a name already taken (by a file, a folder or a planted link) is never opened.
      const int fd = retryOnInterrupt(
          [&] { return ::open(created.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644); });
      if (fd >= 0) return std::make_unique<PosixWriteHandle>(fd);
      if (errno != EEXIST) break;
    }
    error = lastError();
    created.clear();
    return nullptr;
  }

  void removeStaleTemporaries(const std::filesystem::path& beside) override {
    const std::filesystem::path folder = beside.parent_path().empty() ? "." : beside.parent_path();
    DIR* listing = ::opendir(folder.c_str());
    if (!listing) return;
    const std::string fileName = beside.filename().string();
    const std::time_t now = std::time(nullptr);
    while (const dirent* item = ::readdir(listing)) {
      const std::optional<pid_t> writer = temporary_names::writerOf(fileName, item->d_name);
      if (!writer) continue;
      const std::filesystem::path candidate = folder / item->d_name;
      struct stat entry {};
      // Only files we could have made; a folder or a link of that name is somebody else's.
      if (::lstat(candidate.c_str(), &entry) < 0 || !S_ISREG(entry.st_mode)) continue;
      const bool writerGone = ::kill(*writer, 0) < 0 && errno == ESRCH;
      if (writerGone || now - entry.st_mtime > kAbandonedAfterSeconds) ::unlink(candidate.c_str());
    }
    ::closedir(listing);
  }

  std::error_code rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
    return ::rename(from.c_str(), to.c_str()) < 0 ? lastError() : std::error_code();
  }

  std::error_code syncDirectory(const std::filesystem::path& folder) override {
    // The rename lives in the folder's entries; only syncing the folder makes it durable.
    const std::filesystem::path target = folder.empty() ? std::filesystem::path(".") : folder;
    const int fd = retryOnInterrupt([&] { return ::open(target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (fd < 0) return lastError();
    const int result = retryOnInterrupt([&] { return ::fsync(fd); });
    const std::error_code error = result < 0 ? lastError() : std::error_code();
    ::close(fd);
    return error;
  }

  std::error_code remove(const std::filesystem::path& file) override {
    return ::unlink(file.c_str()) < 0 ? lastError() : std::error_code();
  }

  std::error_code createDirectories(const std::filesystem::path& folder) override {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return error;
  }

  bool exists(const std::filesystem::path& file) override {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(file, error));
  }
};

}  // namespace

const std::error_category& fileErrorCategory() {
  static const FileErrorCategory category;
  return category;
}

std::unique_ptr<FileSystem> makePosixFileSystem() { return std::make_unique<PosixFileSystem>(); }

int openForAppending(const std::filesystem::path& file, std::error_code& error) {
  error.clear();
  // O_NONBLOCK: opening a FIFO that nobody reads fails at once instead of waiting for a reader.
  const int fd = retryOnInterrupt([&] {
    return ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
  });
  if (fd < 0) {
    // ELOOP: the name is a link; ENXIO: a FIFO without a reader, or a device.
    error = errno == ELOOP || errno == ENXIO ? make_error_code(FileError::notRegular) : lastError();
    return -1;
  }
  struct stat opened {};
  if (::fstat(fd, &opened) < 0) {
    error = lastError();
  } else if (!S_ISREG(opened.st_mode)) {
    error = FileError::notRegular;
  } else {
    return fd;
  }
  ::close(fd);
  return -1;
}

}  // namespace kw
