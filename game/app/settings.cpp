#include "app/settings.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "app/more_apps_table.h"

namespace kinderwink {

namespace {

constexpr std::string_view kMoreAppPrefix = "more-app-";

std::string_view withoutDashes(std::string_view name) {
  if (name.starts_with("--")) name.remove_prefix(2);
  return name;
}

std::string inCapitals(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// The row number of a "more-app-N" name, or 0.
int moreAppRow(std::string_view name) {
  if (!name.starts_with(kMoreAppPrefix)) return 0;
  name.remove_prefix(kMoreAppPrefix.size());
  int row = 0;
  const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), row);
  if (ec != std::errc{} || end != name.data() + name.size() || row < 1 || row > 10) return 0;
  return row;
}

}  // namespace

std::array<MoreAppsEntry, 10> Settings::defaultMoreApps() {
  // The banners and showcase pictures are drawn from the same table, so a row's picture and
  // the title it logs and reports cannot drift apart. The asset tool refuses a table that does
  // not hold rows 1 to 10 in order, so every row is filled here.
  std::array<MoreAppsEntry, 10> apps;
  std::string_view table = moreAppsTable();
  while (!table.empty()) {
    const std::size_t end = std::min(table.find('\n'), table.size());
    std::string_view line = table.substr(0, end);
    table.remove_prefix(std::min(end + 1, table.size()));
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) continue;
    int row = 0;
    const auto [rowEnd, ec] = std::from_chars(line.data(), line.data() + tab, row);
    if (ec != std::errc{} || rowEnd != line.data() + tab || row < 1 || row > 10) continue;
    std::string_view title = line.substr(tab + 1);
    title = title.substr(0, title.find('\t'));
    apps[static_cast<std::size_t>(row - 1)] = {std::string(title), inCapitals(title)};
  }
  return apps;
}

bool isSettingName(std::string_view name) {
  name = withoutDashes(name);
  return name == "host-class" || name == "analytics-account" || name == "privacy-policy-url" ||
         name == "stores-page-url" || moreAppRow(name) != 0;
}

bool applySetting(Settings& settings, std::string_view name, std::string_view value, std::string& error) {
  name = withoutDashes(name);
  if (!isSettingName(name)) {
    error = "unknown setting '" + std::string(name) + "'";
    return false;
  }
  if (value.empty()) {
    error = "setting '" + std::string(name) + "' needs a value";
    return false;
  }
  if (name == "host-class") {
    settings.hostClassPath = value;
  } else if (name == "analytics-account") {
    settings.analyticsAccount = value;
  } else if (name == "privacy-policy-url") {
    settings.privacyPolicyUrl = value;
  } else if (name == "stores-page-url") {
    settings.storesPageUrl = value;
  } else {
    MoreAppsEntry& entry = settings.moreApps[static_cast<std::size_t>(moreAppRow(name) - 1)];
    entry.title = value;
    entry.label = inCapitals(value);
  }
  return true;
}

bool applySettingArguments(Settings& settings, const std::vector<std::string>& args, std::string& error) {
  for (std::size_t i = 0; i < args.size(); i += 2) {
    if (!args[i].starts_with("--")) {
      error = "expected an option, got '" + args[i] + "'";
      return false;
    }
    if (i + 1 >= args.size()) {
      error = "option '" + args[i] + "' needs a value";
      return false;
    }
    if (!applySetting(settings, args[i], args[i + 1], error)) return false;
  }
  return true;
}

std::string settingsUsage() {
  return "  --host-class PATH          the host activity's JNI class path\n"
         "  --analytics-account CODE   the analytics account\n"
         "  --privacy-policy-url URL   the privacy-policy link\n"
         "  --stores-page-url URL      the stores page the download buttons open\n"
         "  --more-app-N TITLE         the title of row N (1 to 10) of the more apps list\n";
}

}  // namespace kinderwink
