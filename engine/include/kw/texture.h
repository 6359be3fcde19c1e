#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "kw/background_decoder.h"
#include "kw/image.h"

namespace kw {

class FileUtils;
class Log;

// Decodes a picture's file again, for a renderer that needs pixels another one let go of.
class PixelSource {
 public:
  virtual ~PixelSource() = default;
  // Nothing when the file can no longer be read.
  virtual std::shared_ptr<const Image> reload(const std::string& name) = 0;
};

// A picture in memory. The renderer keeps its own copy on the device in `deviceHandle`; a
// picture read from a file lets go of its pixels once that copy is made, so a picture on screen
// is held once, not twice.
struct Texture {
  std::string name;  // the asset name asked for, as shown by the driver's tree
  int width = 0;
  int height = 0;
  bool placeholder = false;
  // Null once let go of; pixels() then decodes them again.
  mutable std::shared_ptr<const Image> image;
  std::weak_ptr<PixelSource> source;  // set for pictures read from files
  mutable std::shared_ptr<void> deviceHandle;
  // Unique for the process's life: a picture made later at the same address has another, so
  // whoever compares frames can tell them apart.
  std::uint64_t serial = nextSerial();

  // The pixels, decoded again from the file (and not kept) when they were let go of; nothing
  // when that is no longer possible.
  std::shared_ptr<const Image> pixels() const;
  // Lets go of the pixels when they can be decoded again; pictures made from pixels (text,
  // placeholders) keep theirs.
  void releasePixels() const;

  static std::uint64_t nextSerial();
};

// Loads each picture once while it is in use. Missing or broken files give the placeholder
// picture, with one logged line per file.
class TextureCache {
 public:
  TextureCache(FileUtils& files, ImageDecoder& decoder, Log& log);
  ~TextureCache();

  std::shared_ptr<Texture> load(const std::string& name);
  // A texture made from pixels (text, generated pictures); not cached.
  static std::shared_ptr<Texture> fromImage(std::string name, std::shared_ptr<const Image> image);
  // Forgets textures no sprite holds any more.
  void removeUnused();
  std::size_t size() const { return textures_.size(); }
  // Textures that something besides the cache still holds (a sprite, a button, a sheet's frame).
  std::size_t inUse() const;

  // Starts decoding these pictures in the background, in this order, when the decoder can; a
  // later load() takes the pixels from there, with the same outcome (and the same log lines)
  // as decoding them itself. Replaces the previous list: pictures of that one that this one
  // does not name and that were not loaded yet are dropped.
  void prefetch(const std::vector<std::string>& names);
  std::size_t prefetchedCount() const { return prefetched_.size(); }
  // For a frame loop that decodes ahead itself, where threads are missing or dear: no thread is
  // started, and the pictures of the list are decoded only in the time decodeAhead is given.
  // Call before the first prefetch.
  void decodeAheadOnCallersThread() { ownThread_ = false; }
  // Decodes pictures of that list here, in order, for about `seconds` (see
  // BackgroundDecoder::decodeQueued); true while some are left. Nothing to do with a thread.
  bool decodeAhead(double seconds, double longestSeconds);

  bool isDecodedAhead(const std::string& name) const { return prefetched_.contains(name); }

  // Pictures a screen builds long before it shows them (a celebration's sheets): where pictures
  // can be decoded ahead, load() gives them their size from the file's header and no pixels,
  // which are decoded when the picture is first drawn, from a prefetch when one named it. A
  // file whose header cannot be read is loaded as any other, with the same outcome.
  void decodeWhenDrawn(const std::vector<std::string>& names);

 private:
  std::shared_ptr<const Image> decode(const std::string& name, const std::string& path, std::string& error);
  std::shared_ptr<Texture> sizedFromHeader(const std::string& name, const std::string& path);
  // A picture's pixels once more: from a prefetch when one is under way, else from its file.
  std::shared_ptr<const Image> decodeAgain(const std::string& name, std::string& error);

  class FileReloader;

  FileUtils& files_;
  ImageDecoder& decoder_;
  std::shared_ptr<FileReloader> reloader_;  // textures hold it weakly
  Log& log_;
  std::unordered_map<std::string, std::shared_ptr<Texture>> textures_;
  std::unordered_map<std::string, std::shared_ptr<BackgroundDecoder::Job>> prefetched_;
  std::unordered_set<std::string> decodedWhenDrawn_;
  std::unique_ptr<BackgroundDecoder> background_;  // started by the first prefetch
  bool ownThread_ = true;
};

}  // namespace kw
