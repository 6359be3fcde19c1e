// The game in a browser page. The page passes the address's options as arguments:
//   (none)                 the game, on the browser's clock, stored in the browser
//   --driver [--seed N]    the automation driver: window.kinderwinkDriver(line) → reply line
// (?inspect, for tests on the real clock, keeps the event stream for window.kinderwinkEvents.)
#include <emscripten.h>
#include <sys/stat.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "app/app_shell.h"
#include "command_line.h"
#include "kw/headless/driver.h"
#include "kw/memory_policy.h"
#include "kw/sdl/offscreen_frame.h"
#include "kw/web/web_runtime.h"

namespace {

constexpr const char* kResources = "/resources";

// The driver's screenshot command, drawn offscreen by the same renderer as the canvas; the
// PNG lands in the page's file system, where the page can read it.
class OffscreenScreenshots final : public kw::headless::Screenshooter {
 public:
  bool capture(kw::Engine& engine, const std::string& path, int& width, int& height, std::string& error) override {
    return capture_.capture(engine, path, width, height, error);
  }

 private:
  kw::sdl::FrameCapture capture_;
};

std::unique_ptr<kw::headless::Driver> driver;
std::unique_ptr<kw::web::WebRuntime> runtime;
std::string reply;

void startDriver(const kinderwink::LaunchOptions& options) {
  kw::headless::DriverOptions d;
  if (options.frame) d.frame = *options.frame;
  d.seed = options.seed.value_or(1);
  d.resources = kResources;
  d.soundOff = options.soundOff;
  const kinderwink::Settings settings = options.settings;
  driver = std::make_unique<kw::headless::Driver>(
      d,
      [settings](const kw::headless::DriverOptions& o) {
        kinderwink::Settings s = settings;
        if (o.soundOff) s.soundOn = false;
        return std::make_unique<kinderwink::AppShell>(s);
      },
      std::make_unique<OffscreenScreenshots>());
}

void startGame(const kinderwink::LaunchOptions& options) {
  kw::web::WebOptions w;
  w.resourceRoot = kResources;
  w.seed = options.seed;
  w.recordEvents = EM_ASM_INT({ return Module.kinderwinkRecordEvents ? 1 : 0; }) != 0;
  runtime = std::make_unique<kw::web::WebRuntime>(w);
  runtime->start(std::make_unique<kinderwink::AppShell>(options.settings));
}

const char* answer(std::string text) {
  reply = std::move(text);
  return reply.c_str();
}

}  // namespace

extern "C" {

// One line of the driver protocol in, its reply line out (as `kinderwink --driver` would).
EMSCRIPTEN_KEEPALIVE const char* kinderwink_driver(const char* line) {
  if (!driver) return answer(R"({"ok":false,"error":"the page was not opened in driver mode"})");
  if (driver->finished()) return answer(R"({"ok":false,"error":"the game has ended"})");
  return answer(driver->handle(line ? line : "").dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

EMSCRIPTEN_KEEPALIVE int kinderwink_driver_finished() { return driver && driver->finished() ? 1 : 0; }

// The running game, for tests and tools on the page: the scene, the store, a design point.
EMSCRIPTEN_KEEPALIVE const char* kinderwink_tree() {
  return answer(runtime ? runtime->describeScene() : R"({"ok":false,"error":"no game"})");
}
EMSCRIPTEN_KEEPALIVE const char* kinderwink_store() {
  return answer(runtime ? runtime->describeStore() : R"({"ok":false,"error":"no game"})");
}
EMSCRIPTEN_KEEPALIVE const char* kinderwink_events() {
  return answer(runtime ? runtime->takeEvents() : R"({"ok":false,"error":"no game"})");
}
EMSCRIPTEN_KEEPALIVE const char* kinderwink_frame_times() { return answer(runtime ? runtime->frameTimes() : "null"); }
EMSCRIPTEN_KEEPALIVE void kinderwink_back() {
  if (runtime) runtime->pressBack();
}
EMSCRIPTEN_KEEPALIVE const char* kinderwink_page_point(float x, float y) {
  return answer(runtime ? runtime->pagePoint(x, y) : "null");
}

}  // extern "C"

int main(int argc, char** argv) {
  // The page's file system starts with every permission masked: a file written through a
  // temporary (driver screenshots) would be unreadable. A desktop shell's mask instead.
  umask(022);
  kw::returnLargeBlocksToTheSystem();
  std::string error;
  const auto options = kinderwink::parseCommandLine({argv + 1, argv + argc}, error);
  if (!options) {
    std::fprintf(stderr, "kinderwink: %s\n", error.c_str());
    return 2;
  }
  try {
    if (options->driver)
      startDriver(*options);
    else
      startGame(*options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kinderwink: %s\n", e.what());
    return 1;
  }
  return 0;
}
