/*
 * Holds what the corner screens have in common: access to the application's settings and rate
 * counter, and the three-button menu. addCornerMenu attaches the menu to the screen and also
 * returns its items, so that the caller can measure them or hide them later.
 */
#include "parents/parents_corner.h"

#include "app/app_shell.h"
#include "app/settings.h"
#include "kw/engine.h"

namespace kinderwink::parents {

const Settings& settings() {
  // Being static, the fallback outlives the call, so the returned reference stays valid.
  static const Settings compiledIn{};
  const AppShell* app = AppShell::getDelegate();
  return app ? app->settings() : compiledIn;
}

void advanceRateCounter() {
  if (AppShell* app = AppShell::getDelegate()) app->incRateCounter();
}

std::shared_ptr<kw::MenuItemImage> cornerItem(const std::string& picture, kw::MenuItemImage::Callback onTap) {
  return kw::MenuItemImage::create(picture, picture, std::move(onTap));
}

// The items are used without a null check, so this may be called only on a menu that addCornerMenu
// has filled.
void CornerMenu::hideItems() const {
  close->setVisible(false);
  privacy->setVisible(false);
  other->setVisible(false);
}

CornerMenu addCornerMenu(kw::Node& screen, kw::Size visible, const std::string& otherPicture,
                         kw::MenuItemImage::Callback onPrivacy, kw::MenuItemImage::Callback onOther,
                         kw::MenuItemImage::Callback onClose) {
  const float W = visible.width, H = visible.height;
  CornerMenu corner;
  corner.menu = kw::Menu::create();
  corner.menu->setPosition(0, 0);
  screen.addChild(corner.menu, 10);
  corner.privacy = cornerItem("0_moreSection/buttons/bn_privacy.png", std::move(onPrivacy));
  corner.other = cornerItem(otherPicture, std::move(onOther));
  corner.close = cornerItem("0_moreSection/buttons/bn_close.png", std::move(onClose));
  const kw::Rect p = corner.privacy->boundingBox(), o = corner.other->boundingBox(), c = corner.close->boundingBox();
  corner.privacy->setPosition(0.5f * p.size.width, 0.5f * p.size.height);
  corner.other->setPosition(W - 0.5f * o.size.width, 0.5f * o.size.height);
  // Positions are item centres, so a whole size here leaves half a button free at the edge: an 80
  // wide button on a 1024 wide screen spans 904 to 984.
  corner.close->setPosition(W - c.size.width, H - c.size.height);
  corner.menu->addChild(corner.privacy);
  corner.menu->addChild(corner.other);
  corner.menu->addChild(corner.close);
  return corner;
}

}  // namespace kinderwink::parents
