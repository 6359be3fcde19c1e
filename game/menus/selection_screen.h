#pragma once

#include <array>
#include <memory>

#include "app/screen.h"
#include "kw/button.h"
#include "kw/label.h"
#include "kw/scene.h"
#include "kw/scroll_view.h"
#include "kw/sprite.h"

namespace kinderwink {

// The strip of sixteen category buttons. A tap starts a playthrough of that category; a swipe
// only scrolls.
class SelectionScreen : public Screen {
 public:
  static std::shared_ptr<kw::Scene> createScene();
  static std::shared_ptr<SelectionScreen> create();
  std::string typeName() const override { return "SelectionScreen"; }
  bool init() override;

  void fn_addExtras();
  void fn_addScrollview();
  void fn_addCategory();
  void fn_scrollManually();
  void fn_selectCategory(kw::Button& sender, int category);
  void bn_back_tapped();

  // The percentage of the strip's scroll range that shows a category (0 = left end).
  static float scrollTargetPercent(int category);
  // Category numbers of the buttons, left to right.
  static const std::array<int, 16>& onScreenOrder();

  kw::Size visibleSize;
  std::shared_ptr<kw::ScrollView> scrollView;
  std::shared_ptr<kw::Sprite> background;
  std::shared_ptr<kw::Button> backButton;
  std::array<std::shared_ptr<kw::Button>, 16> categoryButtons;
  std::shared_ptr<kw::Label> titleLabel;

 private:
  void onBack() override;  // the click, then bn_back_tapped
  // Set by the first choice that leaves the strip (a category or the way back).
  bool leaving_ = false;
};

}  // namespace kinderwink
