#include "games/odd_one_out_game_scene.h"

#include <array>

#include "app/game_manager.h"

namespace kinderwink {

int OddOneOutGameScene::currentCategory = 0;

namespace {
constexpr int kPlaces = 9;
constexpr int kColors = 16;

// What the title calls an object of each category, 1 to 16.
constexpr std::array<const char*, 16> kObjectWords = {
    "WILD  ANIMAL", "FARM  ANIMAL", "SEA  CREATURE", "BIRD", "FRUIT",      "VEGETABLE", "TRANSPORT", "SHAPE",
    "PLACE",        "SPORT",        "OCCUPATION",    "ITEM", "BODY  PART", "INSECT",    "FLOWER",    "ITEM",
};
}  // namespace

OddOneOutGameScene::OddOneOutGameScene()
    : CardGame({.screenView = "SCREEN: Odd One Out", .repeatLockSeconds = 3.0f, .celebrationLeadIn = 0.25f},
               {.analyticsCategory = "ODD ONE OUT", .voiceBeforeReport = false}) {}

std::shared_ptr<OddOneOutGameScene> OddOneOutGameScene::create() { return createGameLayer<OddOneOutGameScene>(); }

void OddOneOutGameScene::takeCategory(int category) { currentCategory = category; }

std::string OddOneOutGameScene::chooseTitle() {
  // A category outside the table (never one the strip offers) gets no title and so no instruction.
  if (currentCategory < 1 || currentCategory > static_cast<int>(kObjectWords.size())) return "";
  return std::string("WHICH  ") + kObjectWords[static_cast<std::size_t>(currentCategory - 1)] + "  IS  DIFFERENT?";
}

bool OddOneOutGameScene::cardsInvisible() const { return category_ == kPlaces; }

bool OddOneOutGameScene::dimsOthersOnRightTap() const { return category_ != kPlaces; }

void OddOneOutGameScene::fn_addSpritesToCards() {
  oddObject_ = GameManager::getInstance()->fn_miniGameObject();
  // COLORS has pictures up to 12, two more than the ten it hands out, so a common colour is
  // always at hand; the others have twenty.
  const unsigned range = category_ == kColors ? 12u : 20u;
  int common = 0;
  do {
    common = static_cast<int>(random() % range) + 1;
  } while (common == oddObject_);
  const std::string commonFile = objectPicture(common);
  for (int k = 1; k <= 4; ++k) addPicture(k, commonFile);
  rightCard_ = static_cast<int>(random() & 3u) + 1;
  picture(rightCard_)->setTexture(objectPicture(oddObject_));
  const float scale = category_ == kPlaces ? 0.55f : 0.5f;
  for (auto& p : pictures_) p->setScale(scale);
}

// The controller fades the layer out; the pictures must fade with it.
void OddOneOutGameScene::extraRemovalStep() {
  cascadeCardOpacity();
  if (category_ == kPlaces) movePicturesOntoTheLayer();
}

// PLACES cards stand at opacity 0, which their pictures would now take at once. On the layer,
// where they stand, the pictures take the layer's fade and nothing else; the cards no longer move.
void OddOneOutGameScene::movePicturesOntoTheLayer() {
  for (int k = 1; k <= 4; ++k) {
    kw::Sprite* p = picture(k);
    if (!p || p->parent() != card(k)) continue;
    const kw::Vec2 at = convertToNodeSpace(card(k)->convertToWorldSpace(p->position()));
    p->setPosition(at);
    addChild(pictures_[static_cast<std::size_t>(k - 1)], card(k)->localZOrder());
  }
}

void OddOneOutGameScene::handOff(GameHost& host) { host.fn_removeOddoneOutGame(); }

}  // namespace kinderwink
