#pragma once

#include <memory>

#include "kw/scene.h"

namespace kinderwink {

// What every screen of the game shares, the game layers among them: the two factories, and the
// key listener with its diagnostic line and the back key's onBack().
class Screen : public kw::Layer {
 public:
  // A new screen of type T, built; nothing when it cannot be built.
  template <class T>
  static std::shared_ptr<T> make() {
    auto screen = std::make_shared<T>();
    if (!screen->init()) return nullptr;
    return screen;
  }
  // A new scene holding a new screen of type T (an empty scene when the screen cannot be built).
  template <class T>
  static std::shared_ptr<kw::Scene> sceneOf() {
    auto scene = kw::Scene::create();
    if (auto screen = make<T>()) scene->addChild(screen);
    return scene;
  }

 protected:
  // Listens to the keys from now on: every press writes "Key with keycode N pressed", and the
  // back key then calls onBack(). Each screen calls it at the end of its creation.
  void listenForKeys();
  virtual void onKeyPressed(int keyCode);
  // The back key (Escape and Backspace on the desktop); nothing unless the screen says.
  virtual void onBack() {}
};

}  // namespace kinderwink
