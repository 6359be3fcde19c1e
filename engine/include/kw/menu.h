#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kw/node.h"

namespace kw {

struct Texture;
class TouchListener;

// A picture item of a menu. Selected while a touch rests on it; activated when the touch ends
// on it.
class MenuItemImage : public Node {
 public:
  using Callback = std::function<void(MenuItemImage& sender)>;

  MenuItemImage(const std::string& normal, const std::string& selected, const std::string& disabled, Callback cb);
  static std::shared_ptr<MenuItemImage> create(const std::string& normal, const std::string& selected,
                                               Callback cb = nullptr);
  static std::shared_ptr<MenuItemImage> create(const std::string& normal, const std::string& selected,
                                               const std::string& disabled, Callback cb);
  std::string typeName() const override { return "MenuItemImage"; }

  void setEnabled(bool enabled) { enabled_ = enabled; }
  bool isEnabled() const { return enabled_; }
  bool isSelected() const { return selected_; }
  void selected() { selected_ = true; }
  void unselected() { selected_ = false; }
  void activate();
  void setCallback(Callback cb) { callback_ = std::move(cb); }
  bool hitTest(Vec2 world) const;

  void describe(nlohmann::json& out) const override;

 protected:
  void draw(DrawList& list, const Affine& world, unsigned char opacity, Color3B color) override;

 private:
  // The picture drawn in the item's present state, and the name it was asked for by.
  struct Shown {
    const Texture* texture;
    const std::string& name;
  };
  Shown shown() const;

  std::shared_ptr<Texture> normal_, selectedTex_, disabled_;
  std::string normalName_, selectedName_, disabledName_;
  bool enabled_ = true;
  bool selected_ = false;
  Callback callback_;
};

// Holds menu items and listens for them with one swallowing listener. Among overlapping items
// the one added last wins. One touch at a time works the items; a further finger on an item is
// taken and ignored, so it cannot reach what lies under the menu. A hidden menu takes no touches.
class Menu : public Node {
 public:
  Menu();
  static std::shared_ptr<Menu> create();
  std::string typeName() const override { return "Menu"; }

  void setEnabled(bool enabled) { enabled_ = enabled; }
  bool isEnabled() const { return enabled_; }
  void onEnter() override;
  void onExit() override;
  void describe(nlohmann::json& out) const override;

 private:
  MenuItemImage* itemAt(Vec2 world) const;
  bool touchBegan(const struct Touch& t);
  void touchMoved(const struct Touch& t);
  void touchEnded(const struct Touch& t);
  void touchCancelled(const struct Touch& t);

  bool enabled_ = true;
  std::weak_ptr<Node> selectedItem_;
  int trackedTouch_ = -1;  // the one touch that may activate an item
  std::shared_ptr<TouchListener> listener_;
};

}  // namespace kw
