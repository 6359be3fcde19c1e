#pragma once

#include <array>
#include <memory>
#include <string>

#include "app/screen.h"
#include "kw/menu.h"
#include "kw/scene.h"
#include "kw/sprite.h"
#include "parents/parents_corner.h"
#include "parents/sound_switches.h"

namespace kinderwink {

// The parents' corner screen on the six areas the game focuses on: a tap on an area shows its
// background and moves the highlight to it. The corner items open the privacy policy, lead to
// the more apps screen and close back to the main menu; the back key closes too. Two switches
// in the upper left corner turn the music and the voices with the effects off and on.
class FocusAreasScene : public Screen {
 public:
  static constexpr int kAreas = 6;

  // A new scene holding a new screen.
  static std::shared_ptr<kw::Scene> createScene();
  // A new screen, built; nothing when the layer cannot be built.
  static std::shared_ptr<FocusAreasScene> create();
  std::string typeName() const override { return "FocusAreasScene"; }
  bool init() override;

  void bn_privacy_tapped();  // analytics, click, opens the privacy-policy link
  void bn_more_tapped();     // analytics, click, fades to the more apps screen
  void bn_close_tapped();    // hides the corner items, analytics, click, fades to the main menu
  void bn_focusArea_1_tapped();
  void bn_focusArea_2_tapped();
  void bn_focusArea_3_tapped();
  void bn_focusArea_4_tapped();
  void bn_focusArea_5_tapped();
  void bn_focusArea_6_tapped();
  void fn_checkRateSystem();  // advances the stored rate counter

  // Area k's analytics title and pictures (k from 1 to 6).
  static const char* areaTitle(int k);
  static std::string areaBackground(int k);
  static std::string areaItemPicture(int k, bool selected);

  std::shared_ptr<kw::Sprite> background;
  std::shared_ptr<kw::Menu> cornerMenu;
  std::shared_ptr<kw::MenuItemImage> privacyItem;
  std::shared_ptr<kw::MenuItemImage> moreItem;
  std::shared_ptr<kw::MenuItemImage> closeItem;
  std::shared_ptr<kw::Menu> focusMenu;
  std::array<std::shared_ptr<kw::MenuItemImage>, kAreas> focusAreaItems;
  std::array<std::shared_ptr<kw::Sprite>, kAreas> highlights;
  // The parents' music and voice switches, in the upper left corner.
  std::unique_ptr<SoundSwitches> soundSwitches;

 private:
  parents::CornerMenu corner_;
  void onBack() override;  // bn_close_tapped
  // The steps every area handler shares: analytics, click, background, highlight.
  void selectArea(int k);
};

}  // namespace kinderwink
