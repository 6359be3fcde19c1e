#include "kw/sprite_frame_cache.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <string_view>

#include "kw/file_utils.h"
#include "kw/log.h"
#include "kw/number_text.h"
#include "kw/value.h"

namespace kw {
namespace {

// Reads the braces-and-commas geometry strings of texture packers: "{a,b}" and
// "{{a,b},{c,d}}", with any spaces. Anything else is refused rather than guessed at.
class GeometryReader {
 public:
  explicit GeometryReader(std::string_view text) : text_(text) {}

  std::optional<Vec2> pair() {
    if (!expect('{')) return std::nullopt;
    const auto a = number();
    if (!a || !expect(',')) return std::nullopt;
    const auto b = number();
    if (!b || !expect('}')) return std::nullopt;
    return Vec2{*a, *b};
  }

  std::optional<Rect> rect() {
    if (!expect('{')) return std::nullopt;
    const auto origin = pair();
    if (!origin || !expect(',')) return std::nullopt;
    const auto size = pair();
    if (!size || !expect('}')) return std::nullopt;
    return Rect{*origin, {size->x, size->y}};
  }

  bool atEnd() {
    skipSpaces();
    return position_ == text_.size();
  }

 private:
  void skipSpaces() {
    while (position_ < text_.size() && (text_[position_] == ' ' || text_[position_] == '\t')) ++position_;
  }

  bool expect(char c) {
    skipSpaces();
    if (position_ >= text_.size() || text_[position_] != c) return false;
    ++position_;
    return true;
  }

  std::optional<float> number() {
    skipSpaces();
    if (position_ < text_.size() && text_[position_] == '+') ++position_;
    const char* begin = text_.data() + position_;
    const RealReading r = readReal(begin, text_.data() + text_.size());
    if (!r.ok || !std::isfinite(r.value) || std::fabs(r.value) > std::numeric_limits<float>::max()) return std::nullopt;
    position_ += static_cast<std::size_t>(r.end - begin);
    return static_cast<float>(r.value);
  }

  std::string_view text_;
  std::size_t position_ = 0;
};

std::optional<Vec2> parsePair(const std::string& text) {
  GeometryReader reader(text);
  const auto value = reader.pair();
  return value && reader.atEnd() ? value : std::nullopt;
}

std::optional<Rect> parseRect(const std::string& text) {
  GeometryReader reader(text);
  const auto value = reader.rect();
  return value && reader.atEnd() ? value : std::nullopt;
}

const Value* find(const ValueMap& map, const char* key) {
  const auto found = map.find(key);
  return found == map.end() ? nullptr : &found->second;
}

// Reads one frame's entry, remembering the first thing wrong with it.
class FrameReader {
 public:
  explicit FrameReader(const ValueMap& entry) : entry_(entry) {}

  Rect requiredRect(const char* key) {
    const Value* value = find(entry_, key);
    if (!value) {
      problem(std::string("no \"") + key + "\"");
      return {};
    }
    const auto rect = parseRect(value->asString());
    if (!rect || rect->size.width < 0 || rect->size.height < 0) {
      problem(std::string("bad \"") + key + "\" \"" + value->asString() + "\"");
      return {};
    }
    return *rect;
  }

  Vec2 optionalPair(const char* key, Vec2 fallback) {
    const Value* value = find(entry_, key);
    if (!value) return fallback;
    const auto pair = parsePair(value->asString());
    if (!pair) {
      problem(std::string("bad \"") + key + "\" \"" + value->asString() + "\"");
      return fallback;
    }
    return *pair;
  }

  Size optionalSize(const char* key, Size fallback) {
    const Vec2 pair = optionalPair(key, {fallback.width, fallback.height});
    return {pair.x, pair.y};
  }

  float number(const char* key) {
    const Value* value = find(entry_, key);
    if (!value) {
      problem(std::string("no \"") + key + "\"");
      return 0;
    }
    return static_cast<float>(value->asDouble());
  }

  bool flag(const char* key) {
    const Value* value = find(entry_, key);
    return value && value->asBool();
  }

  const std::string& failure() const { return failure_; }

 private:
  void problem(std::string what) {
    if (failure_.empty()) failure_ = std::move(what);
  }

  const ValueMap& entry_;
  std::string failure_;
};

// Format 0: loose numbers.
void readFormat0(FrameReader& reader, SpriteFrame& frame) {
  frame.rect = {{reader.number("x"), reader.number("y")}, {reader.number("width"), reader.number("height")}};
  frame.offset = {reader.number("offsetX"), reader.number("offsetY")};
  frame.originalSize = {std::abs(reader.number("originalWidth")), std::abs(reader.number("originalHeight"))};
}

// Formats 1 and 2: "frame", "offset", "sourceSize"; format 2 adds "rotated".
void readFormat12(FrameReader& reader, SpriteFrame& frame, bool hasRotation) {
  frame.rect = reader.requiredRect("frame");
  frame.rotated = hasRotation && reader.flag("rotated");
  frame.offset = reader.optionalPair("offset", {});
  frame.originalSize = reader.optionalSize("sourceSize", frame.rect.size);
}

// Format 3: "textureRect" places the picture; "spriteSize" is its upright size.
void readFormat3(FrameReader& reader, SpriteFrame& frame) {
  const Rect textureRect = reader.requiredRect("textureRect");
  frame.rect = {textureRect.origin, reader.optionalSize("spriteSize", textureRect.size)};
  frame.rotated = reader.flag("textureRotated");
  frame.offset = reader.optionalPair("spriteOffset", {});
  frame.originalSize = reader.optionalSize("spriteSourceSize", frame.rect.size);
}

// A frame reaching past its sheet would sample pixels that belong to nothing.
bool fitsTexture(const SpriteFrame& frame) {
  if (!frame.texture || frame.texture->placeholder) return true;
  const float width = frame.rotated ? frame.rect.size.height : frame.rect.size.width;
  const float height = frame.rotated ? frame.rect.size.width : frame.rect.size.height;
  return frame.rect.origin.x >= 0 && frame.rect.origin.y >= 0 &&
         frame.rect.origin.x + width <= static_cast<float>(frame.texture->width) &&
         frame.rect.origin.y + height <= static_cast<float>(frame.texture->height);
}

// The texture named by the sheet lives beside it: "common/lulu.plist" names "lulu.png", which
// is "common/lulu.png". Sheets without the name use their own name with ".png".
std::string textureNameFor(const std::string& plistName, const ValueMap& metadata) {
  const std::filesystem::path plist(plistName);
  const Value* named = find(metadata, "textureFileName");
  if (!named || named->asString().empty()) named = find(metadata, "realTextureFileName");
  if (!named || named->asString().empty()) return std::filesystem::path(plist).replace_extension(".png").string();
  return (plist.parent_path() / named->asString()).generic_string();
}

}  // namespace

SpriteFrameCache::SpriteFrameCache(FileUtils& files, TextureCache& textures, Log& log)
    : files_(files), textures_(textures), log_(log) {}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistName) { addFrames(plistName, nullptr); }

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistName, const std::string& textureName) {
  addFrames(plistName, &textureName);
}

