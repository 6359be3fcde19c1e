#include "parents/focus_areas_scene.h"

#include "app/settings.h"
#include "kw/engine.h"
#include "kw/event_listeners.h"
#include "menus/main_menu_scene.h"
#include "parents/more_apps_scene.h"
#include "parents/parents_corner.h"

namespace kinderwink {

namespace {

constexpr const char* kCategory = "FOCUS AREAS";

struct Area {
  const char* title;
  float fx, fy;  // the item's offset from the middle, in background widths and heights
};

// Clockwise from the upper left.
constexpr std::array<Area, FocusAreasScene::kAreas> kAreaTable{{
    {"FUN AND ENGAGEMENT", -0.18f, 0.322f},
    {"LANGUAGE SKILLS", 0.18f, 0.322f},
    {"COGNITIVE SKILLS", 0.306f, 0.0f},
    {"HAND-EYE COORDINATION", 0.18f, -0.322f},
    {"CONCENTRATION", -0.18f, -0.322f},
    {"ACTIVE LEARNERS", -0.306f, 0.0f},
}};

}  // namespace

const char* FocusAreasScene::areaTitle(int k) { return kAreaTable.at(static_cast<std::size_t>(k - 1)).title; }

std::string FocusAreasScene::areaBackground(int k) {
  return "0_moreSection/bgs/bg_focusArea_" + std::to_string(k) + ".png";
}

std::string FocusAreasScene::areaItemPicture(int k, bool selected) {
  return "0_moreSection/buttons/bn_focusArea_" + std::to_string(k) + (selected ? "_1.png" : "_0.png");
}

std::shared_ptr<kw::Scene> FocusAreasScene::createScene() {
  auto scene = kw::Scene::create();
  if (auto layer = create()) scene->addChild(layer);
  return scene;
}

std::shared_ptr<FocusAreasScene> FocusAreasScene::create() {
  auto layer = std::make_shared<FocusAreasScene>();
  if (!layer->init()) return nullptr;
  return layer;
}

bool FocusAreasScene::init() {
  if (!kw::Layer::init()) return false;
  kw::Engine& engine = kw::engine();
  const kw::Size visible = engine.director().visibleSize();
  const float W = visible.width, H = visible.height;

  engine.analytics().logScreen("SCREEN: Focus Areas");

  background = kw::Sprite::create(areaBackground(1));
  background->setPosition(W / 2, H / 2);
  addChild(background, 1);

  cornerMenu = kw::Menu::create();
  cornerMenu->setPosition(0, 0);
  addChild(cornerMenu, 10);
  privacyItem = parents::cornerItem("0_moreSection/buttons/bn_privacy.png",
                                    [this](kw::MenuItemImage&) { bn_privacy_tapped(); });
  moreItem = parents::cornerItem("0_moreSection/buttons/bn_more.png",
                                 [this](kw::MenuItemImage&) { bn_more_tapped(); });
  closeItem = parents::cornerItem("0_moreSection/buttons/bn_close.png",
                                  [this](kw::MenuItemImage&) { bn_close_tapped(); });
  const kw::Rect p = privacyItem->boundingBox(), m = moreItem->boundingBox(), c = closeItem->boundingBox();
  privacyItem->setPosition(0.5f * p.size.width, 0.5f * p.size.height);
  moreItem->setPosition(W - 0.5f * m.size.width, 0.5f * m.size.height);
  closeItem->setPosition(W - c.size.width, H - c.size.height);
  cornerMenu->addChild(privacyItem);
  cornerMenu->addChild(moreItem);
  cornerMenu->addChild(closeItem);

  // The areas are laid out on the background's box, the measure every picture was drawn to.
  const kw::Rect bg = background->boundingBox();
  focusMenu = kw::Menu::create();
  focusMenu->setPosition(0, 0);
  addChild(focusMenu, 10);
  using Handler = void (FocusAreasScene::*)();
  constexpr std::array<Handler, kAreas> handlers{
      &FocusAreasScene::bn_focusArea_1_tapped, &FocusAreasScene::bn_focusArea_2_tapped,
      &FocusAreasScene::bn_focusArea_3_tapped, &FocusAreasScene::bn_focusArea_4_tapped,
      &FocusAreasScene::bn_focusArea_5_tapped, &FocusAreasScene::bn_focusArea_6_tapped};
  for (int k = 1; k <= kAreas; ++k) {
    const auto i = static_cast<std::size_t>(k - 1);
    const Handler handler = handlers[i];
    auto item = kw::MenuItemImage::create(areaItemPicture(k, false), areaItemPicture(k, true),
                                          [this, handler](kw::MenuItemImage&) { (this->*handler)(); });
    item->setPosition(W / 2 + kAreaTable[i].fx * bg.size.width, H / 2 + kAreaTable[i].fy * bg.size.height);
    focusMenu->addChild(item);
    focusAreaItems[i] = item;
  }

  for (std::size_t i = 0; i < focusAreaItems.size(); ++i) {
    auto highlight = kw::Sprite::create(areaItemPicture(static_cast<int>(i) + 1, true));
    const kw::Size s = focusAreaItems[i]->contentSize();
    highlight->setPosition(s.width / 2, s.height / 2);
    highlight->setVisible(i == 0);
    focusAreaItems[i]->addChild(highlight);
    highlights[i] = highlight;
  }

  soundSwitches = std::make_unique<SoundSwitches>(visible);
  addChild(soundSwitches->menu(), 10);

  fn_checkRateSystem();

  auto keys = kw::KeyboardListener::create();
  keys->onKeyPressed = [this](int code) { onKeyPressed(code); };
  engine.events().addListener(keys, this);
  return true;
}

void FocusAreasScene::fn_checkRateSystem() { parents::advanceRateCounter(); }

void FocusAreasScene::selectArea(int k) {
  kw::engine().analytics().logEvent(kCategory, "area selected", areaTitle(k), 0);
  parents::playButtonSound();
  background->setTexture(areaBackground(k));
  for (std::size_t i = 0; i < highlights.size(); ++i) highlights[i]->setVisible(static_cast<int>(i) + 1 == k);
}

void FocusAreasScene::bn_focusArea_1_tapped() { selectArea(1); }
void FocusAreasScene::bn_focusArea_2_tapped() { selectArea(2); }
void FocusAreasScene::bn_focusArea_3_tapped() { selectArea(3); }
void FocusAreasScene::bn_focusArea_4_tapped() { selectArea(4); }
void FocusAreasScene::bn_focusArea_5_tapped() { selectArea(5); }
void FocusAreasScene::bn_focusArea_6_tapped() { selectArea(6); }

void FocusAreasScene::bn_privacy_tapped() {
  kw::Engine& engine = kw::engine();
  engine.analytics().logEvent(kCategory, "button tap", "PRIVACY POLICY tapped", 0);
  parents::playButtonSound();
  engine.links().open(parents::settings().privacyPolicyUrl);
}

void FocusAreasScene::bn_more_tapped() {
  kw::Engine& engine = kw::engine();
  engine.analytics().logEvent(kCategory, "button tap", "APPS BUTTON tapped", 0);
  parents::playButtonSound();
  engine.director().replaceScene(MoreAppsScene::createScene(), {1.0f, kw::Color3B{0, 165, 249}});
}

void FocusAreasScene::bn_close_tapped() {
  kw::Engine& engine = kw::engine();
  closeItem->setVisible(false);
  privacyItem->setVisible(false);
  moreItem->setVisible(false);
  engine.analytics().logEvent(kCategory, "button tap", "CLOSE BUTTON tapped", 0);
  parents::playButtonSound();
  engine.director().replaceScene(MainMenuScene::createScene(), {1.0f, kw::kWhite});
}

void FocusAreasScene::onKeyPressed(int keyCode) {
  kw::engine().log().writef("Key with keycode %d pressed", keyCode);
  if (keyCode == kw::key::kBack) bn_close_tapped();
}

}  // namespace kinderwink
