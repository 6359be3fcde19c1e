#pragma once

#include <memory>

#include "app/screen.h"
#include "games/game_host.h"
#include "kw/button.h"
#include "kw/scene.h"
#include "kw/sprite.h"

namespace kinderwink {

class GameLayer;
class JigsawGameScene;
class OddOneOutGameScene;
class QuestionGameScene;
class MatchThePairsGameScene;
class BigSmallGameScene;

// The screen a category is played on: background, header strip, back button and one game layer
// at a time, mini-game then question game, until the game manager has no mini-game left.
// The game layers belong to the scene graph; the controller only watches them, and is their
// host: each layer it adds hands back to it when its game is over.
class CategoryScene : public Screen, public GameHost {
 public:
  CategoryScene();
  // A new scene holding a new controller. The controller takes its category from the game
  // manager, not from the argument.
  static std::shared_ptr<kw::Scene> createScene(int category);
  static std::shared_ptr<CategoryScene> create();
  std::string typeName() const override { return "CategoryScene"; }
  bool init() override;

  void fn_addHeader();
  void bn_back_tapped();

  // Hand-offs from the finished game layers.
  void fn_removeJigsawLayer() override;
  void fn_removeOddoneOutGame() override;
  void fn_removeMatchThePairGame() override;
  void fn_removeQuestionGame() override;
  void fn_deleteBigSmallGame() override;
  std::vector<std::string> picturesAfterThisGame() const override;

  // The controller's own delayed steps.
  void fn_deleteJigsaw();
  void fn_deleteOddoneOutGame();
  void fn_deleteMatchThePairGame();
  void fn_deleteQuestionGame();

  int category = 0;
  kw::Size visibleSize;
  std::weak_ptr<JigsawGameScene> jigsawLayer;
  std::weak_ptr<OddOneOutGameScene> oddOneOutLayer;
  std::weak_ptr<QuestionGameScene> questionLayer;
  std::weak_ptr<MatchThePairsGameScene> matchLayer;
  std::weak_ptr<BigSmallGameScene> bigSmallLayer;
  std::shared_ptr<kw::Sprite> background;
  std::shared_ptr<kw::Sprite> headerStrip;
  std::shared_ptr<kw::Button> backButton;

 private:
  // Makes the layer for a mini-game kind, remembers it and fades it in.
  void addMinigame(int kind);
  void addFadingIn(const std::shared_ptr<GameLayer>& layer);
  // Fades the finished layer out and calls `next` on the controller half a second later.
  void handOff(kw::Node* finished, void (CategoryScene::*next)());
  // Removes a finished layer and shows a question game.
  void replaceWithQuestion(std::shared_ptr<kw::Node> finished);
  void onBack() override;  // the click, then bn_back_tapped

  bool questionShown_ = false;  // the layer on screen is the question game
};

}  // namespace kinderwink
