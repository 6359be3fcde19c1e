#include "menus/parent_lock.h"

#include <algorithm>
#include <cstdio>

#include "kw/actions.h"
#include "kw/engine.h"

namespace kinderwink {

namespace {
constexpr const char* kLockFont = "fonts/MYRIADPRO-BOLD.ttf";
constexpr const char* kFirstInstruction = "ONE, TWO, THREE";
float instructionSize(float visibleWidth) { return visibleWidth / 1920 * 55; }
float entrySize(float visibleWidth) { return visibleWidth / 1920 * 80; }
constexpr kw::Color3B kLockTextColor{102, 102, 102};
constexpr int kCheckActionTag = 2201;
// Kept clear between a shrunk panel and the edges of the screen.
constexpr float kPanelMargin = 10;

float shakeDistance(kw::Size panel) { return 0.05f * panel.width; }

// Whole size where the panel fits the visible area with its margin; shrunk, keeping its shape,
// on screens too short or too narrow for it.
float panelScale(kw::Size visible, kw::Size panel) {
  if (panel.width <= 0 || panel.height <= 0) return 1;
  const float fitWidth = (visible.width - 2 * kPanelMargin) / panel.width;
  const float fitHeight = (visible.height - 2 * kPanelMargin) / panel.height;
  return std::clamp(std::min(fitWidth, fitHeight), 0.01f, 1.0f);
}

// Twice the picture, or more where that would leave an edge of the screen uncovered. It reaches
// past every edge by at least the distance the lock shakes sideways, so that no edge is bare
// while it moves, and so that the menu's buttons in the corners, which stand a little past the
// edges, are covered whole.
float backdropScale(kw::Size visible, kw::Size picture, float reach) {
  if (picture.width <= 0 || picture.height <= 0) return 2;
  return std::max({2.0f, (visible.width + 2 * reach) / picture.width, (visible.height + 2 * reach) / picture.height});
}

kw::Size scaled(kw::Size size, float scale) { return {scale * size.width, scale * size.height}; }
}  // namespace

const char* ParentLock::digitWord(int digit) {
  static const char* const words[] = {"", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
  return digit >= 1 && digit <= 9 ? words[digit] : "";
}

ParentLock::ParentLock(kw::Node& owner, kw::Size visible, Unlocked unlocked)
    : owner_(owner), visible_(visible), unlocked_(std::move(unlocked)) {
  build();
}

void ParentLock::open(int target) {
  lockTarget = target;
  fn_showLockScreen();
}

void ParentLock::build() {
  const float W = visible_.width, H = visible_.height;
  lockMenu = kw::Menu::create();
  lockMenu->setPosition(0, 0);
  owner_.addChild(lockMenu, 10);
  lockMenu->setVisible(false);

  // The backdrop takes every touch around the panel, so it must reach every edge of the screen.
  lockBackdrop = kw::MenuItemImage::create("0_childLock/base/bg_black.png", "0_childLock/base/bg_black.png",
                                           [this](kw::MenuItemImage&) { bn_close_tapped(); });
  lockBackdrop->setPosition(W / 2, H / 2);
  lockMenu->addChild(lockBackdrop);

  lockBase = kw::MenuItemImage::create("0_childLock/base/base_blue.png", "0_childLock/base/base_blue.png",
                                       [this](kw::MenuItemImage&) { bn_base_tapped(); });
  lockBase->setPosition(W / 2, H / 2);
  lockMenu->addChild(lockBase);
  lockBackdrop->setScale(backdropScale(visible_, lockBackdrop->contentSize(), shakeDistance(lockBase->contentSize())));

  // Everything on the panel shrinks with it; the sizes below are the sizes shown.
  const float scale = panelScale(visible_, lockBase->contentSize());
  lockBase->setScale(scale);
  const kw::Size panel = scaled(lockBase->contentSize(), scale);

  lockClose = kw::MenuItemImage::create("0_childLock/bn_close/bn_close_0.png", "0_childLock/bn_close/bn_close_1.png",
                                        [this](kw::MenuItemImage&) { bn_close_tapped(); });
  lockClose->setScale(scale);
  const kw::Size close = scaled(lockClose->contentSize(), scale);
  // It stands out over the panel's corner; where that corner is near the edge of the screen it
  // comes in over the panel, so that the whole button can be seen and touched.
  lockClose->setPosition(std::min(W / 2 + panel.width / 2 - 0.12f * close.width, W - close.width / 2),
                         std::min(H / 2 + panel.height / 2 - close.height / 7.5f, H - close.height / 2));
  lockMenu->addChild(lockClose);

  for (int digit = 1; digit <= 9; ++digit) {
    char normal[64], selected[64];
    std::snprintf(normal, sizeof normal, "0_childLock/bn_blue/bn_blue_%d_0.png", digit);
    std::snprintf(selected, sizeof selected, "0_childLock/bn_blue/bn_blue_%d_1.png", digit);
    auto key = kw::MenuItemImage::create(normal, selected, [this](kw::MenuItemImage& s) { bn_x_tapped(s); });
    key->setTag(digit);
    key->setScale(scale);
    digitButtons[static_cast<std::size_t>(digit - 1)] = key;
  }
  const kw::Size k = scaled(digitButtons[0]->contentSize(), scale);
  const float columns[3] = {W / 2 - 1.3f * k.width, W / 2, W / 2 + 1.3f * k.width};
  const float row1 = H / 2 - 0.2f * k.height, row2 = H / 2 - 1.5f * k.height, row3 = row2 - 1.3f * k.height;
  const float rows[3] = {row1, row2, row3};
  for (std::size_t i = 0; i < 9; ++i) {
    digitButtons[i]->setPosition(columns[i % 3], rows[i / 3]);
    lockMenu->addChild(digitButtons[i]);
  }

  for (std::size_t i = 0; i < 3; ++i) {
    entryBoxes[i] = kw::MenuItemImage::create("0_childLock/bn_blue/bn_blue_0.png", "0_childLock/bn_blue/bn_blue_0.png");
    entryBoxes[i]->setScale(scale);
    entryBoxes[i]->setPosition(columns[i], H / 2 + 0.9f * k.height);
    entryBoxes[i]->setEnabled(false);
    lockMenu->addChild(entryBoxes[i]);
  }

  // The labels are placed in their parents' own (unscaled) sizes.
  const kw::Size base = lockBase->contentSize();
  instructionLabel = kw::Label::createWithTTF(kFirstInstruction, kLockFont, instructionSize(W));
  instructionLabel->setColor(kLockTextColor);
  instructionLabel->setPosition(base.width / 2, 0.74f * base.height);
  lockBase->addChild(instructionLabel);

  for (std::size_t i = 0; i < 3; ++i) {
    const kw::Size box = entryBoxes[i]->contentSize();
    entryLabels[i] = kw::Label::createWithTTF("0", kLockFont, entrySize(W), {box.width, 0});
    entryLabels[i]->setColor(kLockTextColor);
    entryLabels[i]->setPosition(box.width / 2, box.height / 2);
    entryBoxes[i]->addChild(entryLabels[i]);
  }
}

std::vector<kw::TextRequest> ParentLock::textsAhead(float visibleWidth) {
  const std::string font = kw::engine().files().fullPathForFilename(kLockFont);
  return {{font, instructionSize(visibleWidth), kFirstInstruction}, {font, entrySize(visibleWidth), "0123456789"}};
}

void ParentLock::drawLockDigits() {
  kw::RandomSource& random = kw::engine().random();
  lockDigits[0] = static_cast<int>(random.next() % 9) + 1;
  do lockDigits[1] = static_cast<int>(random.next() % 9) + 1;
  while (lockDigits[1] == lockDigits[0]);
  do lockDigits[2] = static_cast<int>(random.next() % 9) + 1;
  while (lockDigits[2] == lockDigits[0] || lockDigits[2] == lockDigits[1]);
}

void ParentLock::fn_showLockScreen() {
  // A check still pending from the last opening belongs to that opening, not to this one; so
  // does its shake, which would close this opening when it ends.
  owner_.stopActionByTag(kCheckActionTag);
  lockMenu->stopAllActions();
  lockMenu->setPosition(0, 0);
  lockMenu->setVisible(true);
  inputCount = 0;
  enteredDigits = {0, 0, 0};
  drawLockDigits();
  for (std::size_t i = 0; i < 3; ++i) {
    lockWords[i] = digitWord(lockDigits[i]);
    entryLabels[i]->setString("");
  }
  char text[64];
  std::snprintf(text, sizeof text, "%s, %s, %s", lockWords[0].c_str(), lockWords[1].c_str(), lockWords[2].c_str());
  instructionLabel->setString(text);
}

void ParentLock::bn_x_tapped(kw::MenuItemImage& sender) {
  inputCount += 1;
  if (inputCount > 3) return;
  const std::size_t slot = static_cast<std::size_t>(inputCount - 1);
  enteredDigits[slot] = sender.tag();
  entryLabels[slot]->setString(std::to_string(sender.tag()));
  if (inputCount == 3) {
    auto check = kw::sequence({kw::delay(0.2f), kw::callFunc([this] { fn_checkInput(); })});
    check->setTag(kCheckActionTag);
    owner_.runAction(check);
  }
}

void ParentLock::fn_checkInput() {
  if (enteredDigits == lockDigits) {
    fn_hideLockScreen();
    if (unlocked_) unlocked_(lockTarget);
    return;
  }
  const float d = shakeDistance(lockBase->contentSize());
  lockMenu->runAction(kw::sequence({kw::moveBy(0.05f, {d, 0}), kw::moveBy(0.05f, {-d, 0}), kw::moveBy(0.05f, {-d, 0}),
                                    kw::moveBy(0.05f, {d, 0}), kw::callFunc([this] { fn_hideLockScreen(); })}));
}

void ParentLock::fn_hideLockScreen() { lockMenu->setVisible(false); }

void ParentLock::bn_close_tapped() { fn_hideLockScreen(); }

void ParentLock::bn_base_tapped() {}

}  // namespace kinderwink
