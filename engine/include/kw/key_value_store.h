#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>

namespace kw {

class FileSystem;
class Log;

// The settings store: integers by key, kept in one file. A key never written reads 0.
// Saving is atomic: a temporary file is written and synced, renamed over the old one, and the
// folder is synced; a crash or a full disk at any step leaves the old or the new file.
// A file that cannot be read back (truncated, empty, garbage; a folder, a link, a FIFO or a
// device, which are never opened for reading or followed; more than 64 KB) is set aside beside
// the store as "<name>.corrupt-<n>", logged, and replaced by a fresh store; nothing else is lost.
class KeyValueStore {
 public:
  struct Observer {
    std::function<void(const std::string& key, int value)> onSet;
    std::function<void(bool saved)> onFlush;
  };

  KeyValueStore(FileSystem& fs, std::filesystem::path file, Log& log);

  int getIntegerForKey(const std::string& key, int defaultValue = 0) const;
  void setIntegerForKey(const std::string& key, int value);
  // Saves to disk now. False (and logged) when the disk refused; the values stay in memory and
  // the old file stays as it was.
  bool flush();

  const std::map<std::string, int>& values() const { return values_; }
  const std::filesystem::path& file() const { return file_; }
  void setObserver(Observer observer) { observer_ = std::move(observer); }

 private:
  void load();
  void setAside(const std::string& why);
  bool save();

  FileSystem& fs_;
  std::filesystem::path file_;
  Log& log_;
  std::map<std::string, int> values_;
  Observer observer_;
};

}  // namespace kw
