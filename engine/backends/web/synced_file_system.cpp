/*
 * Passes file operations through to the POSIX file system and adds one step: after a folder sync
 * succeeds, it calls the function it was given. Creating, renaming and removing files do not call
 * it, so a caller must finish with syncDirectory for those changes to be followed by that call.
 */
#include "synced_file_system.h"

namespace kw::web {
namespace {

class SyncedFileSystem final : public FileSystem {
 public:
  explicit SyncedFileSystem(std::function<void()> syncFolder)
      : inner_(makePosixFileSystem()), syncFolder_(std::move(syncFolder)) {}

  std::optional<std::string> read(const std::filesystem::path& file, std::size_t limit,
                                  std::error_code& error) override {
    return inner_->read(file, limit, error);
  }
  std::unique_ptr<WriteHandle> createTemporary(const std::filesystem::path& beside, std::filesystem::path& created,
                                               std::error_code& error) override {
    return inner_->createTemporary(beside, created, error);
  }
  void removeStaleTemporaries(const std::filesystem::path& beside) override { inner_->removeStaleTemporaries(beside); }
  std::error_code rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
    return inner_->rename(from, to);
  }
  std::error_code syncDirectory(const std::filesystem::path& folder) override {
    const std::error_code error = inner_->syncDirectory(folder);
    // The hook is told no folder and returns nothing, so the error returned covers the inner sync
    // alone. After a failed sync it is not called.
    if (!error) syncFolder_();
    return error;
  }
  std::error_code remove(const std::filesystem::path& file) override { return inner_->remove(file); }
  std::error_code createDirectories(const std::filesystem::path& folder) override {
    return inner_->createDirectories(folder);
  }
  bool exists(const std::filesystem::path& file) override { return inner_->exists(file); }

 private:
  std::unique_ptr<FileSystem> inner_;
  // Must hold a callable, as calling an empty std::function throws.
  std::function<void()> syncFolder_;
};

}  // namespace

std::unique_ptr<FileSystem> makeSyncedFileSystem(std::function<void()> syncFolder) {
  return std::make_unique<SyncedFileSystem>(std::move(syncFolder));
}

}  // namespace kw::web
