#pragma once

#include <memory>
#include <random>

#include "harness/game_session.h"
#include "kw/geometry.h"
#include "trial_options.h"

namespace kinderwink {
class MainMenuScene;
}

namespace kwlocktrial {

// The game on the headless runtime, standing on the main menu, with a child's hands: taps at
// random moments, on the lock's keys, on the buttons that open it, or anywhere.
class LockSession {
 public:
  explicit LockSession(const TrialOptions& options);

  // The main menu, freshly made, with no fade running.
  void backToMenu();
  // Taps the info button or the showcase button, whichever the hand picks.
  void openLock();
  bool lockOpen();
  // Waits the gap before the child's next tap (random, `tapsPerSecond` on average).
  void waitForNextTap();
  void wait(double seconds);
  void tapKey(int digit);
  void tapAnywhere();
  // True once a parents' corner screen is on stage (or fading in).
  bool cornerShown();
  double time() const { return clock_; }
  std::mt19937_64& hand() { return hand_; }

 private:
  kinderwink::MainMenuScene& menu();
  void tapCentreOf(const class kw::Node& node);

  kwharness::GameSession session_;
  kw::headless::HeadlessRuntime* runtime_;
  std::mt19937_64 hand_;
  std::exponential_distribution<double> gap_;
  double clock_ = 0;  // the child's time, which the frames follow
};

}  // namespace kwlocktrial
