#include "games/big_small_game_scene.h"

#include <array>

#include "app/game_manager.h"

namespace kinderwink {

int BigSmallGameScene::currentCategory = 0;

namespace {
// What the title calls an object of each category, 1 to 16.
constexpr std::array<const char*, 16> kObjectWords = {
    "WILD  ANIMAL", "FARM  ANIMAL", "SEA  CREATURE", "BIRD", "FRUIT",      "VEGETABLE", "TRANSPORT", "SHAPE",
    "PLACE",        "FIGURE",       "FIGURE",        "ITEM", "BODY  PART", "INSECT",    "FLOWER",    "ITEM",
};
}  // namespace

BigSmallGameScene::BigSmallGameScene()
    : CardGame({.screenView = "SCREEN: Big Small", .repeatLockSeconds = 3.0f, .celebrationLeadIn = 0.25f},
               {.analyticsCategory = "BIG SMALL", .voiceBeforeReport = true}) {}

std::shared_ptr<BigSmallGameScene> BigSmallGameScene::create() { return createGameLayer<BigSmallGameScene>(); }

void BigSmallGameScene::takeCategory(int category) { currentCategory = category; }

std::string BigSmallGameScene::chooseTitle() {
  target_ = static_cast<int>(random() & 1u) + 1;
  // A category outside the table (never one the strip offers) gets no title and so no instruction.
  if (currentCategory < 1 || currentCategory > static_cast<int>(kObjectWords.size())) return "";
  return std::string(target_ == 1 ? "FIND  THE  SMALLEST  " : "FIND  THE  BIGGEST  ") +
         kObjectWords[static_cast<std::size_t>(currentCategory - 1)];
}

void BigSmallGameScene::fn_addSpritesToCards() {
  objectNumber_ = GameManager::getInstance()->fn_miniGameObject();
  const std::string file = objectPicture(objectNumber_);
  for (int k = 1; k <= 4; ++k) addPicture(k, file);
  rightCard_ = static_cast<int>(random() & 3u) + 1;
  // The odd size is the one the title asks for.
  const float odd = target_ == 1 ? smallScale_ : bigScale_;
  const float others = target_ == 1 ? bigScale_ : smallScale_;
  for (int k = 1; k <= 4; ++k) picture(k)->setScale(k == rightCard_ ? odd : others);
}

void BigSmallGameScene::handOff(GameHost& host) { host.fn_deleteBigSmallGame(); }

}  // namespace kinderwink
