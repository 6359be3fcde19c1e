#include "kw/key_value_store.h"

#include <climits>
#include <condition_variable>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "kw/file_system.h"
#include "kw/log.h"

namespace kw {
namespace {

constexpr int kFormat = 1;
// Enough for any real history of broken files; beyond it the file is left where it is.
constexpr int kMaxCorruptCopies = 1000;
// A real store is a few hundred bytes; anything far beyond is not ours and is not read through.
constexpr std::size_t kMaxStoreBytes = 64 * 1024;

using Values = std::map<std::string, int>;

bool fitsInt(const nlohmann::json& value) {
  if (value.is_number_unsigned()) return value.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT_MAX);
  if (!value.is_number_integer()) return false;
  const auto number = value.get<std::int64_t>();
  return number >= INT_MIN && number <= INT_MAX;
}

// The store's values, or nothing and why the text is not a store. Integers only: anything else
// means the file was not written by us and cannot be trusted as a whole.
std::optional<Values> parseStore(const std::string& text, std::string& why) {
  const nlohmann::json document = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (document.is_discarded()) {
    why = text.empty() ? "it is empty" : "it is not complete, valid JSON";
    return std::nullopt;
  }
  const auto format = document.is_object() ? document.find("format") : document.end();
  const auto values = document.is_object() ? document.find("values") : document.end();
  if (format == document.end() || !format->is_number_integer() || *format != kFormat) {
    why = "it is not a format 1 settings file";
    return std::nullopt;
  }
  if (values == document.end() || !values->is_object()) {
    why = "it has no \"values\" object";
    return std::nullopt;
  }
  Values result;
  for (const auto& [key, value] : values->items()) {
    if (!fitsInt(value)) {
      why = "the value of \"" + key + "\" is not a whole number in range";
      return std::nullopt;
    }
    result.emplace(key, value.get<int>());
  }
  return result;
}

std::string whyUnreadable(std::error_code error) {
  if (error == FileError::notRegular) return "it is not a regular file";
  if (error == FileError::tooLarge) return "it is larger than " + std::to_string(kMaxStoreBytes / 1024) + " KB";
  return "it cannot be read (" + error.message() + ")";
}

std::filesystem::path withSuffix(const std::filesystem::path& file, const std::string& suffix) {
  std::filesystem::path result = file;
  result += suffix;
  return result;
}

}  // namespace

// The store's own thread: saves handed over are made one at a time, in order, the newest waiting
// one replacing older waiting ones. Failures are kept for the store's thread to log, since logs
// are not for other threads.
class KeyValueStore::Writer {
 public:
  explicit Writer(KeyValueStore& store) : store_(store), thread_([this] { run(); }) {}
  ~Writer() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();  // what was handed over is saved first
  }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  std::uint64_t handOver(Values values) {
    std::lock_guard lock(mutex_);
    waiting_ = std::move(values);
    waitingNumber_ = ++asked_;
    wake_.notify_all();
    return asked_;
  }

  bool waitForSaves() {
    std::unique_lock lock(mutex_);
    ended_.wait(lock, [this] { return finished_ == asked_; });
    return lastSaved_;
  }

  std::vector<std::string> takeFailures() {
    std::lock_guard lock(mutex_);
    return std::exchange(failures_, {});
  }

 private:
  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return waiting_ || stopping_; });
      if (!waiting_) return;  // stopping, nothing left
      const Values values = std::move(*waiting_);
      const std::uint64_t number = waitingNumber_;
      waiting_.reset();
      lock.unlock();
      std::string failure;
      const bool saved = store_.save(values, failure);
      if (store_.observer_.onSaved) store_.observer_.onSaved(saved, number);
      lock.lock();
      if (!saved) failures_.push_back(std::move(failure));
      lastSaved_ = saved;
      // Saves replaced while waiting ended with the one that replaced them.
      finished_ = waiting_ ? number : asked_;
      ended_.notify_all();
    }
  }

  KeyValueStore& store_;
  std::mutex mutex_;
  std::condition_variable wake_, ended_;
  std::optional<Values> waiting_;
  std::uint64_t waitingNumber_ = 0, asked_ = 0, finished_ = 0;
  bool lastSaved_ = true;
  bool stopping_ = false;
  std::vector<std::string> failures_;
  std::thread thread_;  // last: started once everything it uses exists
};

KeyValueStore::KeyValueStore(FileSystem& fs, std::filesystem::path file, Log& log)
    : fs_(fs), file_(std::move(file)), log_(log) {
  load();
}

KeyValueStore::~KeyValueStore() {
  writer_.reset();
  logBackgroundFailures();
}

