#include "harness/answers.h"

namespace kwharness {

kw::Node* rightCard(kinderwink::CardGame& game) {
  const int k = game.rightCard();
  return k >= 1 && k <= 4 ? game.card(k) : nullptr;
}

kw::Button* rightOption(kinderwink::QuestionGameScene& game) {
  for (int p = 1; p <= 3; ++p)
    if (game.optionButton(p) && game.optionTag(p) == kinderwink::QuestionGameScene::itemNumber - 1)
      return game.optionButton(p);
  return nullptr;
}

int pictureOnCard(kinderwink::MatchThePairsGameScene& game, int k) {
  kw::Node* face = game.face(k);
  kw::Node* picture = face ? face->getChildByName("object") : nullptr;
  return picture ? picture->tag() : -1;
}

}  // namespace kwharness
