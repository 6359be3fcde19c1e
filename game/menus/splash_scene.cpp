#include "menus/splash_scene.h"

#include "app/screen_flow.h"
#include "kw/engine.h"
#include "kw/sprite.h"
#include "menus/parent_lock.h"

namespace kinderwink {

std::shared_ptr<kw::Scene> SplashScene::createScene() { return sceneOf<SplashScene>(); }

std::shared_ptr<SplashScene> SplashScene::create() { return make<SplashScene>(); }

namespace {
// Seconds into the splash; its first frame comes at the first tick, a moment in.
constexpr float kDecodeAheadAfter = 0.05f;
// Seconds into the splash: past the frames that begin the menu's decodes, before the menu.
constexpr float kMeasureAheadAfter = 0.5f;
}  // namespace

std::vector<std::string> SplashScene::pictures() { return {"mainMenu/bg_splash.png"}; }

bool SplashScene::init() {
  if (!kw::Layer::init()) return false;
  const kw::Size visible = kw::engine().director().visibleSize();
  auto picture = kw::Sprite::create(pictures().front());
  picture->setPosition(visible.width / 2, visible.height / 2);
  addChild(picture);
  scheduleOnce([this](float dt) { fn_start(dt); }, 1.0f, "start");
  // The main menu's pictures are decoded while the splash shows, but only once its first frame
  // is out: on two processors the decoding would take a share of that frame's.
  scheduleOnce([](float) { ScreenFlow::decodeAhead(Route::SplashToMainMenu); }, kDecodeAheadAfter, "decode ahead");
  // Its parent lock's labels are measured ahead too (their font's first use opens it).
  scheduleOnce([visible](float) { kw::engine().fonts().expectText(ParentLock::textsAhead(visible.width)); },
               kMeasureAheadAfter, "measure ahead");
  return true;
}

void SplashScene::fn_start(float) { ScreenFlow::go(Route::SplashToMainMenu); }

}  // namespace kinderwink
