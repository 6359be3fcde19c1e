#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "harness/game_session.h"
#include "kw/headless/headless_runtime.h"

namespace kwbench {

// A busy moment of the game, played on the headless runtime: the game is brought to it once,
// then each step is one frame of it (that frame's input, then the clock), in cycles of a fixed
// number of frames. Between cycles the moment is set up again, away from the stopwatch, so that
// every cycle shows the same thing.
class FrameMoment {
 public:
  virtual ~FrameMoment();
  FrameMoment(const FrameMoment&) = delete;
  FrameMoment& operator=(const FrameMoment&) = delete;

  const std::string& name() const { return name_; }
  int cycleFrames() const { return cycleFrames_; }
  // The frame of the cycle that the next step plays.
  int frameInCycle() const { return frame_; }
  bool cycleOver() const { return frame_ >= cycleFrames_; }

  // Brings the game to the moment; throws std::runtime_error with the reason when it cannot.
  void bringUp();
  // Back to the first frame of a cycle.
  void restartCycle();
  // One frame: its input and one tick of the clock.
  void step();

  kw::headless::HeadlessRuntime& runtime() { return session_->runtime(); }
  kw::Engine& engine() { return session_->engine(); }

 protected:
  FrameMoment(std::string name, int cycleFrames);
  // The game from its launch to the first frame of the moment.
  virtual void reach() = 0;
  // From the end of a cycle to the start of the next one; nothing for moments that loop.
  virtual void rewind() {}
  // Touches sent in the given frame of the cycle, before its tick.
  virtual void input(int frame) { (void)frame; }
  // Runs frames until `done` holds; throws when it has not within `seconds` of game time.
  void waitFor(const std::function<bool()>& done, double seconds, const std::string& what);

 private:
  std::string name_;
  int cycleFrames_;
  int frame_ = 0;
  std::unique_ptr<kwharness::GameSession> session_;
};

// The moments measured, by name: "strip_scrolling", "question_celebration",
// "pairs_two_cards_turning", "pairs_layer_fading", "jigsaw_piece_dragged".
std::vector<std::string> momentNames();
// The moment of that name, not yet brought up; throws std::invalid_argument for other names.
std::unique_ptr<FrameMoment> makeMoment(const std::string& name);

}  // namespace kwbench
