#include "play/category_scene.h"

#include "app/ad_pacing.h"
#include "app/game_manager.h"
#include "app/screen_flow.h"
#include "app/sound.h"
#include "app/upcoming_pictures.h"
#include "games/big_small_game_scene.h"
#include "games/jigsaw_game_scene.h"
#include "games/match_the_pairs_game_scene.h"
#include "games/odd_one_out_game_scene.h"
#include "games/question_game_scene.h"
#include "kw/actions.h"
#include "kw/engine.h"

namespace kinderwink {

namespace {
// Nothing looks the controller up by it; the driver's screen tree has always shown it.
constexpr int kControllerTag = 1;
constexpr int kGameLayerZ = 4;
// Places is the one category without a big-or-small game: its pictures are not things that
// come in sizes, so kind 2 plays odd-one-out there too.
constexpr int kPlaces = 9;
}  // namespace

CategoryScene::CategoryScene() = default;

std::shared_ptr<kw::Scene> CategoryScene::createScene(int) { return sceneOf<CategoryScene>(); }

std::shared_ptr<CategoryScene> CategoryScene::create() { return make<CategoryScene>(); }

bool CategoryScene::init() {
  if (!kw::Layer::init()) return false;
  visibleSize = kw::engine().director().visibleSize();
  setTag(kControllerTag);
  GameManager* gm = GameManager::getInstance();
  category = gm->category;
  kw::engine().textures().prefetch(categoryPictures(category, gm->objectVector));
  fn_addHeader();

  // The first mini-game is drawn here without the rule that keeps kinds apart: nothing has been
  // played yet.
  if (!gm->minigameVector.empty()) {
    const std::size_t index = kw::engine().random().next() % gm->minigameVector.size();
    const int kind = gm->minigameVector[index];
    gm->completedgameVector.push_back(kind);
    addMinigame(kind);
    gm->minigameVector.erase(gm->minigameVector.begin() + static_cast<std::ptrdiff_t>(index));
  }

  listenForKeys();
  return true;
}

void CategoryScene::fn_addHeader() {
  background = kw::Sprite::create("bg/bg_category_" + std::to_string(category) + ".png");
  background->setPosition(visibleSize.width / 2, visibleSize.height / 2);
  addChild(background, 1);

  headerStrip = kw::Sprite::create("bg/bg_strip.png");
  headerStrip->setPosition(visibleSize.width / 2, visibleSize.height - headerStrip->contentSize().height / 2);
  GameManager::getInstance()->headerStripY = headerStrip->position().y;
  addChild(headerStrip, 2);

  backButton = kw::Button::create("common/bn_back_1.png", "common/bn_back_1.png");
  backButton->setPosition(0.7f * backButton->contentSize().width, GameManager::getInstance()->headerStripY);
  backButton->addClickEventListener([this](kw::Button&) { bn_back_tapped(); });
  addChild(backButton, 5);
}

void CategoryScene::addFadingIn(const std::shared_ptr<GameLayer>& layer) {
  if (!layer) return;
  layer->setHost(this);
  layer->setOpacity(0);
  layer->setCascadeOpacityEnabled(true);
  addChild(layer, kGameLayerZ);
  layer->runAction(kw::fadeIn(0.5f));
  // Pictures only the game before showed go now; kept, a playthrough would end holding every
  // picture of its eight games.
  kw::engine().textures().removeUnused();
}

void CategoryScene::addMinigame(int kind) {
  questionShown_ = false;
  switch (kind) {
    case 1: {
      auto layer = JigsawGameScene::create();
      jigsawLayer = layer;
      addFadingIn(layer);
      break;
    }
    case 2:
      if (category != kPlaces) {
        auto layer = BigSmallGameScene::create();
        bigSmallLayer = layer;
        addFadingIn(layer);
        break;
      }
      [[fallthrough]];
    case 3: {
      auto layer = OddOneOutGameScene::create();
      oddOneOutLayer = layer;
      addFadingIn(layer);
      break;
    }
    case 4: {
      auto layer = MatchThePairsGameScene::create();
      matchLayer = layer;
      addFadingIn(layer);
      break;
    }
    default: kw::engine().log().writef("no mini-game of kind %d", kind);
  }
}

void CategoryScene::handOff(kw::Node* finished, void (CategoryScene::*next)()) {
  if (finished) finished->runAction(kw::fadeOut(0.4f));
  runAction(kw::sequence({kw::delay(0.5f), kw::callFunc([this, next] { (this->*next)(); })}));
}

void CategoryScene::fn_removeJigsawLayer() { handOff(jigsawLayer.lock().get(), &CategoryScene::fn_deleteJigsaw); }

void CategoryScene::fn_removeOddoneOutGame() {
  handOff(oddOneOutLayer.lock().get(), &CategoryScene::fn_deleteOddoneOutGame);
}

void CategoryScene::fn_removeMatchThePairGame() {
  handOff(matchLayer.lock().get(), &CategoryScene::fn_deleteMatchThePairGame);
}

void CategoryScene::replaceWithQuestion(std::shared_ptr<kw::Node> finished) {
  if (finished) removeChild(finished.get(), true);
  finished.reset();  // gone before the question is built, so its pictures can go with it
  auto question = QuestionGameScene::create();
  questionLayer = question;
  questionShown_ = true;
  addFadingIn(question);
}

std::vector<std::string> CategoryScene::picturesAfterThisGame() const {
  const GameManager* gm = GameManager::getInstance();
  if (!questionShown_) return questionGamePictures(category, gm->questionObject);
  // After the last question the strip comes back.
  if (gm->minigameVector.empty()) return stripPictures();
  return categoryPictures(category, gm->objectVector);
}

void CategoryScene::fn_deleteJigsaw() { replaceWithQuestion(jigsawLayer.lock()); }
void CategoryScene::fn_deleteBigSmallGame() { replaceWithQuestion(bigSmallLayer.lock()); }
void CategoryScene::fn_deleteOddoneOutGame() { replaceWithQuestion(oddOneOutLayer.lock()); }
void CategoryScene::fn_deleteMatchThePairGame() { replaceWithQuestion(matchLayer.lock()); }

void CategoryScene::fn_removeQuestionGame() {
  AdPacing::questionGameDone();
  handOff(questionLayer.lock().get(), &CategoryScene::fn_deleteQuestionGame);
}

void CategoryScene::fn_deleteQuestionGame() {
  if (auto question = questionLayer.lock()) removeChild(question.get(), true);
  GameManager* gm = GameManager::getInstance();
  const int kind = gm->fn_nextMinigame();
  kw::engine().log().writef("next minigame after question scene %d", kind);
  if (kind != 0) {
    addMinigame(kind);
    return;
  }
  ScreenChange selection = ScreenFlow::prepare(Route::PlaythroughOver);
  gm->fn_bg_mainMenu();  // the menu tune follows the music switch alone
  // The strip moves on to the next category whether or not sound is on.
  gm->category += 1;
  selection.show();
}

void CategoryScene::bn_back_tapped() {
  AdPacing::playthroughAborted();
  stopAllActions();
  kw::engine().audio().stopAllEffects();
  GameManager* gm = GameManager::getInstance();
  if (gm->soundOn == 1) kw::engine().audio().playEffect("audio/others/sound_button.mp3", false, 1.0f, 0.0f, 1.0f);
  gm->fn_bg_mainMenu();
  ScreenFlow::go(Route::CategoryBackToStrip);
}

void CategoryScene::onBack() {
  sound::click();
  bn_back_tapped();
}

}  // namespace kinderwink
