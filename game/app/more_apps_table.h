#pragma once

#include <string_view>

namespace kinderwink {

// The content's table of the ten apps of the more apps list (content/apps.tsv), built into the
// game: tab-separated rows "row, title, ..." with comment lines starting with '#'. The asset
// tool draws the banners and the showcase pictures from the same file.
std::string_view moreAppsTable();

}  // namespace kinderwink
