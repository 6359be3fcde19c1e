#include "kw/file_utils.h"

#include <array>
#include <cerrno>
#include <fstream>
#include <system_error>

#include "kw/log.h"

namespace kw {
namespace {

// Asset names are relative and stay below the resource root, whatever the caller passes.
bool climbsOut(const std::filesystem::path& name) {
  for (const auto& part : name) {
    if (part == "..") return true;
  }
  return false;
}

bool isRegularFile(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

const char* kindOf(const Value& value) {
  switch (value.type()) {
    case Value::Type::Map: return "a dictionary";
    case Value::Type::Vector: return "an array";
    case Value::Type::None: return "nothing";
    default: return "a single value";
  }
}

}  // namespace

FileUtils::FileUtils(std::filesystem::path resourceRoot, Log& log) : root_(std::move(resourceRoot)), log_(log) {}

void FileUtils::setSearchPaths(std::vector<std::string> paths) { searchPaths_ = std::move(paths); }

std::string FileUtils::fullPathForFilename(const std::string& name) const {
  if (name.empty()) return {};
  const std::filesystem::path relative(name);
  if (relative.is_absolute() || relative.has_root_path()) {
    log_.writeOnce("refused:" + name,
                   "Refused asset name \"" + name + "\": asset names are relative to the resources folder");
    return {};
  }
  if (climbsOut(relative)) {
    log_.writeOnce("refused:" + name, "Refused asset name \"" + name + "\": \"..\" may not leave the resources folder");
    return {};
  }
  for (const std::string& searchPath : searchPaths_) {
    const std::filesystem::path candidate = root_ / searchPath / relative;
    if (isRegularFile(candidate)) return candidate.string();
  }
  const std::filesystem::path candidate = root_ / relative;
  return isRegularFile(candidate) ? candidate.string() : std::string();
}

std::optional<std::string> FileUtils::readFile(const std::string& name) const {
  const std::string path = fullPathForFilename(name);
  if (path.empty()) {
    log_.writeOnce("missing:" + name, "Missing file: " + name + " (not found below " + root_.string() + ")");
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    log_.writeOnce("unreadable:" + name, "Cannot read file " + path + ": " + std::generic_category().message(errno));
    return std::nullopt;
  }
  // In large reads: copying a stream buffer into a string stream goes a character at a time,
  // which in the WebAssembly build costs more than parsing what is read.
  std::string contents;
  std::array<char, 16 * 1024> chunk;
  while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || in.gcount() > 0)
    contents.append(chunk.data(), static_cast<std::size_t>(in.gcount()));
  return contents;
}

Value FileUtils::valueFromPlist(const std::string& name) const {
  const std::optional<std::string> text = readFile(name);
  if (!text) return {};
  std::string error;
  std::optional<Value> value = parsePlist(*text, &error);
  if (!value) {
    log_.writeOnce("plist:" + name, "Broken property list " + name + ": " + error);
    return {};
  }
  return std::move(*value);
}

ValueMap FileUtils::dictionaryFromFile(const std::string& name) const {
  const Value value = valueFromPlist(name);
  if (value.type() == Value::Type::Map) return value.asMap();
  if (!value.isNone()) {
    log_.writeOnce("plist-kind:" + name,
                   "Property list " + name + " holds " + kindOf(value) + " where a dictionary was expected");
  }
  return {};
}

ValueVector FileUtils::arrayFromFile(const std::string& name) const {
  const Value value = valueFromPlist(name);
  if (value.type() == Value::Type::Vector) return value.asVector();
  if (!value.isNone()) {
    log_.writeOnce("plist-kind:" + name,
                   "Property list " + name + " holds " + kindOf(value) + " where an array was expected");
  }
  return {};
}

}  // namespace kw
