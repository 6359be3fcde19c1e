#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/settings.h"
#include "kw/geometry.h"

namespace kinderwink {

struct LaunchOptions {
  bool driver = false;
  bool help = false;
  bool version = false;
  bool about = false;  // print the content credits and licences
  std::optional<kw::Size> frame;
  std::optional<std::uint64_t> seed;  // the driver's default is 1; the desktop's is the system source
  std::filesystem::path dataDir;
  std::filesystem::path resources;
  bool soundOff = false;
  // Desktop only.
  bool fullscreen = false;
  bool kiosk = false;            // full screen, keyboard grabbed, the back key never quits
  bool holdScreensaver = false;  // the screensaver stays off while the game runs
  bool adPlaceholders = false;
  std::optional<double> screenshotAfter;
  std::filesystem::path screenshotPath;
  bool firstFrameTime = false;  // print when the first frame was shown, then end
  // The game's own settings (links, titles, host class, analytics account).
  Settings settings;
};

// Parses the command line; nothing and a message for arguments it does not understand.
std::optional<LaunchOptions> parseCommandLine(const std::vector<std::string>& args, std::string& error);
std::string usage();

}  // namespace kinderwink
