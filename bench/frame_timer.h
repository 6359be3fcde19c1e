#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kw/draw_list.h"
#include "kw/engine.h"
#include "kw/sdl/draw_list_renderer.h"
#include "kw/sdl/offscreen_frame.h"

namespace kwbench {

// One frame as the player sees it: the real time from its start to its end (the input handled
// at its start, the game's tick, the drawing), and what was on screen.
struct TimedFrame {
  double seconds = 0;
  double gameTime = 0;         // virtual seconds since the launch
  std::string screen;          // the layer of the running scene, and its game layer when it has one
  std::size_t pictures = 0;    // loaded at the end of the frame
  std::size_t ahead = 0;       // decoded or being decoded ahead of need
  double drawSeconds = 0;      // of `seconds`, what drawing it took
  kw::sdl::RenderStats drawn;  // the renderer's counts, when the frame was drawn
  long diskFaults = 0;         // page faults of the frame's thread that had to read from disk (Linux)
};

// Draws frames with the real renderer into an offscreen frame of the view's size (every
// `drawEvery`th frame; 0 none) and times every frame. Paced, it waits out the rest of each
// 1/60 s as the window's frame loop does, so the game's clock keeps to real time and work done
// between frames (pictures decoded ahead) has the time it would have.
class FrameTimer {
 public:
  FrameTimer(kw::Engine& engine, int drawEvery, bool paced) : engine_(engine), drawEvery_(drawEvery), paced_(paced) {}
  // As the window does: a frame that would draw what the last drawn one did is not drawn.
  void skipUnchanged(bool skip) { skipUnchanged_ = skip; }
  std::size_t framesDrawn() const { return drawnCount_; }
  // Call at the end of every frame.
  void frameEnded();
  // Starts the clock over, so what happened since the last frame is not counted.
  void restart();
  const std::vector<TimedFrame>& frames() const { return frames_; }

 private:
  using Clock = std::chrono::steady_clock;
  std::string screen() const;

  kw::Engine& engine_;
  int drawEvery_;
  bool paced_;
  bool showsSomethingNew();

  kw::sdl::FrameCapture capture_;
  bool skipUnchanged_ = false;
  kw::DrawList list_, none_;
  std::optional<std::uint64_t> shown_;
  std::size_t drawnCount_ = 0;
  Clock::time_point last_ = Clock::now();
  long diskFaultsBefore_ = 0;
  std::vector<TimedFrame> frames_;
};

}  // namespace kwbench
