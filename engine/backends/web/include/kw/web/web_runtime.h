#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "kw/application.h"
#include "kw/engine.h"

namespace kw::web {

class TimedImageDecoder;
class HeldLog;
struct ServiceTimes;

struct WebOptions {
  std::filesystem::path dataDir = "/data";            // mounted on the browser's storage by the page
  std::filesystem::path resourceRoot = "/resources";  // the folder that holds "2x", filled by the page
  std::optional<std::uint64_t> seed;                  // none: the browser's random source
  bool recordEvents = false;  // keep the event stream (analytics, sounds, scenes) for a test to take
};

// The game in a browser page: SDL's renderer on the page's canvas (WebGL), SDL_mixer sound
// through Web Audio, touches with their own ids (the mouse is touch 0), Escape and the
// browser's back gesture as the back key. The frame loop runs on the browser's animation
// frames; a hidden tab sends the application to the background. The page (see the page
// script) supplies the storage, the files and the screens around the game.
class WebRuntime {
 public:
  // Starts SDL's video; throws std::runtime_error with the reason when it cannot.
  explicit WebRuntime(WebOptions options);
  ~WebRuntime();
  WebRuntime(const WebRuntime&) = delete;
  WebRuntime& operator=(const WebRuntime&) = delete;

  Engine& engine() { return *engine_; }

  // Launches the application and hands the frame loop to the browser; returns at once. When
  // the game ends the loop stops, the store is saved and synced, and the page is told.
  void start(std::unique_ptr<Application> app);

  // The browser's back gesture: the back key, pressed and released, in the next frame. Escape
  // ends the game (on the main menu) only when held, as on the desktop; a gesture cannot be
  // held, so the end it asks for goes through at once.
  void pressBack();

  // What a test or the page may ask of the running game: the scene on screen as the driver's
  // tree reply, the store's values, and where a design point is on the page (CSS pixels).
  std::string describeScene();
  std::string describeStore();
  std::string takeEvents();  // the driver's events reply; empty unless recordEvents
  // How long frames took to make (milliseconds, from the events to the present): count, the
  // longest, the median, the 95th percentile, how many went over 1/60 s and the ten longest of
  // those with the screen each ended on.
  std::string frameTimes();
  std::string pagePoint(float x, float y);

 private:
  class Loop;
  WebOptions options_;
  std::shared_ptr<EventLog> events_;
  TimedImageDecoder* decoder_ = nullptr;        // the engine's, for the frame times
  HeldLog* log_ = nullptr;                      // the engine's, let out by the frame loop
  std::unique_ptr<ServiceTimes> serviceTimes_;  // the engine's sounds' and text's, for the same
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<Application> app_;
  std::unique_ptr<Loop> loop_;
};

}  // namespace kw::web
