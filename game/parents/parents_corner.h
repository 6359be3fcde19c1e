#pragma once

#include <memory>
#include <string>

#include "kw/menu.h"

namespace kinderwink {

struct Settings;

// What the two parents' corner screens share.
namespace parents {

// The running application's settings, or the compiled-in ones when there is none.
const Settings& settings();
// Advances the stored rate counter through the application object.
void advanceRateCounter();
// A corner item whose normal and selected pictures are the same.
std::shared_ptr<kw::MenuItemImage> cornerItem(const std::string& picture, kw::MenuItemImage::Callback onTap);

// The menu both corner screens show over their content: the privacy button in the lower left
// corner, the way to the other corner screen in the lower right and the close button in the
// upper right, each a whole button in from the edges.
struct CornerMenu {
  std::shared_ptr<kw::Menu> menu;
  std::shared_ptr<kw::MenuItemImage> privacy, other, close;

  // The close buttons take the three items away before the fade.
  void hideItems() const;
};

// Builds the corner menu on `screen` (at z 10); `otherPicture` is the lower right item's.
CornerMenu addCornerMenu(kw::Node& screen, kw::Size visible, const std::string& otherPicture,
                         kw::MenuItemImage::Callback onPrivacy, kw::MenuItemImage::Callback onOther,
                         kw::MenuItemImage::Callback onClose);

}  // namespace parents
}  // namespace kinderwink
