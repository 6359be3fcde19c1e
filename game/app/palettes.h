#pragma once

#include "kw/geometry.h"

namespace kinderwink {

// The colour tables behind AppShell's chooseColor, borderColor and borderColor16. A number
// without an entry gives black.
kw::Color3B categoryColor(int category);    // categories 1 to 16
kw::Color3B optionFrameColor(int index);    // the question game's frames, 1 to 8
kw::Color3B colorCategoryColor(int index);  // the ten objects of category 16, 0 to 9

}  // namespace kinderwink
