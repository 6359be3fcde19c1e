#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kw {

// Decoded pixels, 8-bit RGBA, rows top to bottom.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

// A picture decoded elsewhere (by a browser's own decoder, say) and handed over a part at a
// time on the caller's thread, so that no frame carries the whole of it.
class SteppedDecode {
 public:
  virtual ~SteppedDecode() = default;
  // Takes in parts for about `seconds` (at least one when one is ready); true once it is over,
  // whether the pixels are all in or the other decoder gave up.
  virtual bool step(double seconds) = 0;
  // Once step() said it is over: the pixels, or nothing when the other decoder could not make
  // them (the file is then decoded as decode() would, for its outcome and its error).
  virtual std::shared_ptr<const Image> take() = 0;
};

// Turns image files (PNG, JPEG) into pixels.
class ImageDecoder {
 public:
  virtual ~ImageDecoder() = default;
  // Nothing and an error message when the file cannot be decoded.
  virtual std::shared_ptr<const Image> decode(const std::string& fullPath, std::string* error) = 0;
  // True when decode may run on two threads at once (pictures are then decoded ahead of need).
  virtual bool decodesInParallel() const { return false; }
  // Called on a thread other than the main one, when it has decoded its last picture.
  virtual void threadFinished() {}
  // For decoding ahead without a thread: the file decoded in steps, or nothing where this
  // decoder cannot (then decode() is called, in one go). The pixels are decode()'s, or within
  // one step of 255 at the edges of transparency where another decoder rounded otherwise.
  virtual std::unique_ptr<SteppedDecode> decodeInSteps(const std::string& fullPath) {
    (void)fullPath;
    return nullptr;
  }
};

// The picture shown for a file that is missing or broken: a magenta and white checkerboard,
// loud enough to be noticed, of a size that keeps layouts usable.
std::shared_ptr<const Image> placeholderImage();

}  // namespace kw
