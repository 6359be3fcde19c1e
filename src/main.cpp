#include <chrono>
#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>

#include "about_text.h"
#include "ad_placeholders.h"
#include "app/app_shell.h"
#include "command_line.h"
#include "desktop_choices.h"
#include "kw/headless/driver.h"
#include "kw/memory_policy.h"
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

int runDriver(const kinderwink::LaunchOptions& options) {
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

int runWindow(const kinderwink::LaunchOptions& options) {
  kw::sdl::DesktopOptions d;
  kinderwink::applyWindowChoices(options, d);
  d.dataDir = options.dataDir.empty() ? kw::sdl::xdgDataHome() / "kinderwink" : options.dataDir;
  d.resourceRoot = kinderwink::findResourceRoot(options.resources);
  d.seed = options.seed;
  if (options.screenshotAfter) {
    d.screenshotAfter = *options.screenshotAfter;
    d.screenshotPath = options.screenshotPath;
  }
  if (options.firstFrameTime) d.firstFramePresented = reportFirstFrameAndEnd;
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
  kw::returnLargeBlocksToTheSystem();
  std::string error;
  const auto options = kinderwink::parseCommandLine({argv + 1, argv + argc}, error);
  if (!options) {
    std::fprintf(stderr, "kinderwink: %s\n%s", error.c_str(), kinderwink::usage().c_str());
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
    std::fprintf(stderr, "kinderwink: %s\n", e.what());
    return 1;
  }
}