void SpriteFrameCache::addFrames(const std::string& plistName, const std::string* textureName) {
  if (const auto kept = readAhead_.find(plistName); kept != readAhead_.end()) {
    addRead(plistName, kept->second, textureName);
    return;
  }
  if (const std::optional<ReadSheet> sheet = readSheet(plistName)) addRead(plistName, *sheet, textureName);
}

std::optional<SpriteFrameCache::ReadSheet> SpriteFrameCache::readSheet(const std::string& plistName) const {
  const ValueMap file = files_.dictionaryFromFile(plistName);
  if (file.empty()) return std::nullopt;  // missing or broken: FileUtils has said so
  ReadSheet sheet;
  const Value* frames = find(file, "frames");
  if (!frames || frames->type() != Value::Type::Map) {
    sheet.problem = "Sprite sheet " + plistName + " has no \"frames\" dictionary; nothing added";
    return sheet;
  }
  static const Value noMetadata;
  const Value* metadataValue = find(file, "metadata");
  const ValueMap& metadata = (metadataValue ? *metadataValue : noMetadata).asMap();
  const Value* formatValue = find(metadata, "format");
  const int format = formatValue ? formatValue->asInt() : 0;
  if (format < 0 || format > 3) {
    sheet.problem = "Sprite sheet " + plistName + " has format " + std::to_string(format) + "; only 0 to 3 are read";
    return sheet;
  }
  sheet.textureName = textureNameFor(plistName, metadata);
  for (const auto& [name, entry] : frames->asMap()) {
    FrameReader reader(entry.asMap());
    ReadSheet::Entry& read = sheet.entries.emplace_back();
    read.frame.name = name;
    if (format == 0) readFormat0(reader, read.frame);
    if (format == 1 || format == 2) readFormat12(reader, read.frame, format == 2);
    if (format == 3) readFormat3(reader, read.frame);
    read.problem = entry.type() != Value::Type::Map ? "not a dictionary" : reader.failure();
  }
  return sheet;
}

void SpriteFrameCache::addRead(const std::string& plistName, const ReadSheet& sheet, const std::string* textureName) {
  if (!sheet.problem.empty()) {
    log_.writeOnce("sheet:" + plistName, sheet.problem);
    return;
  }
  const std::shared_ptr<Texture> texture = textures_.load(textureName ? *textureName : sheet.textureName);
  for (const ReadSheet::Entry& read : sheet.entries) {
    auto frame = std::make_shared<SpriteFrame>(read.frame);
    frame->texture = texture;
    std::string problem = read.problem;
    if (problem.empty() && !fitsTexture(*frame)) problem = "reaches outside " + texture->name;
    if (!problem.empty()) {
      log_.writeOnce("frame:" + plistName + ":" + frame->name,
                     "Sprite sheet " + plistName + ": frame " + frame->name + " skipped (" + problem + ")");
      continue;
    }
    frames_.insert_or_assign(frame->name, std::move(frame));
  }
}

void SpriteFrameCache::expectSheets(const std::vector<std::string>& plistNames) {
  std::erase_if(readAhead_, [&](const auto& kept) {
    return std::find(plistNames.begin(), plistNames.end(), kept.first) == plistNames.end();
  });
  toRead_.clear();
  for (const std::string& name : plistNames)
    if (!readAhead_.contains(name) && std::find(toRead_.begin(), toRead_.end(), name) == toRead_.end())
      toRead_.push_back(name);
}

bool SpriteFrameCache::readExpectedSheet() {
  if (toRead_.empty()) return false;
  const std::string name = std::move(toRead_.front());
  toRead_.pop_front();
  // A sheet not there yet (its files still on their way) or whose file gives nothing is read
  // when it is added, and says why then.
  if (!files_.isFileExist(name)) return true;
  if (std::optional<ReadSheet> sheet = readSheet(name)) readAhead_.insert_or_assign(name, std::move(*sheet));
  return true;
}

std::shared_ptr<SpriteFrame> SpriteFrameCache::getSpriteFrameByName(const std::string& name) {
  const auto found = frames_.find(name);
  if (found != frames_.end()) return found->second;
  log_.writeOnce("missing frame:" + name, "Missing sprite frame: " + name);
  return nullptr;
}

void SpriteFrameCache::removeSpriteFrames() { frames_.clear(); }

}  // namespace kw
