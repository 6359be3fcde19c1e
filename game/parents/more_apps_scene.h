#pragma once

#include <memory>
#include <string>

#include "app/screen.h"
#include "kw/menu.h"
#include "kw/scene.h"
#include "kw/sprite.h"
#include "kw/table_view.h"
#include "parents/parents_corner.h"

namespace kinderwink {

// The parents' corner list of ten apps, each a banner with a download button that opens the
// stores page. The corner items open the privacy policy, lead to the focus areas screen and
// close back to the main menu; the back key closes too. The layer is its table's data source and
// delegate.
class MoreAppsScene : public Screen, public kw::TableViewDataSource, public kw::TableViewDelegate {
 public:
  static constexpr long kRows = 10;

  // A new scene holding a new screen.
  static std::shared_ptr<kw::Scene> createScene();
  // A new screen, built; nothing when the layer cannot be built.
  static std::shared_ptr<MoreAppsScene> create();
  ~MoreAppsScene() override;
  std::string typeName() const override { return "MoreAppsScene"; }
  bool init() override;

  // Data source: every row has the size of banner 1 at scale 1.2, 5 % taller for the gap.
  kw::Size tableCellSizeForIndex(kw::TableView& table, long idx) override;
  // Data source: row idx + 1, made anew on every request.
  std::shared_ptr<kw::TableViewCell> tableCellAtIndex(kw::TableView& table, long idx) override;
  long numberOfCellsInTableView(kw::TableView& table) override;  // 10
  // Delegate: a tap on a banner outside its download button does nothing.
  void tableCellTouched(kw::TableView& table, kw::TableViewCell& cell) override;

  void bn_store_tapped(kw::MenuItemImage& button);  // opens the stores page, logs the title, analytics
  void bn_privacy_tapped();                         // click, opens the privacy-policy link
  void bn_info_tapped();                            // click, fades to the focus areas screen
  void bn_close_tapped();                           // hides the corner items, click, fades to the main menu
  void fn_checkRateSystem();                        // advances the stored rate counter

  // Row n's pictures (n from 1 to 10).
  static std::string bannerPicture(long n);
  static std::string downloadPicture(long n);

  std::shared_ptr<kw::TableView> tableView;
  std::shared_ptr<kw::Sprite> background;
  std::shared_ptr<kw::Menu> cornerMenu;
  std::shared_ptr<kw::MenuItemImage> privacyItem;
  std::shared_ptr<kw::MenuItemImage> infoItem;
  std::shared_ptr<kw::MenuItemImage> closeItem;

 private:
  parents::CornerMenu corner_;
  void onBack() override;  // bn_close_tapped
  // Banner 1 at scale 1.2, measured and thrown away.
  static kw::Size scaledBannerSize();
};

}  // namespace kinderwink
