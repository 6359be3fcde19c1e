#include <chrono>
#include <cstdio>
#include <exception>
#include <functional>
#include <iostream>
#include <memory>

#include "about_text.h"
#include "ad_placeholders.h"
#include "app/app_shell.h"
#include "command_line.h"
#include "desktop_choices.h"
#include "kw/folder_lock.h"
#include "kw/headless/driver.h"
#include "kw/headless/standard_streams.h"
#include "kw/memory_policy.h"
#include "kw/outside_text.h"
#include "kw/sdl/desktop_runtime.h"
#include "kw/sdl/desktop_services.h"
#include "kw/sdl/offscreen_frame.h"
#include "kw/sdl/xdg_link_opener.h"
#include "resource_location.h"

namespace {

// The driver's screenshot command, drawn by the same renderer as the window, offscreen.
class OffscreenScreenshots final : public kw::headless::Screenshooter {
 public:
  bool capture(kw::Engine& engine, const std::string& path, int& width, int& height, std::string& error) override {
    return capture_.capture(engine, path, width, height, error);
  }

 private:
  kw::sdl::FrameCapture capture_;
};

// The exit status of a second program started on a data folder that one already uses.
constexpr int kAlreadyRunning = 3;

// One program at a time writes a data folder. False (and said why) when another one has it; a
// folder that cannot be locked (read-only, say) is used all the same, with a warning.
bool holdDataFolder(const std::filesystem::path& folder, std::unique_ptr<kw::FolderLock>& lock) {
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  lock = std::make_unique<kw::FolderLock>(folder / "kinderwink.lock");
  switch (lock->state()) {
    case kw::FolderLock::State::held: return true;
    case kw::FolderLock::State::heldElsewhere:
      std::fprintf(stderr, "kinderwink: the game is already running with the data folder %s\n",
                   kw::printable(folder.string()).c_str());
      return false;
    case kw::FolderLock::State::unavailable:
      std::fprintf(stderr, "kinderwink: cannot lock the data folder %s (%s); going on without the lock\n",
                   kw::printable(folder.string()).c_str(), lock->error().message().c_str());
      return true;
  }
  return true;
}

int runDriver(const kinderwink::LaunchOptions& options) {
  kw::returnLargeBlocksToTheSystem();
  if (std::string error; !kw::headless::prepareStandardStreams(error)) {
    std::fprintf(stderr, "kinderwink: %s\n", error.c_str());
    return 1;
  }
  // The driver's own temporary folder is nobody else's; a folder it is given may be.
  std::unique_ptr<kw::FolderLock> lock;
  if (!options.dataDir.empty() && !holdDataFolder(options.dataDir, lock)) return kAlreadyRunning;
  kw::headless::DriverOptions d;
  if (options.frame) d.frame = *options.frame;
  d.seed = options.seed.value_or(1);
  d.dataDir = options.dataDir;
  d.resources = kinderwink::findResourceRoot(options.resources);
  d.soundOff = options.soundOff;
  const kinderwink::Settings settings = options.settings;
  kw::headless::Driver driver(
      d,
      [settings](const kw::headless::DriverOptions& o) {
        kinderwink::Settings s = settings;
        if (o.soundOff) s.soundOn = false;
        return std::make_unique<kinderwink::AppShell>(s);
      },
      std::make_unique<OffscreenScreenshots>());
  return kw::headless::runDriver(driver, std::cin, std::cout);
}

// The same clock as CLOCK_MONOTONIC, so a launcher can subtract the moment it started us.
void reportFirstFrameAndEnd() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  std::printf("first-frame %.6f\n", std::chrono::duration<double>(now).count());
  std::fflush(stdout);
  kw::engine().director().end();
}

// The window's large blocks go back to the system from its first frame on, not before: opening
// it loads the GL driver, which allocates and frees many large blocks, and mapped on their own
// each would be faulted in afresh (some 1,800 page faults more, milliseconds of the first
// frame on a small machine). The splash is the only picture decoded by then.
std::function<void()> afterFirstFrame(bool report) {
  return [report] {
    if (report) reportFirstFrameAndEnd();
    kw::returnLargeBlocksToTheSystem();
  };
}

int runWindow(const kinderwink::LaunchOptions& options) {
  kw::sdl::DesktopOptions d;
  kinderwink::applyWindowChoices(options, d);
  d.dataDir = options.dataDir.empty() ? kw::sdl::xdgDataHome() / "kinderwink" : options.dataDir;
  std::unique_ptr<kw::FolderLock> lock;
  if (!holdDataFolder(d.dataDir, lock)) return kAlreadyRunning;
  d.resourceRoot = kinderwink::findResourceRoot(options.resources);
  d.seed = options.seed;
  if (options.screenshotAfter) {
    d.screenshotAfter = *options.screenshotAfter;
    d.screenshotPath = options.screenshotPath;
  }
  d.firstFramePresented = afterFirstFrame(options.firstFrameTime);
  kw::sdl::DesktopServices services;
  auto ads = std::make_unique<kinderwink::AdPlaceholders>(options.adPlaceholders);
  services.overlay = ads.get();
  services.host = std::move(ads);
  services.links = std::make_unique<kw::sdl::XdgLinkOpener>();

  auto runtime = std::make_unique<kw::sdl::DesktopRuntime>(d, std::move(services));
  auto app = std::make_unique<kinderwink::AppShell>(options.settings);
  const int status = runtime->run(*app);
  runtime.reset();  // the scenes go while the application object still exists
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  const auto options = kinderwink::parseCommandLine({argv + 1, argv + argc}, error);
  if (!options) {
    // The message may quote an argument, which is outside text like any other.
    std::fprintf(stderr, "kinderwink: %s\n%s", kw::printable(error).c_str(), kinderwink::usage().c_str());
    return 2;
  }
  if (options->help) {
    std::fputs(kinderwink::usage().c_str(), stdout);
    return 0;
  }
  if (options->version) {
    std::printf("kinderwink %s\n", KINDERWINK_VERSION);
    return 0;
  }
  if (options->about) {
    std::printf("Kinderwink %s\n\n%s", KINDERWINK_VERSION, kinderwink::aboutText());
    return 0;
  }
  try {
    return options->driver ? runDriver(*options) : runWindow(*options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kinderwink: %s\n", kw::printable(e.what()).c_str());
    return 1;
  }
}
