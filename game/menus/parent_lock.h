#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kw/label.h"
#include "kw/menu.h"

namespace kinderwink {

// The parent lock: a panel over the whole screen that spells three different digits in words
// and opens only to those three keys pressed in order. A wrong entry shakes the panel and
// closes it; the close button and a touch beside the panel close it too. It knows nothing of
// the screens behind it: when the right digits are in it closes and reports unlocked(target),
// the target being what it was opened for.
class ParentLock {
 public:
  static constexpr int kMoreApps = 1;    // opened from the showcase
  static constexpr int kFocusAreas = 2;  // opened from the info button
  using Unlocked = std::function<void(int target)>;

  // Builds the hidden panel on `owner` (the screen it covers), which also runs its pending check.
  ParentLock(kw::Node& owner, kw::Size visible, Unlocked unlocked);

  // Shows the panel for `target` with three new digits.
  void open(int target);

  void fn_showLockScreen();
  void bn_x_tapped(kw::MenuItemImage& sender);
  void fn_checkInput();
  void fn_hideLockScreen();
  void bn_close_tapped();
  void bn_base_tapped();

  // The words the lock spells its digits with.
  static const char* digitWord(int digit);
  // What the panel's labels measure as it is built on a screen `visible` wide, for measuring
  // ahead (FontService::expectText).
  static std::vector<kw::TextRequest> textsAhead(float visibleWidth);

  int lockTarget = 0;  // 0 none, kMoreApps or kFocusAreas
  std::shared_ptr<kw::Menu> lockMenu;
  std::shared_ptr<kw::MenuItemImage> lockBackdrop;
  std::shared_ptr<kw::MenuItemImage> lockBase;
  std::shared_ptr<kw::MenuItemImage> lockClose;
  std::array<std::shared_ptr<kw::MenuItemImage>, 9> digitButtons;
  std::array<std::shared_ptr<kw::MenuItemImage>, 3> entryBoxes;
  std::shared_ptr<kw::Label> instructionLabel;
  std::array<std::shared_ptr<kw::Label>, 3> entryLabels;
  std::array<int, 3> lockDigits{};
  std::array<int, 3> enteredDigits{};
  int inputCount = 0;
  std::array<std::string, 3> lockWords;

 private:
  void build();
  void drawLockDigits();

  kw::Node& owner_;
  kw::Size visible_;
  Unlocked unlocked_;
};

}  // namespace kinderwink
