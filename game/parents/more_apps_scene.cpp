/*
 * Shows the app banners in a table for which the screen itself supplies the rows. init measures
 * one banner to place the table, then reloads it, and the table calls back for the row count, the
 * row size and the cells. Each download button carries its row index as a tag, which
 * bn_store_tapped turns back into an entry of the settings. Rows and tags count from 0, picture
 * numbers from 1.
 */
#include "parents/more_apps_scene.h"

#include "app/screen_flow.h"
#include "app/settings.h"
#include "app/sound.h"
#include "kw/engine.h"
#include "parents/parents_corner.h"

namespace kinderwink {

namespace {
// Banners, download buttons and the measuring sprite share this scale; if the measure used
// another, the rows would no longer fit their banners.
constexpr float kBannerScale = 1.2f;
constexpr float kRowGap = 1.05f;  // each row is 5 % taller than its banner
}  // namespace

std::string MoreAppsScene::bannerPicture(long n) { return "0_moreSection/apps/ma_" + std::to_string(n) + ".png"; }

std::string MoreAppsScene::downloadPicture(long n) {
  return "0_moreSection/buttons/bn_download_" + std::to_string(n) + ".png";
}

std::shared_ptr<kw::Scene> MoreAppsScene::createScene() { return sceneOf<MoreAppsScene>(); }

std::shared_ptr<MoreAppsScene> MoreAppsScene::create() { return make<MoreAppsScene>(); }

MoreAppsScene::~MoreAppsScene() {
  // The table keeps plain pointers to this layer; nothing may reach them once it is gone.
  if (tableView) tableView->setDelegate(nullptr);
}

// The bounding box includes the scale, which the content size would not. Banner 1 stands for all
// rows, so a banner of another size would not fit its row.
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

  corner_ = parents::addCornerMenu(
      *this, visible, "0_moreSection/buttons/bn_info.png", [this](kw::MenuItemImage&) { bn_privacy_tapped(); },
      [this](kw::MenuItemImage&) { bn_info_tapped(); }, [this](kw::MenuItemImage&) { bn_close_tapped(); });
  cornerMenu = corner_.menu;
  privacyItem = corner_.privacy;
  // The shared menu's other slot holds the info button on this screen.
  infoItem = corner_.other;
  closeItem = corner_.close;

  const float cw = scaledBannerSize().width;
  const float closeH = closeItem->boundingBox().size.height;
  // One close button's height stays free above and below: with H = 768 and a button 80 high, the
  // table runs from 80 to 688.
  tableView = kw::TableView::create(this, {W, H - 2 * closeH});
  // Rows start at the table's left edge, so that edge is moved to centre a banner: with W = 1024
  // and cw = 600 it lies at 212 and the banners end at 812.
  tableView->setPosition(W / 2 - cw / 2, closeH);
  tableView->setDelegate(this);
  addChild(tableView, 9);
  tableView->reloadData();

  fn_checkRateSystem();

  listenForKeys();
  return true;
}

// A banner picture 100 high becomes 120 scaled and gets a row of 126. The banner sits at the
// bottom of its cell, so the extra 6 lie above it.
kw::Size MoreAppsScene::tableCellSizeForIndex(kw::TableView&, long) {
  const kw::Size banner = scaledBannerSize();
  return {banner.width, banner.height * kRowGap};
}

long MoreAppsScene::numberOfCellsInTableView(kw::TableView&) { return kRows; }

std::shared_ptr<kw::TableViewCell> MoreAppsScene::tableCellAtIndex(kw::TableView&, long idx) {
  const long n = idx + 1;
  auto cell = kw::TableViewCell::create();

  auto banner = kw::Sprite::create(bannerPicture(n));
  // Anchored at its lower left corner, the banner grows up and to the right from the cell's origin
  // when scaled.
  banner->setAnchorPoint({0, 0});
  banner->setPosition(0, 0);
  banner->setScale(kBannerScale);
  cell->addChild(banner);

  const std::string picture = downloadPicture(n);
  auto button =
      kw::MenuItemImage::create(picture, picture, [this](kw::MenuItemImage& sender) { bn_store_tapped(sender); });
  button->setScale(kBannerScale);
  // Measured after scaling, so the button ends flush with the banner's lower right corner. A 150
  // by 60 button on a 600 wide banner is centred at (525, 30).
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
  // The tag indexes the app list below, so one outside 0 to 9 ends here, before the link is
  // opened.
  if (tag < 0 || tag >= kRows) return;
  kw::Engine& engine = kw::engine();
  const Settings& settings = parents::settings();
  // Every row opens the same page; the tag only decides which app is logged and reported.
  engine.links().open(settings.storesPageUrl);
  const MoreAppsEntry& app = settings.moreApps[static_cast<std::size_t>(tag)];
  engine.log().write(app.title);
  engine.analytics().logEvent("MORE APPS", "store button tap", app.label, 0);
}

void MoreAppsScene::bn_privacy_tapped() {
  sound::click();
  kw::engine().links().open(parents::settings().privacyPolicyUrl);
}

void MoreAppsScene::bn_info_tapped() {
  sound::click();
  ScreenFlow::go(Route::MoreAppsToFocusAreas);
}

void MoreAppsScene::bn_close_tapped() {
  corner_.hideItems();
  sound::click();
  ScreenFlow::go(Route::CornerToMainMenu);
}

void MoreAppsScene::onBack() { bn_close_tapped(); }

void MoreAppsScene::fn_checkRateSystem() { parents::advanceRateCounter(); }

}  // namespace kinderwink
