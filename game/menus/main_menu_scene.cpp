/*
 * Builds the home screen and sends its touches on: play leads to the category strip, while the
 * showcase and the info button open the parent lock. The lock reports back through unlocked, which
 * picks the route for the target it was opened with. init sets visibleSize before anything is
 * placed, since the corner buttons and the lock are laid out from it.
 */
#include "menus/main_menu_scene.h"

#include <algorithm>

#include "app/ad_pacing.h"
#include "app/game_manager.h"
#include "app/screen_flow.h"
#include "app/sound.h"
#include "kw/actions.h"
#include "kw/engine.h"

namespace kinderwink {

namespace {

// The picture is drawn for the common screen shapes; on taller or wider ones it grows, keeping
// its shape, until no edge of the screen is left bare.
float coverScale(kw::Size picture, kw::Size visible) {
  if (picture.width <= 0 || picture.height <= 0) return 1;
  // The larger ratio wins, so both directions are covered: a 2048 x 1536 picture on a 2560 x 1440
  // screen gives 1.25 and 0.94, hence 1.25. The 1.0 keeps it from ever shrinking.
  return std::max({1.0f, visible.width / picture.width, visible.height / picture.height});
}
}  // namespace

std::shared_ptr<kw::Scene> MainMenuScene::createScene() { return sceneOf<MainMenuScene>(); }

std::shared_ptr<MainMenuScene> MainMenuScene::create() { return make<MainMenuScene>(); }

bool MainMenuScene::init() {
  if (!kw::Layer::init()) return false;
  kw::Engine& engine = kw::engine();
  visibleSize = engine.director().visibleSize();
  AdPacing::mainMenuShown();
  const float w = visibleSize.width, h = visibleSize.height;

  background = kw::Sprite::create("mainMenu/bg_mainMenu.png");
  background->setPosition(w / 2, h / 2);
  background->setScale(coverScale(background->contentSize(), visibleSize));
  addChild(background, 1);

  playButton = kw::Button::create("mainMenu/bn_play.png", "mainMenu/bn_play.png");
  // The button's top edge ends up 0.7 of its height below the middle of the screen (1.2 less the
  // half above its centre).
  playButton->setPosition(w / 2, h / 2 - 1.2f * playButton->contentSize().height);
  addChild(playButton, 2);
  playButton->runAction(kw::repeatForever(kw::sequence({kw::scaleTo(0.5f, 1.1f), kw::scaleTo(0.5f, 1.0f)})));
  playButton->addClickEventListener([this](kw::Button&) { bn_play_tapped(); });

  auto characters = kw::Sprite::create("mainMenu/luluRemy.png");
  const kw::Size c = characters->contentSize();
  characters->setPosition(w - c.width / 2, c.height / 2);
  addChild(characters, 2);

  addMoreSection();
  addParentLock();
  GameManager::getInstance()->fn_bg_mainMenu();
  // The strip scrolls to the category stored here when it opens, so coming from this menu it
  // starts at its left end.
  GameManager::getInstance()->category = 1;
  ScreenFlow::decodeAhead(Route::MainMenuToStrip);
  sound::expect(sound::menuTaps());

  listenForKeys();
  return true;
}

void MainMenuScene::addMoreSection() {
  // Ten remainders give 1 to 10. With 4 turned into 1, picture 1 comes up for two of them (0 and
  // 3) and each other picture for one.
  int n = static_cast<int>(kw::engine().random().next() % 10) + 1;
  if (n == 4) n = 1;  // picture 4 advertises nothing any more; its share goes to picture 1
  showcase = kw::Sprite::create("mainMenu/appShowcase/appShowcase_" + std::to_string(n) + ".png");
  const kw::Size s = showcase->contentSize();
  showcase->setPosition(s.width / 2, s.height / 2);
  addChild(showcase, 6);

  showcaseButton = kw::Button::create("mainMenu/holder.png", "mainMenu/holder.png");
  showcaseButton->setPosition(showcase->position());
  addChild(showcaseButton, 5);
  // parentLock is still empty when init gets here. The listeners look it up when touched, so it is
  // enough that addParentLock follows within init.
  showcaseButton->addTouchEventListener([this](kw::Button&, kw::TouchPhase phase) {
    // Acting on a later phase as well would open the lock again during the same touch and draw new
    // digits.
    if (phase != kw::TouchPhase::Began) return;
    sound::click();
    parentLock->open(ParentLock::kMoreApps);
  });

  infoButton = kw::Button::create("mainMenu/bn_info.png", "mainMenu/bn_info.png");
  const kw::Size i = infoButton->contentSize();
  infoButton->setPosition(i.width / 2, visibleSize.height - i.height / 2);
  addChild(infoButton, 5);
  infoButton->addTouchEventListener([this](kw::Button&, kw::TouchPhase phase) {
    if (phase != kw::TouchPhase::Began) return;
    sound::click();
    // bn_more_tapped shows the lock without naming a target, so the target has to be set first;
    // otherwise the lock would report the one from its last opening.
    parentLock->lockTarget = ParentLock::kFocusAreas;
    bn_more_tapped();
  });
}

void MainMenuScene::bn_more_tapped() {
  kw::engine().analytics().logEvent("MAIN MENU", "button tap", "MORE BUTTON tapped", 0);
  sound::click();
  parentLock->fn_showLockScreen();
}

void MainMenuScene::bn_play_tapped() {
  kw::Engine& engine = kw::engine();
  engine.analytics().logEvent("MAIN MENU", "button tap", "PLAY BUTTON tapped", 0);
  engine.events().pauseListenersForNode(this, false);
  unscheduleUpdate();
  // The members still share ownership of these nodes, so the play button outlives its removal
  // although its own click listener is what is running here.
  for (kw::Node* n : {static_cast<kw::Node*>(background.get()), static_cast<kw::Node*>(playButton.get()),
                      static_cast<kw::Node*>(showcase.get()), static_cast<kw::Node*>(parentLock->lockMenu.get())})
    if (n) removeChild(n, true);
  removeAllChildren(true);
  engine.spriteFrames().removeSpriteFrames();
  sound::effect("audio/others/sound_button.mp3");
  ScreenFlow::go(Route::MainMenuToStrip);
}

void MainMenuScene::addParentLock() {
  // The lock keeps a reference to this layer and adds its menu at level 10, above the showcase at
  // 6, so the open panel covers the whole menu.
  parentLock = std::make_unique<ParentLock>(*this, visibleSize, [this](int target) { unlocked(target); });
}

// Runs after the lock has hidden itself. A target that is neither constant, such as the initial 0,
// leads nowhere.
void MainMenuScene::unlocked(int target) {
  if (target == ParentLock::kMoreApps) ScreenFlow::go(Route::LockToMoreApps);
  if (target == ParentLock::kFocusAreas) ScreenFlow::go(Route::LockToFocusAreas);
}

void MainMenuScene::onBack() {
  sound::click();
  kw::Director& director = kw::engine().director();
  director.end();
  // The menu reacts to nothing more once the game is ending; a platform that first asks a
  // grown-up keeps the game running, and then the menu stays as it was.
  if (director.hasEnded()) onExit();
}

}  // namespace kinderwink
