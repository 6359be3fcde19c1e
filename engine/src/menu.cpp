#include "kw/menu.h"

#include <nlohmann/json.hpp>

#include "kw/draw_list.h"
#include "kw/engine.h"
#include "kw/sprite.h"
#include "kw/texture.h"

namespace kw {

MenuItemImage::MenuItemImage(const std::string& normal, const std::string& selectedPic, const std::string& disabled,
                             Callback cb)
    : normalName_(normal), selectedName_(selectedPic), disabledName_(disabled), callback_(std::move(cb)) {
  setAnchorPoint({0.5f, 0.5f});
  normal_ = engine().textures().load(normal);
  if (!selectedPic.empty()) selectedTex_ = engine().textures().load(selectedPic);
  if (!disabled.empty()) disabled_ = engine().textures().load(disabled);
  setContentSize({static_cast<float>(normal_->width), static_cast<float>(normal_->height)});
}

std::shared_ptr<MenuItemImage> MenuItemImage::create(const std::string& normal, const std::string& selectedPic,
                                                     Callback cb) {
  return std::make_shared<MenuItemImage>(normal, selectedPic, "", std::move(cb));
}

std::shared_ptr<MenuItemImage> MenuItemImage::create(const std::string& normal, const std::string& selectedPic,
                                                     const std::string& disabled, Callback cb) {
  return std::make_shared<MenuItemImage>(normal, selectedPic, disabled, std::move(cb));
}

void MenuItemImage::activate() {
  if (!enabled_ || !callback_) return;
  auto keep = shared_from_this();
  auto cb = callback_;  // the callback may replace itself
  cb(*this);
}

bool MenuItemImage::hitTest(Vec2 world) const {
  const Vec2 local = convertToNodeSpace(world);
  const Size s = contentSize();
  return local.x >= 0 && local.y >= 0 && local.x <= s.width && local.y <= s.height;
}

MenuItemImage::Shown MenuItemImage::shown() const {
  if (!enabled_ && disabled_) return {disabled_.get(), disabledName_};
  if (selected_ && selectedTex_) return {selectedTex_.get(), selectedName_};
  return {normal_.get(), normalName_};
}

void MenuItemImage::draw(DrawList& list, const Affine& world, unsigned char opacity, Color3B color) {
  const Texture* tex = shown().texture;
  if (!tex) return;
  const Rect source{{0, 0}, {static_cast<float>(tex->width), static_cast<float>(tex->height)}};
  drawTexturedRect(list, *this, world, tex, source, false, {{0, 0}, contentSize()}, opacity, color, false, false);
}

void MenuItemImage::describe(nlohmann::json& out) const {
  Node::describe(out);
  out["texture"] = shown().name;
  out["enabled"] = enabled_;
  out["touchEnabled"] = enabled_;
}

Menu::Menu() {
  setAnchorPoint({0, 0});
  if (Engine::hasCurrent()) setContentSize(engine().director().visibleSize());
  listener_ = TouchListener::create();
  listener_->swallowTouches = true;
  listener_->onTouchBegan = [this](const Touch& t) { return touchBegan(t); };
  listener_->onTouchMoved = [this](const Touch& t) { touchMoved(t); };
  listener_->onTouchEnded = [this](const Touch& t) { touchEnded(t); };
  listener_->onTouchCancelled = [this](const Touch& t) { touchCancelled(t); };
}

std::shared_ptr<Menu> Menu::create() { return std::make_shared<Menu>(); }

void Menu::onEnter() {
  if (!listener_->node() || listener_->isRemoved()) engine().events().addListener(listener_, this);
  Node::onEnter();
}

void Menu::onExit() {
  trackedTouch_ = -1;
  if (auto* item = dynamic_cast<MenuItemImage*>(selectedItem_.lock().get())) item->unselected();
  selectedItem_.reset();
  Node::onExit();
}

MenuItemImage* Menu::itemAt(Vec2 world) const {
  // The item added last wins among overlapping ones.
  const auto& kids = children();
  MenuItemImage* best = nullptr;
  unsigned bestOrder = 0;
  for (const auto& child : kids) {
    auto* item = dynamic_cast<MenuItemImage*>(child.get());
    if (!item || !item->isVisible() || !item->isEnabled() || !item->hitTest(world)) continue;
    if (!best || item->orderOfArrival() > bestOrder) {
      best = item;
      bestOrder = item->orderOfArrival();
    }
  }
  return best;
}

bool Menu::touchBegan(const Touch& t) {
  if (!enabled_ || !isVisibleInHierarchy()) return false;
  MenuItemImage* item = itemAt(t.location);
  if (!item) return false;
  if (trackedTouch_ != -1) return true;  // taken, and ignored
  trackedTouch_ = t.id;
  item->selected();
  selectedItem_ = item->weak_from_this();
  return true;
}

void Menu::touchMoved(const Touch& t) {
  if (t.id != trackedTouch_) return;
  // Only the item the touch began on can be activated; it shows selected while the finger is on it.
  auto current = selectedItem_.lock();
  auto* item = dynamic_cast<MenuItemImage*>(current.get());
  if (!item) return;
  if (itemAt(t.location) == item)
    item->selected();
  else
    item->unselected();
}

void Menu::touchEnded(const Touch& t) {
  if (t.id != trackedTouch_) return;
  trackedTouch_ = -1;
  auto current = selectedItem_.lock();
  selectedItem_.reset();
  auto* item = dynamic_cast<MenuItemImage*>(current.get());
  if (!item) return;
  item->unselected();
  if (itemAt(t.location) == item && enabled_ && isVisibleInHierarchy()) item->activate();
}

void Menu::touchCancelled(const Touch& t) {
  if (t.id != trackedTouch_) return;
  trackedTouch_ = -1;
  auto current = selectedItem_.lock();
  selectedItem_.reset();
  if (auto* item = dynamic_cast<MenuItemImage*>(current.get())) item->unselected();
}

void Menu::describe(nlohmann::json& out) const {
  Node::describe(out);
  out["enabled"] = enabled_;
  out["touchEnabled"] = enabled_;
}

}  // namespace kw
