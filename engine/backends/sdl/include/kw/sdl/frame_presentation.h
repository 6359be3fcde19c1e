#pragma once

#include <cstdint>
#include <optional>

#include "kw/draw_list.h"
#include "kw/geometry.h"

namespace kw::sdl {

// Whether a frame needs drawing and presenting at all. A frame that would put the same quads in
// the same places as the one on screen (same pictures, corners, colours, clips, frame size)
// shows nothing new; the window keeps what it shows, so drawing it again only costs the
// machine's time (on a laptop, its battery). Comparing what the frame draws, rather than
// tracking what changed in the scene, cannot miss a change made by some path nobody marked.
class FramePresentation {
 public:
  // A digest of everything the lists draw at that frame size; equal lists give equal digests.
  static std::uint64_t signature(const DrawList& scene, const DrawList& overlay, Size frame);

  // True when a frame with this signature differs from the one last presented, or the window
  // has lost what it showed.
  bool needsDrawing(std::uint64_t signature) const { return !shown_ || *shown_ != signature; }
  void presented(std::uint64_t signature) { shown_ = signature; }
  // The window's contents are gone or unknown (exposed, shown again, a new surface): the next
  // frame is drawn whatever it holds.
  void invalidate() { shown_.reset(); }

 private:
  std::optional<std::uint64_t> shown_;
};

}  // namespace kw::sdl
