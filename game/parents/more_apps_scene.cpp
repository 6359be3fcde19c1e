#include "parents/more_apps_scene.h"

#include "app/screen_flow.h"
#include "app/settings.h"
#include "kw/engine.h"
#include "kw/event_listeners.h"
#include "parents/parents_corner.h"

namespace kinderwink {

namespace {
constexpr float kBannerScale = 1.2f;
constexpr float kRowGap = 1.05f;  // each row is 5 % taller than its banner
}  // namespace

std::string MoreAppsScene::bannerPicture(long n) { return "0_moreSection/apps/ma_" + std::to_string(n) + ".png"; }

std::string MoreAppsScene::downloadPicture(long n) {
  return "0_moreSection/buttons/bn_download_" + std::to_string(n) + ".png";
}

std::shared_ptr<kw::Scene> MoreAppsScene::createScene() {
  auto scene = kw::Scene::create();
  if (auto layer = create()) scene->addChild(layer);
  return scene;
}

std::shared_ptr<MoreAppsScene> MoreAppsScene::create() {
  auto layer = std::make_shared<MoreAppsScene>();
  if (!layer->init()) return nullptr;
  return layer;
}

MoreAppsScene::~MoreAppsScene() {
  // The table keeps plain pointers to this layer; nothing may reach them once it is gone.
  if (tableView) tableView->setDelegate(nullptr);
}

kw::Size MoreAppsScene::scaledBannerSize() {
  auto measure = kw::Sprite::create(bannerPicture(1));
  measure->setScale(kBannerScale);
  return measure->boundingBox().size;
}

bool MoreAppsScene::init() {
  if (!kw::Layer::init()) return false;
  kw::Engine& engine = kw::engine();
  const kw::Size visible = engine.director().visibleSize();
  const float W = visible.width, H = visible.height;

  engine.analytics().logScreen("SCREEN: More Apps");

  background = kw::Sprite::create("0_moreSection/bgs/bg_moreApps.png");
  background->setPosition(W / 2, H / 2);
  addChild(background, 1);

  cornerMenu = kw::Menu::create();
  cornerMenu->setPosition(0, 0);
  addChild(cornerMenu, 10);
  privacyItem = parents::cornerItem("0_moreSection/buttons/bn_privacy.png",
                                    [this](kw::MenuItemImage&) { bn_privacy_tapped(); });
  infoItem = parents::cornerItem("0_moreSection/buttons/bn_info.png",
                                 [this](kw::MenuItemImage&) { bn_info_tapped(); });
  closeItem = parents::cornerItem("0_moreSection/buttons/bn_close.png",
                                  [this](kw::MenuItemImage&) { bn_close_tapped(); });
  const kw::Rect p = privacyItem->boundingBox(), i = infoItem->boundingBox(), c = closeItem->boundingBox();
  privacyItem->setPosition(0.5f * p.size.width, 0.5f * p.size.height);
  infoItem->setPosition(W - 0.5f * i.size.width, 0.5f * i.size.height);
  closeItem->setPosition(W - c.size.width, H - c.size.height);
  cornerMenu->addChild(privacyItem);
  cornerMenu->addChild(infoItem);
  cornerMenu->addChild(closeItem);

  const float cw = scaledBannerSize().width;
  const float closeH = c.size.height;
  tableView = kw::TableView::create(this, {W, H - 2 * closeH});
  tableView->setPosition(W / 2 - cw / 2, closeH);
  tableView->setDelegate(this);
  addChild(tableView, 9);
  tableView->reloadData();

  fn_checkRateSystem();

  auto keys = kw::KeyboardListener::create();
  keys->onKeyPressed = [this](int code) { onKeyPressed(code); };
  engine.events().addListener(keys, this);
  return true;
}

kw::Size MoreAppsScene::tableCellSizeForIndex(kw::TableView&, long) {
  const kw::Size banner = scaledBannerSize();
  return {banner.width, banner.height * kRowGap};
}

long MoreAppsScene::numberOfCellsInTableView(kw::TableView&) { return kRows; }

std::shared_ptr<kw::TableViewCell> MoreAppsScene::tableCellAtIndex(kw::TableView&, long idx) {
  const long n = idx + 1;
  auto cell = kw::TableViewCell::create();

  auto banner = kw::Sprite::create(bannerPicture(n));
  banner->setAnchorPoint({0, 0});
  banner->setPosition(0, 0);
  banner->setScale(kBannerScale);
  cell->addChild(banner);

  const std::string picture = downloadPicture(n);
  auto button = kw::MenuItemImage::create(picture, picture,
                                          [this](kw::MenuItemImage& sender) { bn_store_tapped(sender); });
  button->setScale(kBannerScale);
  const kw::Size b = button->boundingBox().size;
  button->setPosition(banner->boundingBox().size.width - 0.5f * b.width, 0.5f * b.height);
  button->setTag(static_cast<int>(idx));

  auto menu = kw::Menu::create();
  menu->setPosition(0, 0);
  menu->addChild(button);
  cell->addChild(menu, 1);
  return cell;
}

void MoreAppsScene::tableCellTouched(kw::TableView&, kw::TableViewCell&) {}

void MoreAppsScene::bn_store_tapped(kw::MenuItemImage& button) {
  const int tag = button.tag();
  if (tag < 0 || tag >= kRows) return;
  kw::Engine& engine = kw::engine();
  const Settings& settings = parents::settings();
  engine.links().open(settings.storesPageUrl);
  const MoreAppsEntry& app = settings.moreApps[static_cast<std::size_t>(tag)];
  engine.log().write(app.title);
  engine.analytics().logEvent("MORE APPS", "store button tap", app.label, 0);
}

void MoreAppsScene::bn_privacy_tapped() {
  parents::playButtonSound();
  kw::engine().links().open(parents::settings().privacyPolicyUrl);
}

void MoreAppsScene::bn_info_tapped() {
  parents::playButtonSound();
  ScreenFlow::go(Route::MoreAppsToFocusAreas);
}

void MoreAppsScene::bn_close_tapped() {
  closeItem->setVisible(false);
  privacyItem->setVisible(false);
  infoItem->setVisible(false);
  parents::playButtonSound();
  ScreenFlow::go(Route::CornerToMainMenu);
}

void MoreAppsScene::onKeyPressed(int keyCode) {
  kw::engine().log().writef("Key with keycode %d pressed", keyCode);
  if (keyCode == kw::key::kBack) bn_close_tapped();
}

void MoreAppsScene::fn_checkRateSystem() { parents::advanceRateCounter(); }

}  // namespace kinderwink
