#include "menus/splash_scene.h"

#include "app/upcoming_pictures.h"
#include "kw/engine.h"
#include "kw/sprite.h"
#include "menus/main_menu_scene.h"

namespace kinderwink {

std::shared_ptr<kw::Scene> SplashScene::createScene() {
  auto scene = kw::Scene::create();
  if (auto layer = create()) scene->addChild(layer);
  return scene;
}

std::shared_ptr<SplashScene> SplashScene::create() {
  auto layer = std::make_shared<SplashScene>();
  if (!layer->init()) return nullptr;
  return layer;
}

std::vector<std::string> SplashScene::pictures() { return {"mainMenu/bg_splash.png"}; }

bool SplashScene::init() {
  if (!kw::Layer::init()) return false;
  const kw::Size visible = kw::engine().director().visibleSize();
  auto picture = kw::Sprite::create(pictures().front());
  picture->setPosition(visible.width / 2, visible.height / 2);
  addChild(picture);
  scheduleOnce([this](float dt) { fn_start(dt); }, 1.0f, "start");
  kw::engine().textures().prefetch(mainMenuPictures());
  return true;
}

void SplashScene::fn_start(float) {
  kw::engine().director().replaceScene(MainMenuScene::createScene(), {0.5f, kw::kBlack});
}

}  // namespace kinderwink
