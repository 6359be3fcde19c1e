#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace kinderwink {

// One row of the more apps list: the title written to the log and its analytics label.
struct MoreAppsEntry {
  std::string title;
  std::string label;
};

// The values the game leaves to its maker. Compiled-in defaults; a platform's launcher may
// override them (see applySetting). There is no configuration file.
struct Settings {
  // The host activity's class, as a JNI class path (slashes, not dots).
  std::string hostClassPath = "org/kinderwink/app/AppActivity";
  // The analytics account (tracking code) the analytics service reports to.
  std::string analyticsAccount = "UA-KINDERWINK-1";
  // Opened by the privacy buttons of the parents' corner.
  std::string privacyPolicyUrl = "https://kinderwink.example/privacy-policy";
  // Opened by every download button of the more apps screen.
  std::string storesPageUrl = "https://kinderwink.example/apps";
  // Rows 1 to 10 of the more apps screen, from the content's table of apps (the one the
  // banners are drawn from); row 4 is this game.
  std::array<MoreAppsEntry, 10> moreApps = defaultMoreApps();
  // False starts the game manager with soundOn 0 (the driver's --sound-off).
  bool soundOn = true;

  static std::array<MoreAppsEntry, 10> defaultMoreApps();
};

// Sets one value by its option name, with or without the leading "--":
//   host-class, analytics-account, privacy-policy-url, stores-page-url, more-app-N (N 1 to 10;
//   the label becomes the title in capitals). False and a message for an unknown name or a bad value.
bool applySetting(Settings& settings, std::string_view name, std::string_view value, std::string& error);
// Applies a list of "--name value" pairs in order; stops at the first one it cannot apply.
bool applySettingArguments(Settings& settings, const std::vector<std::string>& args, std::string& error);
// True for a name that applySetting understands.
bool isSettingName(std::string_view name);
// One line per option, for a launcher's --help.
std::string settingsUsage();

}  // namespace kinderwink
