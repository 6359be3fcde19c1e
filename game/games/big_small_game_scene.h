#pragma once

#include <memory>

#include "games/card_game.h"

namespace kinderwink {

// Find the biggest or the smallest: four cards with the same picture, one of them in the other
// size. Finished, it asks the controller to delete it at once, without a fade.
class BigSmallGameScene : public CardGame {
 public:
  BigSmallGameScene();
  // The layer factory: a new layer, built; nothing when it cannot be built.
  static std::shared_ptr<BigSmallGameScene> create();
  std::string typeName() const override { return "BigSmallGameScene"; }

  // The category being played, set by every new layer.
  static int currentCategory;

  // The object on all four cards; sets the right card and the four picture sizes.
  void fn_addSpritesToCards() override;

  // 1 find the smallest, 2 find the biggest.
  int target() const { return target_; }
  int objectNumber() const { return objectNumber_; }
  float bigScale() const { return bigScale_; }
  float smallScale() const { return smallScale_; }

 protected:
  void takeCategory(int category) override;
  std::string chooseTitle() override;
  void handOff(GameHost& host) override;

 private:
  const float bigScale_ = 0.5f;
  const float smallScale_ = 0.35f;
  int target_ = 0;
  int objectNumber_ = 0;
};

}  // namespace kinderwink
