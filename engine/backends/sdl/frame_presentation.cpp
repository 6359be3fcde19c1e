/*
 * Boils a frame down to one 64-bit number, so that two frames can be compared without keeping
 * their lists. The frame size goes in first, then the scene and the overlay, each list with its
 * quads and clips in order; the same values in another order generally give another digest.
 */
#include "kw/sdl/frame_presentation.h"

#include <cstring>

#include "kw/texture.h"

namespace kw::sdl {

namespace {

// FNV-1a over 64-bit words, each mixed in whole: fast, and a change of one bit anywhere
// changes the digest.
class Digest {
 public:
  void add(std::uint64_t v) {
    state_ ^= v;
    state_ *= 0x100000001b3ull;
    // Multiplying carries changes only towards the high bits; this brings them back down.
    state_ ^= state_ >> 29;
  }
  void add(float v) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);  // the web toolchain's library has no std::bit_cast
    add(static_cast<std::uint64_t>(bits));
  }
  void add(Vec2 v) {
    add(v.x);
    add(v.y);
  }
  void add(const Rect& r) {
    add(r.origin);
    add(r.size.width);
    add(r.size.height);
  }
  std::uint64_t value() const { return state_; }

 private:
  std::uint64_t state_ = 0xcbf29ce484222325ull;
};

void addQuad(Digest& d, const DrawQuad& q) {
  // The serial stands for the picture, with 0 for a quad without one.
  d.add(q.texture ? q.texture->serial : 0);
  d.add(q.source);
  for (const Vec2& corner : q.corners) d.add(corner);
  // Colour fills bits 0 to 31 and the flags bits 32 to 35: opaque red with no flag set gives
  // 0xff0000ff.
  d.add(static_cast<std::uint64_t>(q.color.r) | static_cast<std::uint64_t>(q.color.g) << 8 |
        static_cast<std::uint64_t>(q.color.b) << 16 | static_cast<std::uint64_t>(q.color.a) << 24 |
        static_cast<std::uint64_t>(q.sourceRotated) << 32 | static_cast<std::uint64_t>(q.flippedX) << 33 |
        static_cast<std::uint64_t>(q.flippedY) << 34 | static_cast<std::uint64_t>(q.affine) << 35);
  d.add(static_cast<std::uint64_t>(static_cast<std::int64_t>(q.clip)));
}

void addList(Digest& d, const DrawList& list) {
  // The count marks where a list ends, so a quad moved from the scene's end to the overlay's start
  // still changes what is hashed.
  d.add(static_cast<std::uint64_t>(list.quads.size()));
  for (const DrawQuad& q : list.quads) addQuad(d, q);
  d.add(static_cast<std::uint64_t>(list.clips.size()));
  for (const Rect& clip : list.clips) d.add(clip);
}

}  // namespace

std::uint64_t FramePresentation::signature(const DrawList& scene, const DrawList& overlay, Size frame) {
  Digest d;
  d.add(frame.width);
  d.add(frame.height);
  addList(d, scene);
  addList(d, overlay);
  return d.value();
}

}  // namespace kw::sdl
