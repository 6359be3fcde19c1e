// Any settings file opens: either its values are taken, or it is set aside with one log line.
// Whatever was taken saves and reads back as the same values.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "kw/file_system.h"
#include "kw/key_value_store.h"
#include "kw/log.h"

namespace {

// Files in memory: nothing the fuzzer does touches the disk.
class MemoryDisk final : public kw::FileSystem {
 public:
  std::map<std::filesystem::path, std::string> files;

  std::optional<std::string> read(const std::filesystem::path& file, std::size_t limit,
                                  std::error_code& error) override {
    const auto found = files.find(file);
    if (found == files.end()) {
      error = std::make_error_code(std::errc::no_such_file_or_directory);
      return std::nullopt;
    }
    if (found->second.size() > limit) {
      error = kw::FileError::tooLarge;
      return std::nullopt;
    }
    error.clear();
    return found->second;
  }
  std::unique_ptr<WriteHandle> createTemporary(const std::filesystem::path& beside, std::filesystem::path& created,
                                               std::error_code& error) override {
    error.clear();
    created = beside.string() + ".tmp-" + std::to_string(++temporaries_);
    return std::make_unique<Handle>(files[created]);
  }
  void removeStaleTemporaries(const std::filesystem::path&) override {}
  std::error_code rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
    const auto found = files.find(from);
    if (found == files.end()) return std::make_error_code(std::errc::no_such_file_or_directory);
    files[to] = std::move(found->second);
    files.erase(from);
    return {};
  }
  std::error_code syncDirectory(const std::filesystem::path&) override { return {}; }
  std::error_code remove(const std::filesystem::path& file) override {
    files.erase(file);
    return {};
  }
  std::error_code createDirectories(const std::filesystem::path&) override { return {}; }
  bool exists(const std::filesystem::path& file) override { return files.count(file) > 0; }

 private:
  int temporaries_ = 0;

  class Handle final : public WriteHandle {
   public:
    explicit Handle(std::string& file) : file_(file) { file_.clear(); }
    std::error_code write(std::string_view data) override {
      file_ += data;
      return {};
    }
    std::error_code sync() override { return {}; }
    std::error_code close() override { return {}; }

   private:
    std::string& file_;
  };
};

struct CountingLog final : kw::Log {
  int lines = 0;
  void write(const std::string&) override { ++lines; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path file = "/data/settings.json";
  MemoryDisk disk;
  disk.files[file] = std::string(reinterpret_cast<const char*>(data), size);
  CountingLog log;
  kw::KeyValueStore store(disk, file, log);
  const bool setAside = disk.files.count("/data/settings.json.corrupt-1") > 0;
  if (log.lines != (setAside ? 1 : 0)) std::abort();  // one line exactly when refused
  if (setAside && !store.values().empty()) std::abort();
  if (!store.flush()) std::abort();

  CountingLog again;
  const kw::KeyValueStore reread(disk, file, again);
  if (again.lines != 0 || reread.values() != store.values()) std::abort();
  return 0;
}
