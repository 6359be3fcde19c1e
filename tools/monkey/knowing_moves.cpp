#include "knowing_moves.h"

#include "games/big_small_game_scene.h"
#include "games/card_game.h"
#include "games/jigsaw_game_scene.h"
#include "games/match_the_pairs_game_scene.h"
#include "games/question_game_scene.h"
#include "harness/answers.h"
#include "kw/scene.h"
#include "menus/main_menu_scene.h"
#include "menus/selection_screen.h"
#include "play/category_scene.h"

namespace kwmonkey {

namespace {

using namespace kinderwink;

kw::Vec2 centre(const kw::Node& n) {
  const kw::Rect b = n.worldBoundingBox();
  return {b.midX(), b.midY()};
}

Move tapOn(const kw::Node& node, const std::string& what) {
  Move move{what, {}, -1, 0};
  appendStroke(move, centre(node), centre(node), 0, 0);
  return move;
}

// With the lock shut: the way in to it (either corner button) or the play button.
std::optional<Move> menuButton(MainMenuScene& menu, MonkeyRandom& random) {
  kw::Node* choices[] = {menu.infoButton.get(), menu.showcaseButton.get(), menu.playButton.get()};
  kw::Node* chosen = choices[random.below(3)];
  if (!chosen || !chosen->parent()) return std::nullopt;
  return tapOn(*chosen, "menu " + chosen->typeName());
}

std::optional<Move> lockDigit(MainMenuScene& menu, MonkeyRandom& random) {
  if (!menu.parentLock || !menu.parentLock->lockMenu || !menu.parentLock->lockMenu->parent()) return std::nullopt;
  if (!menu.parentLock->lockMenu->isVisible()) return menuButton(menu, random);
  if (menu.parentLock->inputCount >= 3 || menu.parentLock->inputCount < 0) return std::nullopt;
  const int digit = menu.parentLock->lockDigits[static_cast<std::size_t>(menu.parentLock->inputCount)];
  if (digit < 1 || digit > 9) return std::nullopt;
  return tapOn(*menu.parentLock->digitButtons[static_cast<std::size_t>(digit - 1)],
               "lock digit " + std::to_string(digit));
}

std::optional<Move> stripCategory(SelectionScreen& strip, MonkeyRandom& random) {
  const auto& button = strip.categoryButtons[random.below(strip.categoryButtons.size())];
  if (!button) return std::nullopt;
  const kw::Vec2 at = centre(*button);
  if (at.x < 0 || at.x > strip.visibleSize.width) return std::nullopt;
  return tapOn(*button, "category " + std::to_string(button->tag()));
}

std::optional<Move> jigsawPiece(JigsawGameScene& game, MonkeyRandom& random) {
  for (int k = 1; k <= 4; ++k) {
    if (!game.piece(k) || !game.dropTarget(k) || game.isPlaced(k)) continue;
    Move move{"piece " + std::to_string(k) + " onto its outline", {}, -1, 0};
    appendStroke(move, centre(*game.piece(k)), centre(*game.dropTarget(k)), 1 + static_cast<int>(random.below(20)), 0);
    return move;
  }
  return std::nullopt;
}

std::optional<Move> pairsCard(MatchThePairsGameScene& game) {
  int open = 0;
  for (int k = 1; k <= 6; ++k)
    if (game.isOpen(k) && !game.isMatched(k)) open = k;
  for (int k = 1; k <= 6; ++k) {
    if (!game.card(k) || game.isOpen(k) || game.isMatched(k)) continue;
    if (open != 0 && kwharness::pictureOnCard(game, k) != kwharness::pictureOnCard(game, open)) continue;
    return tapOn(*game.card(k), "pairs card " + std::to_string(k));
  }
  return std::nullopt;
}

std::optional<Move> rightCard(CardGame& game) {
  kw::Node* card = kwharness::rightCard(game);
  if (!card) return std::nullopt;
  return tapOn(*card, "right card " + std::to_string(game.rightCard()));
}

std::optional<Move> rightOption(QuestionGameScene& game) {
  kw::Button* option = kwharness::rightOption(game);
  if (!option) return std::nullopt;
  for (int p = 1; p <= 3; ++p)
    if (game.optionButton(p) == option) return tapOn(*option, "right option " + std::to_string(p));
  return std::nullopt;
}

// The game layer shown last on the controller: during a hand-off the new one.
kw::Node* newestGameLayer(CategoryScene& controller) {
  kw::Node* newest = nullptr;
  for (const auto& child : controller.children())
    if (kw::nodeAs<GameLayer>(child.get())) newest = child.get();
  return newest;
}

std::optional<Move> gameMove(CategoryScene& controller, MonkeyRandom& random) {
  kw::Node* layer = newestGameLayer(controller);
  if (!layer) return std::nullopt;
  if (auto* jigsaw = kw::nodeAs<JigsawGameScene>(layer)) return jigsawPiece(*jigsaw, random);
  if (auto* pairs = kw::nodeAs<MatchThePairsGameScene>(layer)) return pairsCard(*pairs);
  if (auto* cards = kw::nodeAs<CardGame>(layer)) return rightCard(*cards);
  if (auto* question = kw::nodeAs<QuestionGameScene>(layer)) return rightOption(*question);
  return std::nullopt;
}

}  // namespace

std::optional<Move> knowingMove(kw::Scene& scene, MonkeyRandom& random) {
  if (scene.children().empty()) return std::nullopt;
  kw::Node* layer = scene.children().front().get();
  if (auto* menu = kw::nodeAs<MainMenuScene>(layer)) return lockDigit(*menu, random);
  if (auto* strip = kw::nodeAs<SelectionScreen>(layer)) return stripCategory(*strip, random);
  if (auto* controller = kw::nodeAs<CategoryScene>(layer)) return gameMove(*controller, random);
  return std::nullopt;
}

}  // namespace kwmonkey
