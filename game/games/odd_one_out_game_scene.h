#pragma once

#include <memory>

#include "games/card_game.h"

namespace kinderwink {

// Which one is different: three cards with one object, the right card with the object the game
// manager hands out (the one the following question asks about). In PLACES the cards themselves
// are invisible and only their pictures show.
class OddOneOutGameScene : public CardGame {
 public:
  OddOneOutGameScene();
  // The layer factory: a new layer, built; nothing when it cannot be built.
  static std::shared_ptr<OddOneOutGameScene> create();
  std::string typeName() const override { return "OddOneOutGameScene"; }

  // The category being played, set by every new layer.
  static int currentCategory;

  // The common object on three cards, the odd object on the right card.
  void fn_addSpritesToCards() override;

  int oddObject() const { return oddObject_; }

 protected:
  void takeCategory(int category) override;
  std::string chooseTitle() override;
  bool cardsInvisible() const override;
  bool dimsOthersOnRightTap() const override;
  void extraRemovalStep() override;
  void handOff(CategoryScene& controller) override;

 private:
  void movePicturesOntoTheLayer();

  int oddObject_ = 0;
};

}  // namespace kinderwink
