/*
 * Builds the focus areas screen and answers its taps. init puts down the background, the corner
 * menu, six area items placed by the background's box, a highlight on each item and the sound
 * switches. The six numbered tap handlers all end in selectArea, which swaps the background's
 * texture and leaves one highlight visible. Areas count from 1 in handlers and picture names but
 * from 0 in the arrays, so the code converts wherever the two meet.
 */
#include "parents/focus_areas_scene.h"

#include "app/screen_flow.h"
#include "app/settings.h"
#include "app/sound.h"
#include "kw/engine.h"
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

// k - 1 is the table index. A k outside 1 to 6 makes at() throw std::out_of_range; 0 does too,
// since -1 turns into a huge unsigned index.
const char* FocusAreasScene::areaTitle(int k) { return kAreaTable.at(static_cast<std::size_t>(k - 1)).title; }

std::string FocusAreasScene::areaBackground(int k) {
  return "0_moreSection/bgs/bg_focusArea_" + std::to_string(k) + ".png";
}

// The area number comes first and the state last: area 3 selected gives bn_focusArea_3_1.png,
// unselected bn_focusArea_3_0.png.
std::string FocusAreasScene::areaItemPicture(int k, bool selected) {
  return "0_moreSection/buttons/bn_focusArea_" + std::to_string(k) + (selected ? "_1.png" : "_0.png");
}

std::shared_ptr<kw::Scene> FocusAreasScene::createScene() { return sceneOf<FocusAreasScene>(); }

std::shared_ptr<FocusAreasScene> FocusAreasScene::create() { return make<FocusAreasScene>(); }

bool FocusAreasScene::init() {
  if (!kw::Layer::init()) return false;
  kw::Engine& engine = kw::engine();
  const kw::Size visible = engine.director().visibleSize();
  const float W = visible.width, H = visible.height;

  engine.analytics().logScreen("SCREEN: Focus Areas");

  // The screen opens on area 1, so this picture has to agree with the highlight that starts out
  // visible further down.
  background = kw::Sprite::create(areaBackground(1));
  background->setPosition(W / 2, H / 2);
  addChild(background, 1);

  corner_ = parents::addCornerMenu(
      *this, visible, "0_moreSection/buttons/bn_more.png", [this](kw::MenuItemImage&) { bn_privacy_tapped(); },
      [this](kw::MenuItemImage&) { bn_more_tapped(); }, [this](kw::MenuItemImage&) { bn_close_tapped(); });
  cornerMenu = corner_.menu;
  privacyItem = corner_.privacy;
  moreItem = corner_.other;
  closeItem = corner_.close;

  // The areas are laid out on the background's box, the measure every picture was drawn to.
  const kw::Rect bg = background->boundingBox();
  // With the menu at the origin, the item positions below can be given in screen coordinates.
  focusMenu = kw::Menu::create();
  focusMenu->setPosition(0, 0);
  addChild(focusMenu, 10);
  using Handler = void (FocusAreasScene::*)();
  // The order must follow kAreaTable, because one index picks the handler, the place and the
  // pictures. A missing entry would compile as a null member pointer and fail only when tapped.
  constexpr std::array<Handler, kAreas> handlers{
      &FocusAreasScene::bn_focusArea_1_tapped, &FocusAreasScene::bn_focusArea_2_tapped,
      &FocusAreasScene::bn_focusArea_3_tapped, &FocusAreasScene::bn_focusArea_4_tapped,
      &FocusAreasScene::bn_focusArea_5_tapped, &FocusAreasScene::bn_focusArea_6_tapped};
  for (int k = 1; k <= kAreas; ++k) {
    const auto i = static_cast<std::size_t>(k - 1);
    const Handler handler = handlers[i];
    auto item = kw::MenuItemImage::create(areaItemPicture(k, false), areaItemPicture(k, true),
                                          [this, handler](kw::MenuItemImage&) { (this->*handler)(); });
    // The offsets scale with the background, not the screen. On a background box of 1000 by 800,
    // area 1 sits 180 left of the middle and 257.6 above it.
    item->setPosition(W / 2 + kAreaTable[i].fx * bg.size.width, H / 2 + kAreaTable[i].fy * bg.size.height);
    focusMenu->addChild(item);
    focusAreaItems[i] = item;
  }

  // Each highlight is a child of its item, so it is centred in the item's own coordinates and
  // moves with it. It lies over the item's normal picture, which is how an area stays marked after
  // the tap ends.
  for (std::size_t i = 0; i < focusAreaItems.size(); ++i) {
    auto highlight = kw::Sprite::create(areaItemPicture(static_cast<int>(i) + 1, true));
    const kw::Size s = focusAreaItems[i]->contentSize();
    highlight->setPosition(s.width / 2, s.height / 2);
    highlight->setVisible(i == 0);
    focusAreaItems[i]->addChild(highlight);
    highlights[i] = highlight;
  }

  // The switches' tap callbacks point back to this object, so the screen keeps it as a member for
  // as long as the menu can be tapped.
  soundSwitches = std::make_unique<SoundSwitches>(visible);
  addChild(soundSwitches->menu(), 10);

  // This runs once for each screen built, so coming back from the more apps screen advances the
  // counter again.
  fn_checkRateSystem();

  listenForKeys();
  return true;
}

void FocusAreasScene::fn_checkRateSystem() { parents::advanceRateCounter(); }

// Tapping the area already shown runs all the steps again. For k = 3 the loop shows highlights[2]
// and hides the other five, so no record of the previous area is needed.
void FocusAreasScene::selectArea(int k) {
  kw::engine().analytics().logEvent(kCategory, "area selected", areaTitle(k), 0);
  sound::click();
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
  sound::click();
  engine.links().open(parents::settings().privacyPolicyUrl);
}

void FocusAreasScene::bn_more_tapped() {
  kw::Engine& engine = kw::engine();
  engine.analytics().logEvent(kCategory, "button tap", "APPS BUTTON tapped", 0);
  sound::click();
  ScreenFlow::go(Route::FocusAreasToMoreApps);
}

void FocusAreasScene::bn_close_tapped() {
  kw::Engine& engine = kw::engine();
  corner_.hideItems();
  engine.analytics().logEvent(kCategory, "button tap", "CLOSE BUTTON tapped", 0);
  sound::click();
  ScreenFlow::go(Route::CornerToMainMenu);
}

void FocusAreasScene::onBack() { bn_close_tapped(); }

}  // namespace kinderwink
