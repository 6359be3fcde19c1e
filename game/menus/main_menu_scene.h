#pragma once

#include <memory>
#include <string>

#include "app/screen.h"
#include "kw/button.h"
#include "kw/label.h"
#include "kw/menu.h"
#include "kw/scene.h"
#include "kw/sprite.h"
#include "menus/parent_lock.h"

namespace kinderwink {

// The home screen: the pulsing play button, the characters, and the way into the parents'
// corner through the parent lock. The back key ends the game.
class MainMenuScene : public Screen {
 public:
  static std::shared_ptr<kw::Scene> createScene();
  static std::shared_ptr<MainMenuScene> create();
  std::string typeName() const override { return "MainMenuScene"; }
  bool init() override;

  void addMoreSection();
  void addParentLock();
  void bn_play_tapped();
  void bn_more_tapped();

  kw::Size visibleSize;
  std::shared_ptr<kw::Sprite> background;
  std::shared_ptr<kw::Button> playButton;
  std::shared_ptr<kw::Sprite> showcase;
  std::shared_ptr<kw::Button> showcaseButton;
  std::shared_ptr<kw::Button> infoButton;
  // The lock in front of the parents' corner, opened by the showcase and the info button.
  std::unique_ptr<ParentLock> parentLock;

 private:
  void onBack() override;  // the click, then the game ends
  void unlocked(int target);
};

}  // namespace kinderwink
