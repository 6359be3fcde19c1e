#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "kw/geometry.h"
#include "kw/texture.h"

namespace kw {

class FileUtils;
class Log;

// One picture cut out of a sprite sheet. `rect` is in texture pixels, origin top left, with the
// width and height of the upright picture; when `rotated` the packer stored it a quarter turn
// counter-clockwise, so it covers rect.height × rect.width pixels of the sheet.
struct SpriteFrame {
  std::string name;
  std::shared_ptr<Texture> texture;
  Rect rect;
  bool rotated = false;
  Vec2 offset;        // of the trimmed picture's centre from the original's centre, y up
  Size originalSize;  // the untrimmed size; a sprite's content size
};

// Sprite sheets as texture-packing tools export them: an XML property list with "frames"
// (frame, offset, rotated, sourceColorRect, sourceSize; or the textureRect/spriteOffset
// family of keys) and "metadata" naming the texture.
class SpriteFrameCache {
 public:
  SpriteFrameCache(FileUtils& files, TextureCache& textures, Log& log);

  // Adds every frame of the sheet; the texture is the metadata's file name, looked up beside
  // the property list. A missing or broken sheet adds nothing and is logged once.
  void addSpriteFramesWithFile(const std::string& plistName);
  void addSpriteFramesWithFile(const std::string& plistName, const std::string& textureName);
  // Nothing when no loaded sheet has the frame (logged once per name).
  std::shared_ptr<SpriteFrame> getSpriteFrameByName(const std::string& name);
  void removeSpriteFrames();
  std::size_t size() const { return frames_.size(); }

  // Sheets the screens to come will add, in place of any named before. A frame loop with time
  // to spare reads them ahead (readExpectedSheet), and what it read is kept while the sheets
  // are named, so that adding one does not read and parse its file again (in the WebAssembly
  // build that took longer than the rest of a game's building); adding is no different after.
  void expectSheets(const std::vector<std::string>& plistNames);
  // Reads one expected sheet: true when it did, false when none is left to read.
  bool readExpectedSheet();

 private:
  // A sheet as its file has it: each frame's geometry or what is wrong with it, in the order
  // they are added, or what is wrong with the whole sheet; logged when the sheet is added.
  struct ReadSheet {
    struct Entry {
      SpriteFrame frame;
      std::string problem;
    };
    std::string problem;
    std::string textureName;  // the one its metadata names
    std::vector<Entry> entries;
  };
  void addFrames(const std::string& plistName, const std::string* textureName);
  // The sheet's frames as its file has them, before its texture is loaded; nothing when the
  // file gave no dictionary (FileUtils has said why).
  std::optional<ReadSheet> readSheet(const std::string& plistName) const;
  void addRead(const std::string& plistName, const ReadSheet& sheet, const std::string* textureName);

  FileUtils& files_;
  TextureCache& textures_;
  Log& log_;
  std::unordered_map<std::string, std::shared_ptr<SpriteFrame>> frames_;
  std::deque<std::string> toRead_;
  std::unordered_map<std::string, ReadSheet> readAhead_;
};

}  // namespace kw
