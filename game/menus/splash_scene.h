#pragma once

#include <memory>

#include "app/screen.h"
#include "kw/scene.h"

namespace kinderwink {

// The first screen: one centred picture for a second, then the main menu.
class SplashScene : public Screen {
 public:
  static std::shared_ptr<kw::Scene> createScene();
  static std::shared_ptr<SplashScene> create();
  std::string typeName() const override { return "SplashScene"; }
  bool init() override;

  void fn_start(float);
};

}  // namespace kinderwink
