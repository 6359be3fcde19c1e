#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace kw {

// Why a file was refused without being read through.
enum class FileError {
  notRegular = 1,  // a folder, a link, a FIFO, a device
  tooLarge,        // more bytes than the reader allows
};
const std::error_category& fileErrorCategory();
inline std::error_code make_error_code(FileError e) { return {static_cast<int>(e), fileErrorCategory()}; }

// The few file operations a durable save needs, one call per step, so that tests can fail or
// "crash" at any step.
class FileSystem {
 public:
  class WriteHandle {
   public:
    virtual ~WriteHandle() = default;
    virtual std::error_code write(std::string_view data) = 0;
    virtual std::error_code sync() = 0;  // fsync
    virtual std::error_code close() = 0;
  };

  virtual ~FileSystem() = default;
  // The whole file, when it is a regular file (not through a link) of at most `limit` bytes;
  // anything else is refused at once (FileError), without waiting on it or reading it through.
  virtual std::optional<std::string> read(const std::filesystem::path& file, std::size_t limit,
                                          std::error_code& error) = 0;
  // Creates a new, empty file beside `beside` under a name no other file has and that no other
  // save will pick ("<beside>.tmp-..."), never through a link; its path goes to `created`.
  virtual std::unique_ptr<WriteHandle> createTemporary(const std::filesystem::path& beside,
                                                       std::filesystem::path& created, std::error_code& error) = 0;
  // Removes the files createTemporary made beside `beside` for saves that can no longer
  // finish (their process is gone); nothing else.
  virtual void removeStaleTemporaries(const std::filesystem::path& beside) = 0;
  virtual std::error_code rename(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
  virtual std::error_code syncDirectory(const std::filesystem::path& folder) = 0;
  virtual std::error_code remove(const std::filesystem::path& file) = 0;
  virtual std::error_code createDirectories(const std::filesystem::path& folder) = 0;
  virtual bool exists(const std::filesystem::path& file) = 0;
};

// The real disk, through POSIX calls.
std::unique_ptr<FileSystem> makePosixFileSystem();

// Opens a regular file for appending, making it when missing: never through a link and never
// waiting on a FIFO. The descriptor (close-on-exec), or -1 and the reason.
int openForAppending(const std::filesystem::path& file, std::error_code& error);

}  // namespace kw

namespace std {
template <>
struct is_error_code_enum<kw::FileError> : true_type {};
}  // namespace std
