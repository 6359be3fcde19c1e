#include "screen_targets.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "games/game_layer.h"
#include "kw/button.h"
#include "kw/menu.h"
#include "kw/scene.h"
#include "kw/sprite.h"
#include "kw/table_view.h"

namespace kwmonkey {

namespace {

bool isTouchable(kw::Node& node) {
  if (auto* button = kw::nodeAs<kw::Button>(&node)) return button->isEnabled() && button->isTouchEnabled();
  if (auto* item = kw::nodeAs<kw::MenuItemImage>(&node)) {
    auto* menu = kw::nodeAs<kw::Menu>(item->parent());
    return item->isEnabled() && menu && menu->isEnabled();
  }
  if (kw::nodeAs<kw::TableViewCell>(&node)) return true;
  // The jigsaw's pieces and the pairs' cards are plain sprites straight on a game layer.
  return kw::nodeAs<kw::Sprite>(&node) && kw::nodeAs<kinderwink::GameLayer>(node.parent());
}

// The part of `box` on the screen; empty when none is.
kw::Rect onScreen(const kw::Rect& box, kw::Size screen) {
  const float left = std::max(box.origin.x, 0.0f), bottom = std::max(box.origin.y, 0.0f);
  const float right = std::min(box.origin.x + box.size.width, screen.width);
  const float top = std::min(box.origin.y + box.size.height, screen.height);
  if (right <= left || top <= bottom) return {};
  return {{left, bottom}, {right - left, top - bottom}};
}

void collect(kw::Node& node, kw::Size screen, std::vector<Target>& out) {
  if (!node.isVisible()) return;
  if (isTouchable(node)) {
    const kw::Rect box = onScreen(node.worldBoundingBox(), screen);
    if (box.size.width > 0 && box.size.height > 0) out.push_back({box, &node});
  }
  for (const auto& child : node.children()) collect(*child, screen, out);
}

}  // namespace

std::string nameOf(const kw::Node& node) {
  nlohmann::json j;
  node.describe(j);
  const auto texture = j.find("texture");
  const std::string picture = texture != j.end() && texture->is_string() ? " " + texture->get<std::string>() : "";
  return node.typeName() + picture;
}

std::vector<Target> touchableTargets(kw::Scene& scene) {
  std::vector<Target> out;
  collect(scene, scene.contentSize(), out);
  return out;
}

}  // namespace kwmonkey
