/*
 * Opens the more apps screen inside the test process, scrolls and taps it, and compares the
 * recorded events with the exact list expected. Reading the events also empties them, so a bare
 * call to events() before an action throws away what came earlier. A row has to be scrolled into
 * view before its cell exists, and its button may lie partly under a corner item, so most row
 * tests go through showRow and then pointOnDownload. Expected positions are worked out from the
 * sizes of the items on screen, and the titles stored in the PNG files tie each picture to the app
 * its row reports.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>

#include "kw/file_utils.h"
#include "menus/main_menu_scene.h"
#include "parents/more_apps_scene.h"
#include "parents_fixture.h"

namespace {

using kinderwink::MoreAppsScene;

// The "Title" text record of a PNG in the content pack: the app name the asset tool drew the
// picture for. Nothing when the file or the record is missing.
std::optional<std::string> drawnTitle(kw::Engine& engine, const std::string& picture) {
  const std::string path = engine.files().fullPathForFilename(picture);
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // PNG stores numbers with the high byte first: 00 00 01 02 gives 258. The unsigned cast keeps a
  // byte such as 0x89 from being sign-extended into the higher bits.
  auto be32 = [&bytes](std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
  };
  // A file that could not be opened leaves bytes empty; compare then reports a difference and does
  // not throw, because position 0 is still valid.
  if (path.empty() || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return std::nullopt;
  // Walks the chunks after the 8-byte signature. Each takes 12 bytes besides its data: 4 for the
  // length, 4 for the type and 4 for the checksum, which is not verified. With 20 data bytes at
  // offset 8, the next chunk starts at 40.
  for (std::size_t at = 8; at + 12 <= bytes.size();) {
    const std::size_t length = be32(at);
    // A length that runs past the end of the file ends the walk and counts as no title.
    if (at + 12 + length > bytes.size()) break;
    const std::string type = bytes.substr(at + 4, 4);
    const std::string data = bytes.substr(at + 8, length);
    // The record is the keyword, a NUL and the text, so 6 characters are dropped. The NUL is added
    // as a char because a literal would end at it.
    if (type == "tEXt" && data.starts_with(std::string("Title") + '\0')) return data.substr(6);
    if (type == "IEND") break;
    at += 12 + length;
  }
  return std::nullopt;
}

class MoreAppsTest : public kwtest::ParentsTest {
 protected:
  // Relies on the order of a cell's children: the banner first, the menu with the button second. A
  // missing child makes at() throw and one of another type is caught by the null check, so a
  // changed row layout fails with an exception.
  static kw::Sprite& banner(kw::TableViewCell& cell) {
    auto* sprite = kw::nodeAs<kw::Sprite>(cell.children().at(0).get());
    if (!sprite) throw std::runtime_error("a row without its banner");
    return *sprite;
  }
  static kw::MenuItemImage& download(kw::TableViewCell& cell) {
    auto* menu = kw::nodeAs<kw::Menu>(cell.children().at(1).get());
    auto* item = menu ? kw::nodeAs<kw::MenuItemImage>(menu->children().at(0).get()) : nullptr;
    if (!item) throw std::runtime_error("a row without its download button");
    return *item;
  }
  static std::string pictureOf(const kw::Node& node) {
    nlohmann::json out;
    node.describe(out);
    return out.value("texture", "");
  }

  // Scrolls the list so that row idx + 1 is wholly in view (its bottom on the view's bottom
  // where the list allows) and lets the list settle.
  kw::TableViewCell& showRow(MoreAppsScene& screen, long idx) {
    kw::TableView& table = *screen.tableView;
    const float rowHeight = screen.tableCellSizeForIndex(table, idx).height;
    const float inner = table.innerContainerSize().height;
    const float lowest = table.viewSize().height - inner;
    // The offset is zero at the bottom of the list and negative further up. With ten rows of 100
    // in a view of 600, row 7 needs -(1000 - 700) = -300; row 1 would need -900 and is held at
    // -400, the top. The container is at least as tall as the view, so the lower bound does not
    // exceed 0, as clamp requires.
    const float y = std::clamp(-(inner - static_cast<float>(idx + 1) * rowHeight), lowest, 0.0f);
    table.setContentOffset({0, y});
    runtime->advance(0.1);
    // Use the cell only while its row stays in view; after scrolling away and back it must be
    // fetched again.
    kw::TableViewCell* cell = table.cellAtIndex(idx);
    if (!cell) throw std::runtime_error("row " + std::to_string(idx + 1) + " did not come into view");
    return *cell;
  }

  // The corner menu lies in front of the list, so a tap inside these boxes is meant for a corner
  // item and not for the row beneath.
  std::vector<kw::Rect> cornerBoxes(MoreAppsScene& screen) {
    return {screen.privacyItem->worldBoundingBox(), screen.infoItem->worldBoundingBox(),
            screen.closeItem->worldBoundingBox()};
  }

  // Needs the row in view already: the point must lie on the button, outside the corner items and
  // inside the list's view.
  kw::Vec2 pointOnDownload(MoreAppsScene& screen, kw::TableViewCell& cell) {
    const auto p =
        pointOnlyOn(download(cell).worldBoundingBox(), cornerBoxes(screen), screen.tableView->worldBoundingBox());
    if (!p) throw std::runtime_error("the download button is out of reach");
    return *p;
  }

  static bool cornerItemsVisible(MoreAppsScene& screen) {
    return screen.privacyItem->isVisible() && screen.infoItem->isVisible() && screen.closeItem->isVisible();
  }
};

TEST_F(MoreAppsTest, OpensWithItsScreenViewAndNoEvent) {
  MoreAppsScene& screen = open<MoreAppsScene>();
  const auto analytics = untimed(only(events(), "analytics"));
  EXPECT_EQ(analytics,
            (std::vector<nlohmann::json>{{{"kind", "analytics"}, {"what", "screen"}, {"name", "SCREEN: More Apps"}}}));
  const kw::Size v = visible();
  EXPECT_EQ(screen.background->pictureName(), "0_moreSection/bgs/bg_moreApps.png");
  EXPECT_EQ(screen.background->position(), (kw::Vec2{v.width / 2, v.height / 2}));
  const kw::Size p = screen.privacyItem->boundingBox().size;
  const kw::Size i = screen.infoItem->boundingBox().size;
  const kw::Size c = screen.closeItem->boundingBox().size;
  EXPECT_EQ(screen.privacyItem->position(), (kw::Vec2{p.width / 2, p.height / 2}));
  EXPECT_EQ(screen.infoItem->position(), (kw::Vec2{v.width - i.width / 2, i.height / 2}));
  // The close item keeps half its own size free to both edges, where the other two touch their
  // corners: 100 wide in a view of 1000, it is centred at 900 and ends at 950.
  EXPECT_EQ(screen.closeItem->position(), (kw::Vec2{v.width - c.width, v.height - c.height}));
  EXPECT_EQ(screen.tableView->localZOrder(), 9);
  EXPECT_EQ(screen.cornerMenu->localZOrder(), 10);

  // The list: as wide as the screen, between the bottom and top strips of one close item's
  // height, its left edge half a scaled banner left of the middle.
  auto measure = kw::Sprite::create("0_moreSection/apps/ma_1.png");
  measure->setScale(1.2f);
  const kw::Size cell = measure->boundingBox().size;
  EXPECT_EQ(screen.tableView->viewSize(), (kw::Size{v.width, v.height - 2 * c.height}));
  EXPECT_NEAR(screen.tableView->position().x, v.width / 2 - cell.width / 2, 0.01);
  EXPECT_NEAR(screen.tableView->position().y, c.height, 0.01);
  const kw::Size size = screen.tableCellSizeForIndex(*screen.tableView, 7);
  EXPECT_NEAR(size.width, cell.width, 0.01);
  // A row is 5 percent taller than its banner, which leaves a gap between banners: 200 becomes
  // 210.
  EXPECT_NEAR(size.height, cell.height * 1.05f, 0.01);
}

TEST_F(MoreAppsTest, TenRowsWhateverPicturesExistRowOneAtTheTop) {
  MoreAppsScene& screen = open<MoreAppsScene>();
  kw::TableView& table = *screen.tableView;
  EXPECT_EQ(screen.numberOfCellsInTableView(table), 10);
  const float rowHeight = screen.tableCellSizeForIndex(table, 0).height;
  EXPECT_NEAR(table.innerContainerSize().height, std::max(10 * rowHeight, table.viewSize().height), 0.05);

  // At the start the list shows its top: row 1's top edge on the view's top edge.
  kw::TableViewCell* first = table.cellAtIndex(0);
  ASSERT_NE(first, nullptr);
  EXPECT_NEAR(first->worldBoundingBox().maxY(), table.worldBoundingBox().maxY(), 0.05);
  EXPECT_EQ(banner(*first).pictureName(), "0_moreSection/apps/ma_1.png");

  std::set<long> seen;
  float previousTop = 1e9f;
  for (long idx = 0; idx < 10; ++idx) {
    kw::TableViewCell& cell = showRow(screen, idx);
    seen.insert(cell.idx());
    EXPECT_EQ(banner(cell).pictureName(), "0_moreSection/apps/ma_" + std::to_string(idx + 1) + ".png");
    EXPECT_EQ(banner(cell).anchorPoint(), (kw::Vec2{0, 0}));
    EXPECT_EQ(banner(cell).position(), (kw::Vec2{0, 0}));
    EXPECT_FLOAT_EQ(banner(cell).scale(), 1.2f);
    kw::MenuItemImage& button = download(cell);
    EXPECT_EQ(pictureOf(button), "0_moreSection/buttons/bn_download_" + std::to_string(idx + 1) + ".png");
    EXPECT_EQ(button.tag(), idx);
    EXPECT_FLOAT_EQ(button.scale(), 1.2f);
    const kw::Size b = button.boundingBox().size;
    // The button is placed by its centre, so its right edge meets the banner's right edge: a
    // button 120 wide on a banner 600 wide stands at 540.
    EXPECT_NEAR(button.position().x, banner(cell).boundingBox().size.width - b.width / 2, 0.01);
    EXPECT_NEAR(button.position().y, b.height / 2, 0.01);
    EXPECT_EQ(button.parent()->localZOrder(), 1);
    // Each row lies below the one before it, in the container's space.
    const float top = cell.position().y + cell.contentSize().height;
    EXPECT_LT(top, previousTop) << "row " << idx + 1;
    previousTop = top;
  }
  EXPECT_EQ(seen.size(), 10u);
  EXPECT_EQ(table.cellAtIndex(10), nullptr);
}

TEST_F(MoreAppsTest, RowsAreMadeAnewOnEveryRequest) {
  MoreAppsScene& screen = open<MoreAppsScene>();
  kw::TableView& table = *screen.tableView;
  // Both cells are held at once, so different pointers mean different objects and not memory used
  // again.
  const auto a = screen.tableCellAtIndex(table, 2);
  const auto b = screen.tableCellAtIndex(table, 2);
  EXPECT_NE(a, b);

  // A weak pointer does not keep the cell alive, and it still tells the old cell from a new one
  // made at the same address when row 1 returns.
  std::weak_ptr<kw::Node> shown = table.cellAtIndex(0)->self();
  showRow(screen, 9);
  showRow(screen, 0);
  EXPECT_TRUE(shown.expired()) << "row 1 went out of view and was thrown away";
  ASSERT_NE(table.cellAtIndex(0), nullptr);
  EXPECT_EQ(banner(*table.cellAtIndex(0)).pictureName(), "0_moreSection/apps/ma_1.png");
}

TEST_F(MoreAppsTest, EveryDownloadButtonOpensTheSamePageOnlyTheLabelDiffers) {
  MoreAppsScene& screen = open<MoreAppsScene>();
  const auto& settings = app->settings();
  std::set<std::string> labels;
  for (long idx = 0; idx < 10; ++idx) {
    kw::TableViewCell& cell = showRow(screen, idx);
    // Drops what opening and scrolling recorded, so the list below holds this tap's events alone.
    events();
    runtime->tap(pointOnDownload(screen, cell));
    const auto list = untimed(events());
    const auto& entry = settings.moreApps[static_cast<std::size_t>(idx)];
    // The whole list is compared in order: the link, the log line, then the analytics event. A
    // click sound or a second link would make it differ.
    EXPECT_EQ(list, (std::vector<nlohmann::json>{{{"kind", "link"}, {"url", settings.storesPageUrl}},
                                                 {{"kind", "log"}, {"line", entry.title}},
                                                 analyticsEvent("MORE APPS", "store button tap", entry.label)}))
        << "row " << idx + 1;
    labels.insert(entry.label);
    EXPECT_EQ(runningLayer(), "MoreAppsScene");
  }
  EXPECT_EQ(labels.size(), 10u);
  EXPECT_EQ(settings.moreApps[3].title, "Kinderwink");
  EXPECT_EQ(settings.moreApps[3].label, "KINDERWINK");
}

TEST_F(MoreAppsTest, EachRowsBannerAndShowcasePictureShowTheAppTheRowLogsAndReports) {
  std::vector<std::string> logged(10);
  {
    MoreAppsScene& screen = open<MoreAppsScene>();
    for (long idx = 0; idx < 10; ++idx) {
      SCOPED_TRACE("row " + std::to_string(idx + 1));
      kw::TableViewCell& cell = showRow(screen, idx);
      const std::string picture = banner(cell).pictureName();
      events();
      runtime->tap(pointOnDownload(screen, cell));
      const auto list = events();
      const auto lines = only(list, "log");
      const auto reports = only(list, "analytics");
      ASSERT_EQ(lines.size(), 1u);
      ASSERT_EQ(reports.size(), 1u);
      logged[static_cast<std::size_t>(idx)] = lines[0]["line"];
      std::string capitals = logged[static_cast<std::size_t>(idx)];
      for (char& c : capitals) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      EXPECT_EQ(reports[0]["label"], capitals);
      // A picture without a title gives nullopt, which equals no string, so a missing file fails
      // here too.
      EXPECT_EQ(drawnTitle(engine(), picture), logged[static_cast<std::size_t>(idx)]) << picture;
    }
  }
  // The main menu's showcase picture n (never 4, this game) leads to the list of the same apps.
  for (std::uint32_t draw : {0u, 1u, 2u, 4u, 5u, 6u, 7u, 8u, 9u}) {
    // Fixes the draw that picks the showcase picture. Draws count from 0 like the rows: draw 4
    // must show the app that row 5 logged. Draw 3 is left out because that row is this game.
    script({draw});
    auto& menu = open<kinderwink::MainMenuScene>();
    const std::string picture = menu.showcase->pictureName();
    EXPECT_EQ(drawnTitle(engine(), picture), logged[draw]) << picture;
  }
}

TEST_F(MoreAppsTest, TapOnABannerOutsideItsDownloadButtonDoesNothing) {
  MoreAppsScene& screen = open<MoreAppsScene>();
  for (long idx : {0L, 4L, 9L}) {
    kw::TableViewCell& cell = showRow(screen, idx);
    const kw::Rect view = screen.tableView->worldBoundingBox();
    std::vector<kw::Rect> above = cornerBoxes(screen);
    above.push_back(download(cell).worldBoundingBox());
    // On the banner where it leaves room beside the button, else on the row's gap above it.
    auto p = pointOnlyOn(banner(cell).worldBoundingBox(), above, view);
    if (!p) p = pointOnlyOn(cell.worldBoundingBox(), above, view);
    ASSERT_TRUE(p.has_value());
    events();
    runtime->tap(*p);
    runtime->advance(0.5);
    EXPECT_EQ(untimed(events()), std::vector<nlohmann::json>{}) << "row " << idx + 1;
    EXPECT_EQ(runningLayer(), "MoreAppsScene");
  }
}

TEST_F(MoreAppsTest, BackKeyDoesExactlyWhatTheCloseButtonDoesWithoutAnEvent) {
  MoreAppsScene& first = open<MoreAppsScene>();
  events();
  runtime->key(kw::key::kBack);
  // Checked before time moves on: the items vanish at once, and the main menu replaces this screen
  // during the wait below.
  EXPECT_FALSE(first.privacyItem->isVisible());
  EXPECT_FALSE(first.infoItem->isVisible());
  EXPECT_FALSE(first.closeItem->isVisible());
  runtime->advance(1.1);
  const auto byKey = untimed(events());
  EXPECT_EQ(runningLayer(), "MainMenuScene");

  MoreAppsScene& second = open<MoreAppsScene>();
  events();
  tapNode(*second.closeItem);
  EXPECT_FALSE(second.privacyItem->isVisible());
  EXPECT_FALSE(second.infoItem->isVisible());
  EXPECT_FALSE(second.closeItem->isVisible());
  runtime->advance(1.1);
  const auto byButton = untimed(events());
  EXPECT_EQ(runningLayer(), "MainMenuScene");

  ASSERT_FALSE(only(byKey, "log").empty());
  EXPECT_EQ(only(byKey, "log").front()["line"], "Key with keycode 6 pressed");
  // The key press logs a line of its own, so log lines are left out before the two ways of closing
  // are compared.
  EXPECT_EQ(without(byKey, "log"), without(byButton, "log"));
  // The main menu may report for itself after the change, so only this screen's category is ruled
  // out. An event without a category reads as empty and passes.
  for (const auto& e : only(byButton, "analytics"))
    EXPECT_NE(e.value("category", ""), "MORE APPS") << "closing sends no event of this screen: " << e.dump();
  ASSERT_FALSE(effects(byButton).empty());
  EXPECT_EQ(effects(byButton).front(), "audio/button.mp3");
  EXPECT_EQ(sceneChanges(byButton), std::vector<nlohmann::json>{fadeTo("MainMenuScene", 255, 255, 255)});
}

TEST_F(MoreAppsTest, PrivacyAndInfoItemsSendNoEvent) {
  MoreAppsScene& screen = open<MoreAppsScene>();
  events();
  tapNode(*screen.privacyItem);
  runtime->advance(0.5);
  EXPECT_EQ(without(untimed(events()), "log"),
            (std::vector<nlohmann::json>{clickEvent(), {{"kind", "link"}, {"url", app->settings().privacyPolicyUrl}}}));
  EXPECT_TRUE(cornerItemsVisible(screen));
  EXPECT_EQ(runningLayer(), "MoreAppsScene");

  tapNode(*screen.infoItem);
  EXPECT_TRUE(cornerItemsVisible(screen)) << "only the close path hides the corner items";
  runtime->advance(1.1);
  const auto list = untimed(events());
  ASSERT_FALSE(effects(list).empty());
  EXPECT_EQ(effects(list).front(), "audio/button.mp3");
  EXPECT_EQ(sceneChanges(list), std::vector<nlohmann::json>{fadeTo("FocusAreasScene", 153, 102, 255)});
  // The only analytics are the focus areas screen's own view.
  EXPECT_EQ(
      only(list, "analytics"),
      (std::vector<nlohmann::json>{{{"kind", "analytics"}, {"what", "screen"}, {"name", "SCREEN: Focus Areas"}}}));
  EXPECT_EQ(runningLayer(), "FocusAreasScene");
}

TEST_F(MoreAppsTest, ButtonSoundPlaysWhatever_soundOn_SaysAndNeverForADownload) {
  // Set before the screen opens, so the sound is already off if the setting is read at opening and
  // not at each tap.
  gm().soundOn = 0;
  MoreAppsScene& screen = open<MoreAppsScene>();
  events();
  tapNode(*screen.privacyItem);
  EXPECT_EQ(effects(events()), std::vector<std::string>{"audio/button.mp3"});
  kw::TableViewCell& cell = showRow(screen, 3);
  events();
  runtime->tap(pointOnDownload(screen, cell));
  EXPECT_EQ(effects(events()), std::vector<std::string>{});
  runtime->key(kw::key::kBack);
  EXPECT_EQ(effects(events()), std::vector<std::string>{"audio/button.mp3"});
}

TEST_F(MoreAppsTest, EachOpeningAdvancesTheRateCounterOnce) {
  EXPECT_EQ(rateCounter(), 0);
  MoreAppsScene& screen = open<MoreAppsScene>();
  EXPECT_EQ(rateCounter(), 1);
  showRow(screen, 9);
  showRow(screen, 0);
  runtime->tap(pointOnDownload(screen, *screen.tableView->cellAtIndex(0)));
  EXPECT_EQ(rateCounter(), 1) << "scrolling and downloads do not count";
  // The counter runs 1, 2, 3 and then starts at 1 again, not at 0.
  for (int expected : {2, 3, 1}) {
    open<MoreAppsScene>();
    EXPECT_EQ(rateCounter(), expected);
  }
}

}  // namespace
