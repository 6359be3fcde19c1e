#include "harness/category_controller.h"

namespace kwharness {

kinderwink::CategoryScene* categoryController(kw::Engine& engine) {
  kw::Scene* scene = engine.director().runningScene();
  if (!scene) return nullptr;
  for (const auto& child : scene->children())
    if (auto* controller = kw::nodeAs<kinderwink::CategoryScene>(child.get())) return controller;
  return nullptr;
}

kinderwink::GameLayer* currentGameLayer(kw::Engine& engine) {
  kinderwink::CategoryScene* controller = categoryController(engine);
  if (!controller) return nullptr;
  for (const auto& child : controller->children())
    if (auto* layer = kw::nodeAs<kinderwink::GameLayer>(child.get())) return layer;
  return nullptr;
}

}  // namespace kwharness
