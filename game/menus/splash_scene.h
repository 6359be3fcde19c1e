#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/screen.h"
#include "kw/scene.h"

namespace kinderwink {

// The first screen: one centred picture for a second, then the main menu.
class SplashScene : public Screen {
 public:
  static std::shared_ptr<kw::Scene> createScene();
  static std::shared_ptr<SplashScene> create();
  // What it shows, to be decoded ahead of it.
  static std::vector<std::string> pictures();
  std::string typeName() const override { return "SplashScene"; }
  bool init() override;

  void fn_start(float);
};

}  // namespace kinderwink
