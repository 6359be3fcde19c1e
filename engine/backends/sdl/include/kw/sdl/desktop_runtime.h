#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "kw/application.h"
#include "kw/draw_list.h"
#include "kw/engine.h"
#include "kw/sdl/window_view.h"
#include "kw/touch.h"

namespace kw::sdl {

class MixerAudio;

// Drawn over the scene and offered input before the game (stand-ins for what a host platform
// would show on top, such as ads). Points are frame pixels with the origin at the bottom left.
class DesktopOverlay {
 public:
  virtual ~DesktopOverlay() = default;
  virtual void update(double seconds) { (void)seconds; }
  // True when the overlay takes the touch; the rest of that touch then goes to it as well.
  virtual bool touch(TouchPhase phase, int id, Vec2 point) {
    (void)phase, (void)id, (void)point;
    return false;
  }
  // True when the overlay takes the key (the game does not hear it).
  virtual bool key(int code, bool pressed) {
    (void)code, (void)pressed;
    return false;
  }
  virtual void draw(DrawList& list, Size frame) { (void)list, (void)frame; }
};

// What the back key may do when the game asks to end while handling it (on its main menu).
enum class BackKeyQuit {
  AfterHold,  // the end waits until the key has been held down for backKeyHoldSeconds
  Never,      // kiosk use: the back key never ends the game
};

struct DesktopOptions {
  WindowSettings window;
  BackKeyQuit backKey = BackKeyQuit::AfterHold;
  double backKeyHoldSeconds = 2.0;
  bool fullscreenToggle = true;        // F11 and Alt+Enter switch full screen
  bool holdScreensaver = false;        // keep the screensaver and screen blanking off while running
  std::filesystem::path dataDir;       // the store (settings.json) and analytics.jsonl; made when missing
  std::filesystem::path resourceRoot;  // the folder that holds "2x"
  std::optional<std::uint64_t> seed;   // none: the system's random source
  double screenshotAfter = -1;         // seconds of play, then a PNG of the window and the end; < 0 never
  std::filesystem::path screenshotPath;
  bool quietLog = false;
  // Called once, right after the first frame has been presented (start-up measurements); it
  // may end the game through the director.
  std::function<void()> firstFramePresented;
};

// Services the caller may supply; the defaults are below each.
struct DesktopServices {
  std::unique_ptr<HostBridge> host;      // LoggingHost
  std::unique_ptr<Analytics> analytics;  // JsonLinesAnalytics on dataDir/analytics.jsonl
  std::unique_ptr<LinkOpener> links;     // LoggingLinks
  DesktopOverlay* overlay = nullptr;     // not owned; must live as long as the engine (it may be the host)
};

// The game on the desktop: an SDL window, SDL_mixer sound, mouse and touch screen as touches,
// Escape, Backspace and the Android back key as the back key, F11 and Alt+Enter for full
// screen. Minimising or hiding the window sends the application to the background. Closing it
// (or SIGTERM, SIGINT) ends the game at once with the store flushed; an end the game asks for
// while handling the back key goes as backKey says (see BackKeyGuard).
class DesktopRuntime {
 public:
  // SDL's video is started when the application opens its window, which throws
  // std::runtime_error with the reason when it cannot, or when SDL found no display and fell
  // back to a video driver that shows nothing (unless that driver is named in SDL_VIDEODRIVER).
  explicit DesktopRuntime(DesktopOptions options, DesktopServices services = {});
  ~DesktopRuntime();
  DesktopRuntime(const DesktopRuntime&) = delete;
  DesktopRuntime& operator=(const DesktopRuntime&) = delete;

  Engine& engine() { return *engine_; }
  // Frames run so far: drawn and presented, or left out for showing nothing new.
  struct FrameCounts {
    std::size_t presented = 0;
    std::size_t skipped = 0;
  };
  const FrameCounts& frames() const { return frames_; }

  // Launches the application as a device would, then runs frames until the game ends or the
  // window is closed. Returns the exit status (0 for a normal end).
  int run(Application& app);

 private:
  class Loop;
  class VideoFirst;
  void startVideo();
  void firstFrameOut();

  DesktopOptions options_;
  DesktopOverlay* overlay_ = nullptr;
  // The engine's sound, opened once the first frame is out: loading the mixer and opening the
  // device would otherwise take the processors and the dynamic loader from the window's opening.
  MixerAudio* audio_ = nullptr;
  bool videoStarted_ = false;
  std::unique_ptr<Engine> engine_;
  FrameCounts frames_;
};

}  // namespace kw::sdl
