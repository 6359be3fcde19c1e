#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

#include "kw/application.h"
#include "kw/engine.h"
#include "kw/headless/recorders.h"

namespace kw::headless {

struct HeadlessOptions {
  Size frame{1280, 720};
  std::uint64_t seed = 1;
  std::filesystem::path dataDir;       // empty: a fresh temporary folder, removed at the end
  std::filesystem::path resourceRoot;  // empty: the built-in default (see defaultResourceRoot)
  bool quietLog = false;               // keep log lines off standard error
  // Empty: an SDL decoder of the runtime's own. Tools that launch the game many times in one
  // process share one that remembers what it decoded.
  std::shared_ptr<ImageDecoder> images;
  // The store's saves written on a thread of its own, as the window's are (benchmarks of its
  // frames); off, every save is on disk when the call that made it returns.
  bool storeSavesInBackground = false;
};

// The folder that holds "2x": $KINDERWINK_RESOURCES when set, else the build's own.
std::filesystem::path defaultResourceRoot();

// The engine on a virtual clock, with no window and no sound device. Pictures and fonts are
// real (their sizes and metrics come from the files); time moves only when asked.
class HeadlessRuntime {
 public:
  static constexpr double kFrameSeconds = 1.0 / 60.0;

  explicit HeadlessRuntime(HeadlessOptions options = {});
  ~HeadlessRuntime();

  Engine& engine() { return *engine_; }
  EventLog& events() { return *events_; }
  RecordingHost& host() { return *host_; }
  const std::filesystem::path& dataDir() const { return dataDir_; }

  // Starts the application as a device would: context attributes, then the launch.
  void launch(Application& app);
  // Runs frames of 1/60 s until `seconds` have passed (at least one frame for any positive time).
  void advance(double seconds);
  void frame();
  double time() const;
  // Called after every frame (benchmarks draw and time frames with it); empty: none.
  void setFrameObserver(std::function<void()> observer) { frameObserver_ = std::move(observer); }

  void touch(TouchPhase phase, Vec2 point, int id = 0);
  void tap(Vec2 point);
  void drag(Vec2 from, Vec2 to, double seconds);
  void key(int code);

 private:
  std::shared_ptr<EventLog> events_;
  RecordingHost* host_ = nullptr;
  std::filesystem::path dataDir_;
  bool ownsDataDir_ = false;
  std::unique_ptr<Engine> engine_;
  std::function<void()> frameObserver_;
};

}  // namespace kw::headless
