#include "kw/key_value_store.h"

#include <climits>
#include <nlohmann/json.hpp>
#include <optional>
#include <system_error>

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

KeyValueStore::KeyValueStore(FileSystem& fs, std::filesystem::path file, Log& log)
    : fs_(fs), file_(std::move(file)), log_(log) {
  load();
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
  const bool saved = save();
  if (observer_.onFlush) observer_.onFlush(saved);
  return saved;
}

// Write the new file beside the old one, make it durable, then swap it in with one rename and
// make the rename durable. A crash at any point leaves either the old or the new file whole.
// Each save writes a temporary of its own, so two processes saving at once never write into
// each other's file, and nothing planted in the folder is written through.
bool KeyValueStore::save() {
  const std::filesystem::path folder = file_.parent_path();
  std::filesystem::path temporary;
  const auto failed = [&](const char* step, std::error_code error) {
    log_.write("Could not save settings to " + file_.string() + ": " + step + " failed (" + error.message() + ")");
    return false;
  };

  if (!folder.empty()) {
    if (const std::error_code error = fs_.createDirectories(folder)) return failed("creating the folder", error);
  }
  const nlohmann::json document{{"format", kFormat}, {"values", values_}};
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
