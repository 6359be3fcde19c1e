#include "kw/texture.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "kw/file_utils.h"
#include "kw/log.h"
#include "kw/picture_header.h"
#include "kw/picture_limits.h"

namespace kw {
namespace {

std::shared_ptr<Texture> placeholderTexture(std::string name) {
  auto texture = TextureCache::fromImage(std::move(name), placeholderImage());
  texture->placeholder = true;
  return texture;
}

}  // namespace

std::uint64_t Texture::nextSerial() {
  static std::atomic<std::uint64_t> last{0};
  return ++last;
}

std::shared_ptr<const Image> Texture::pixels() const {
  if (image) return image;
  const auto from = source.lock();
  return from ? from->reload(name) : nullptr;
}

void Texture::releasePixels() const {
  if (!source.expired()) image.reset();
}

// Reads a picture the cache loaded once again, from the file it came from then.
class TextureCache::FileReloader final : public PixelSource {
 public:
  FileReloader(TextureCache& cache, Log& log) : cache_(cache), log_(log) {}

  std::shared_ptr<const Image> reload(const std::string& name) override {
    std::string error = "the file is gone";
    std::shared_ptr<const Image> image = cache_.decodeAgain(name, error);
    if (image && image->width > 0 && image->height > 0) return image;
    log_.writeOnce("picture unreadable again:" + name, "Cannot read " + name + " again (" + error + ")");
    return nullptr;
  }

 private:
  TextureCache& cache_;
  Log& log_;
};

TextureCache::TextureCache(FileUtils& files, ImageDecoder& decoder, Log& log)
    : files_(files), decoder_(decoder), reloader_(std::make_shared<FileReloader>(*this, log)), log_(log) {}

TextureCache::~TextureCache() = default;

std::shared_ptr<Texture> TextureCache::load(const std::string& name) {
  if (const auto found = textures_.find(name); found != textures_.end()) return found->second;

  std::shared_ptr<Texture> texture;
  const std::string path = files_.fullPathForFilename(name);
  if (path.empty()) {
    log_.writeOnce("missing picture:" + name, "Missing picture: " + (name.empty() ? "(no name)" : name));
    texture = placeholderTexture(name);
  } else if (auto sized = sizedFromHeader(name, path)) {
    texture = std::move(sized);
  } else {
    std::string error;
    std::shared_ptr<const Image> image = decode(name, path, error);
    if (image && image->width > 0 && image->height > 0) {
      texture = fromImage(name, std::move(image));
      texture->source = reloader_;
    } else {
      if (error.empty()) error = "the decoder returned no pixels";
      log_.writeOnce("broken picture:" + name, "Broken picture: " + name + " (" + error + ")");
      texture = placeholderTexture(name);
    }
  }
  // Placeholders are cached too, so a missing file is looked for and reported only once.
  textures_.emplace(name, texture);
  return texture;
}

std::shared_ptr<Texture> TextureCache::fromImage(std::string name, std::shared_ptr<const Image> image) {
  if (!image) return placeholderTexture(std::move(name));
  auto texture = std::make_shared<Texture>();
  texture->name = std::move(name);
  texture->width = image->width;
  texture->height = image->height;
  texture->image = std::move(image);
  return texture;
}

std::shared_ptr<const Image> TextureCache::decode(const std::string& name, const std::string& path,
                                                  std::string& error) {
  const auto ahead = prefetched_.find(name);
  if (ahead == prefetched_.end()) return decoder_.decode(path, &error);
  const std::shared_ptr<BackgroundDecoder::Job> job = std::move(ahead->second);
  prefetched_.erase(ahead);
  BackgroundDecoder::Result result = background_->take(*job);
  error = std::move(result.error);
  return std::move(result.image);
}

std::shared_ptr<Texture> TextureCache::sizedFromHeader(const std::string& name, const std::string& path) {
  // Without a thread to decode ahead, the pixels would be decoded inside the frame that first
  // shows them: better in the screen change, as any other picture.
  if (!decodedWhenDrawn_.contains(name) || !decoder_.decodesInParallel()) return nullptr;
  const PictureHeader header = readPictureHeaderOfFile(path);
  if (!header.error.empty() || !pictureSizeAllowed(header.width, header.height)) return nullptr;
  auto texture = std::make_shared<Texture>();
  texture->name = name;
  texture->width = static_cast<int>(header.width);
  texture->height = static_cast<int>(header.height);
  texture->source = reloader_;
  return texture;
}

std::shared_ptr<const Image> TextureCache::decodeAgain(const std::string& name, std::string& error) {
  const std::string path = files_.fullPathForFilename(name);
  if (path.empty()) return nullptr;
  return decode(name, path, error);
}

void TextureCache::decodeWhenDrawn(const std::vector<std::string>& names) {
  decodedWhenDrawn_.insert(names.begin(), names.end());
}

void TextureCache::prefetch(const std::vector<std::string>& names) {
  if (ownThread_ && !decoder_.decodesInParallel()) return;  // on the caller's thread any decoder will do
  std::unordered_map<std::string, std::shared_ptr<BackgroundDecoder::Job>> next;
  for (const std::string& name : names) {
    if (next.contains(name)) continue;
    // A picture loaded by its size alone still wants its pixels until it is first drawn.
    if (const auto loaded = textures_.find(name);
        loaded != textures_.end() &&
        (loaded->second->image || loaded->second->deviceHandle || loaded->second->placeholder))
      continue;
    if (const auto queued = prefetched_.find(name); queued != prefetched_.end()) {
      next.emplace(name, std::move(queued->second));
      continue;
    }
    // Names the file utilities would refuse (and say so) are left for load() to report.
    if (name.empty() || name.front() == '/' || name.find("..") != std::string::npos) continue;
    const std::string path = files_.fullPathForFilename(name);
    if (path.empty()) continue;  // missing: load() reports it when it is asked for
    if (!background_) background_ = std::make_unique<BackgroundDecoder>(decoder_, ownThread_);
    next.emplace(name, background_->start(path));
  }
  prefetched_ = std::move(next);
}

bool TextureCache::decodeAhead(double seconds, double longestSeconds) {
  return background_ && background_->decodeQueued(seconds, longestSeconds);
}

void TextureCache::removeUnused() {
  // The cache's own reference is the only one left for textures nobody draws.
  std::erase_if(textures_, [](const auto& entry) { return entry.second.use_count() == 1; });
}

std::size_t TextureCache::inUse() const {
  return static_cast<std::size_t>(std::count_if(textures_.begin(), textures_.end(),
                                                [](const auto& entry) { return entry.second.use_count() > 1; }));
}

}  // namespace kw
