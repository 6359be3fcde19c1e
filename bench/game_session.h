#pragma once

#include <memory>
#include <string>

#include "harness/game_session.h"

namespace kwbench {

// The whole game on the headless runtime, launched as on a device (a 1280×720 frame) with the
// real content pack, played the way a child who knows the answers would. Benchmarks watch its
// frames through the runtime's frame observer.
class GameSession {
 public:
  GameSession();

  kw::headless::HeadlessRuntime& runtime() { return session_.runtime(); }
  kw::Engine& engine() { return session_.engine(); }

  // Starts the application as a device would (the splash comes on).
  void launch();
  // From the splash (after launch()) through the main menu's play button to the strip.
  // False and a message when a screen did not come.
  bool openStrip(std::string& error);
  // From the strip: the button of the category it shows, the sixteen games of that category
  // and back to the strip, which then shows the next category.
  bool playCategory(std::string& error);

 private:
  bool waitForLayer(const std::string& type, double seconds);
  std::string shownLayer();

  static kwharness::SessionOptions unrecorded();

  kwharness::GameSession session_{unrecorded()};
};

}  // namespace kwbench