int KeyValueStore::getIntegerForKey(const std::string& key, int defaultValue) const {
  const auto found = values_.find(key);
  return found == values_.end() ? defaultValue : found->second;
}

void KeyValueStore::setIntegerForKey(const std::string& key, int value) {
  values_[key] = value;
  if (observer_.onSet) observer_.onSet(key, value);
}

void KeyValueStore::load() {
  // Saves cut short by a crash leave their temporary files behind.
  fs_.removeStaleTemporaries(file_);
  std::error_code error;
  const std::optional<std::string> text = fs_.read(file_, kMaxStoreBytes, error);
  // First start (or a folder not made yet): an empty store, written at the first flush.
  if (!text && (error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory)) return;
  std::string why = error ? whyUnreadable(error) : std::string();
  if (text) {
    if (std::optional<Values> values = parseStore(*text, why)) {
      values_ = std::move(*values);
      return;
    }
  }
  setAside(why);
}

// Keeps the unreadable file for a person to look at and frees its name for a fresh store, which
// is written at the next flush.
void KeyValueStore::setAside(const std::string& why) {
  for (int n = 1; n <= kMaxCorruptCopies; ++n) {
    const std::filesystem::path aside = withSuffix(file_, ".corrupt-" + std::to_string(n));
    if (fs_.exists(aside)) continue;
    if (const std::error_code error = fs_.rename(file_, aside)) {
      log_.write("Settings file " + file_.string() + " is unusable: " + why + "; it could not be moved aside (" +
                 error.message() + "); starting with empty settings");
    } else {
      log_.write("Settings file " + file_.string() + " is unusable: " + why + "; moved it to " + aside.string() +
                 " and started with empty settings");
    }
    return;
  }
  log_.write("Settings file " + file_.string() + " is unusable: " + why +
             "; too many earlier copies to set it aside; starting with empty settings");
}

bool KeyValueStore::flush() {
  if (writer_) writer_->waitForSaves();  // in order: what was handed over goes first
  logBackgroundFailures();
  const bool saved = saveAndLog();
  if (observer_.onFlush) observer_.onFlush(saved);
  return saved;
}

std::uint64_t KeyValueStore::flushInBackground() {
  if (!background_) {
    flush();
    return 0;
  }
  logBackgroundFailures();
  if (!writer_) writer_ = std::make_unique<Writer>(*this);
  const std::uint64_t number = writer_->handOver(values_);
  if (observer_.onFlushAsked) observer_.onFlushAsked(number);
  return number;
}

bool KeyValueStore::waitForSaves() {
  const bool saved = !writer_ || writer_->waitForSaves();
  logBackgroundFailures();
  return saved;
}

void KeyValueStore::logBackgroundFailures() {
  if (!writer_) return;
  for (const std::string& line : writer_->takeFailures()) log_.write(line);
}

bool KeyValueStore::saveAndLog() {
  std::string failure;
  const bool saved = save(values_, failure);
  if (!saved) log_.write(failure);
  return saved;
}

// Write the new file beside the old one, make it durable, then swap it in with one rename and
// make the rename durable. A crash at any point leaves either the old or the new file whole.
// Each save writes a temporary of its own, so two processes saving at once never write into
// each other's file, and nothing planted in the folder is written through.
bool KeyValueStore::save(const Values& values, std::string& failure) {
  const std::filesystem::path folder = file_.parent_path();
  std::filesystem::path temporary;
  const auto failed = [&](const char* step, std::error_code error) {
    failure = "Could not save settings to " + file_.string() + ": " + step + " failed (" + error.message() + ")";
    return false;
  };

  if (!folder.empty()) {
    if (const std::error_code error = fs_.createDirectories(folder)) return failed("creating the folder", error);
  }
  const nlohmann::json document{{"format", kFormat}, {"values", values}};
  const std::string text = document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";

  std::error_code error;
  std::unique_ptr<FileSystem::WriteHandle> handle = fs_.createTemporary(file_, temporary, error);
  if (!handle) return failed("creating the temporary file", error);
  const auto abandon = [&](const char* step, std::error_code stepError) {
    handle.reset();  // closes the descriptor before the file goes
    fs_.remove(temporary);
    return failed(step, stepError);
  };
  if ((error = handle->write(text))) return abandon("writing", error);
  if ((error = handle->sync())) return abandon("syncing the temporary file", error);
  if ((error = handle->close())) return abandon("closing the temporary file", error);
  if ((error = fs_.rename(temporary, file_))) return abandon("renaming the temporary file", error);
  if ((error = fs_.syncDirectory(folder.empty() ? std::filesystem::path(".") : folder))) {
    return failed("syncing the folder", error);
  }
  return true;
}

}  // namespace kw
