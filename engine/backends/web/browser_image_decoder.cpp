#include "browser_image_decoder.h"

#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>

#include "kw/picture_header.h"
#include "kw/picture_limits.h"

// The browser's decodes in flight, by number. The file's bytes are copied out of the page's
// file system; the decoder is told to leave the pixels as the file has them (no colour
// conversion, no premultiplied alpha). Rows are copied as RGBA straight into the module's
// memory: the copy is made before copyTo returns, and its promise says whether it held.
// clang-format off
EM_JS(int, kw_browser_decode_begin, (const char* path, int jpeg), {
  if (typeof ImageDecoder === "undefined") return 0;
  let bytes;
  try { bytes = FS.readFile(UTF8ToString(path)); } catch (e) { return 0; }
  const all = Module.kwDecodes || (Module.kwDecodes = { next: 1, entries: new Map() });
  const id = all.next++;
  const entry = { state: 0, frame: null, copying: 0 };
  all.entries.set(id, entry);
  try {
    const decoder = new ImageDecoder({ data: bytes, type: jpeg ? "image/jpeg" : "image/png",
                                       premultiplyAlpha: "none", colorSpaceConversion: "none" });
    decoder.decode().then((result) => {
      decoder.close();
      if (all.entries.get(id) !== entry) { result.image.close(); return; }
      entry.frame = result.image;
      entry.state = 1;
    }, () => { decoder.close(); entry.state = -1; });
  } catch (e) {
    entry.state = -1;
  }
  return id;
});
// 0 still decoding, 1 decoded (its width and height given), -1 given up; 2 once every row
// asked for has been copied.
EM_JS(int, kw_browser_decode_state, (int id, int* width, int* height), {
  const entry = Module.kwDecodes.entries.get(id);
  if (!entry || entry.state !== 1) return entry ? entry.state : -1;
  HEAP32[width >> 2] = entry.frame.displayWidth;
  HEAP32[height >> 2] = entry.frame.displayHeight;
  return entry.copying === 0 && entry.copied ? 2 : 1;
});
EM_JS(int, kw_browser_decode_rows, (int id, unsigned char* into, int first, int count), {
  const entry = Module.kwDecodes.entries.get(id);
  if (!entry || entry.state !== 1) return 0;
  const width = entry.frame.displayWidth;
  try {
    entry.copying++;
    entry.frame.copyTo(HEAPU8.subarray(into, into + width * count * 4),
                       { rect: { x: 0, y: first, width: width, height: count }, format: "RGBA" })
      .then(() => { entry.copying--; entry.copied = true; }, () => { entry.copying--; entry.state = -1; });
    return 1;
  } catch (e) {
    entry.copying--;
    entry.state = -1;
    return 0;
  }
});
EM_JS(void, kw_browser_decode_end, (int id), {
  const entry = Module.kwDecodes.entries.get(id);
  if (entry && entry.frame) entry.frame.close();
  Module.kwDecodes.entries.delete(id);
});
// clang-format on

namespace kw::web {
namespace {

// A copy of this many rows takes a millisecond or two for the largest pictures of the pack.
constexpr int kRowsAPart = 64;
// Smaller pictures are decoded here in one go: a few milliseconds at most, less than the
// frames the browser's round trip takes.
constexpr std::uint64_t kFewestPixels = 256 * 1024;

class BrowserDecode final : public SteppedDecode {
 public:
  BrowserDecode(int id, std::uint32_t width, std::uint32_t height) : id_(id), width_(width), height_(height) {}
  ~BrowserDecode() override { kw_browser_decode_end(id_); }
  BrowserDecode(const BrowserDecode&) = delete;
  BrowserDecode& operator=(const BrowserDecode&) = delete;

  bool step(double seconds) override {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point until =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    int width = 0, height = 0;
    const int state = kw_browser_decode_state(id_, &width, &height);
    if (state == 0) return false;
    if (state < 0 || width != static_cast<int>(width_) || height != static_cast<int>(height_)) return giveUp();
    if (nextRow_ == height) {
      if (state == 2) done_ = true;
      return done_;  // the last copies' promises are still to settle
    }
    if (!image_) {
      image_ = std::make_shared<Image>();
      image_->width = width;
      image_->height = height;
      image_->rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    }
    do {
      const int rows = std::min(kRowsAPart, height - nextRow_);
      unsigned char* into =
          image_->rgba.data() + static_cast<std::size_t>(nextRow_) * static_cast<std::size_t>(width) * 4;
      if (!kw_browser_decode_rows(id_, into, nextRow_, rows)) return giveUp();
      nextRow_ += rows;
    } while (nextRow_ < height && Clock::now() < until);
    return false;
  }

  std::shared_ptr<const Image> take() override { return done_ ? image_ : nullptr; }

 private:
  bool giveUp() {
    image_.reset();
    done_ = false;
    return true;
  }

  const int id_;
  const std::uint32_t width_;
  const std::uint32_t height_;
  std::shared_ptr<Image> image_;
  int nextRow_ = 0;
  bool done_ = false;
};

}  // namespace

std::unique_ptr<SteppedDecode> BrowserImageDecoder::decodeInSteps(const std::string& fullPath) {
  const PictureHeader header = readPictureHeaderOfFile(fullPath);
  const bool png = header.format == PictureHeader::Format::png;
  const bool jpeg = header.format == PictureHeader::Format::jpeg;
  if (!header.error.empty() || !(png || jpeg) || !pictureSizeAllowed(header.width, header.height)) return nullptr;
  if (std::uint64_t{header.width} * header.height < kFewestPixels) return nullptr;
  const int id = kw_browser_decode_begin(fullPath.c_str(), jpeg ? 1 : 0);
  if (id == 0) return nullptr;
  return std::make_unique<BrowserDecode>(id, header.width, header.height);
}

}  // namespace kw::web
