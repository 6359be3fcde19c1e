#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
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
    std::function<void(const std::string& key, int value)> onSet = {};
    // After a save made by flush, on its caller's thread.
    std::function<void(bool saved)> onFlush = {};
    // When flushInBackground hands over the values, on its caller's thread, with the save's number.
    std::function<void(std::uint64_t save)> onFlushAsked = {};
    // When the store's own thread has made a save durable (or failed), on that thread: the
    // number of the newest save it held.
    std::function<void(bool saved, std::uint64_t save)> onSaved = {};
  };

  KeyValueStore(FileSystem& fs, std::filesystem::path file, Log& log);
  // Saves asked for in the background are finished first.
  ~KeyValueStore();
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  int getIntegerForKey(const std::string& key, int defaultValue = 0) const;
  void setIntegerForKey(const std::string& key, int value);
  // Saves to disk now. False (and logged) when the disk refused; the values stay in memory and
  // the old file stays as it was.
  bool flush();
  // Hands the values as they are now to the store's own thread, which saves them exactly as
  // flush does, and returns at once: a frame never waits for the disk. Saves are made one at a
  // time in the order asked; values handed over while an earlier save runs wait for it, and
  // newer ones waiting replace older ones (they hold everything those held). A kill at any
  // moment leaves the values last saved or some being saved. Without setSavesInBackground
  // (true) this is flush. Returns the save's number (1, 2, ...), or 0 when it saved at once.
  std::uint64_t flushInBackground();
  // Waits until every save handed over so far has ended; false when the last one failed.
  bool waitForSaves();
  // Whether flushInBackground saves on the store's own thread (the window's frames) or at once
  // (the headless runtime, whose tests read the file right after a step).
  void setSavesInBackground(bool background) { background_ = background; }

  const std::map<std::string, int>& values() const { return values_; }
  const std::filesystem::path& file() const { return file_; }
  void setObserver(Observer observer) { observer_ = std::move(observer); }

 private:
  class Writer;

  void load();
  void setAside(const std::string& why);
  // Saves `values`; a failure is described in `failure`, for the caller to log on its thread.
  bool save(const std::map<std::string, int>& values, std::string& failure);
  bool saveAndLog();
  void logBackgroundFailures();

  FileSystem& fs_;
  std::filesystem::path file_;
  Log& log_;
  std::map<std::string, int> values_;
  Observer observer_;
  bool background_ = false;
  std::unique_ptr<Writer> writer_;  // started by the first save in the background
};

}  // namespace kw
