#include "harness/game_player.h"

#include "games/big_small_game_scene.h"
#include "games/card_game.h"
#include "games/jigsaw_game_scene.h"
#include "games/match_the_pairs_game_scene.h"
#include "games/question_game_scene.h"
#include "harness/answers.h"
#include "harness/category_controller.h"

namespace kwharness {

namespace {
kw::Vec2 centre(const kw::Node& n) {
  const kw::Rect b = n.worldBoundingBox();
  return {b.midX(), b.midY()};
}

void playCards(kinderwink::CardGame& game, kw::headless::HeadlessRuntime& runtime) {
  if (kw::Node* card = rightCard(game)) runtime.tap(centre(*card));
}

void playQuestion(kinderwink::QuestionGameScene& game, kw::headless::HeadlessRuntime& runtime) {
  // The options become touchable a while after they fade in; wait for them.
  for (int i = 0; i < 600 && !(game.optionButton(1) && game.optionButton(1)->isTouchEnabled()); ++i) runtime.frame();
  if (kw::Button* option = rightOption(game)) runtime.tap(centre(*option));
}

void playPairs(kinderwink::MatchThePairsGameScene& game, kw::headless::HeadlessRuntime& runtime) {
  for (int k = 1; k <= 6; ++k) {
    if (game.isMatched(k)) continue;
    for (int other = k + 1; other <= 6; ++other) {
      if (game.isMatched(other) || pictureOnCard(game, other) != pictureOnCard(game, k)) continue;
      runtime.tap(centre(*game.card(k)));
      runtime.advance(1.2);
      runtime.tap(centre(*game.card(other)));
      runtime.advance(1.6);
      break;
    }
  }
}

void playJigsaw(kinderwink::JigsawGameScene& game, kw::headless::HeadlessRuntime& runtime) {
  for (int k = 1; k <= 4; ++k) {
    runtime.drag(centre(*game.piece(k)), centre(*game.dropTarget(k)), 0.3);
    runtime.advance(0.2);
  }
}
}  // namespace

std::string playCurrentGame(kw::headless::HeadlessRuntime& runtime) {
  kw::Node* layer = currentGameLayer(runtime.engine());
  if (!layer) return "";
  const std::string type = layer->typeName();
  auto keep = layer->shared_from_this();
  if (auto* cards = kw::nodeAs<kinderwink::CardGame>(layer))
    playCards(*cards, runtime);
  else if (auto* question = kw::nodeAs<kinderwink::QuestionGameScene>(layer))
    playQuestion(*question, runtime);
  else if (auto* pairs = kw::nodeAs<kinderwink::MatchThePairsGameScene>(layer))
    playPairs(*pairs, runtime);
  else if (auto* jigsaw = kw::nodeAs<kinderwink::JigsawGameScene>(layer))
    playJigsaw(*jigsaw, runtime);
  // Wait for the celebration and the hand-off to bring the next layer (or the strip).
  for (int i = 0; i < 60 * 8 && currentGameLayer(runtime.engine()) == layer; ++i) runtime.frame();
  return type;
}

}  // namespace kwharness
