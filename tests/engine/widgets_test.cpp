/*
 * Drives buttons, menus, scroll views, tables and labels through a headless runtime, with touches
 * given as screen points and time moved forward by hand. A test puts widgets on a running layer,
 * sends taps, drags or single touch phases, and then compares callback counts, offsets or
 * described state. Touch order matters throughout: widgets higher up get the touch first, and one
 * that takes it keeps it from those below. The scrolling tests share a fixture holding a wide
 * strip with one button on it.
 */
#include <gtest/gtest.h>

#include "headless_fixture.h"
#include "kw/button.h"
#include "kw/label.h"
#include "kw/menu.h"
#include "kw/scroll_view.h"
#include "kw/table_view.h"

namespace {

class WidgetsTest : public kwtest::HeadlessTest {};

// Placeholder pictures are 128×128, so a button at (200, 200) covers 136..264 on both axes.
TEST_F(WidgetsTest, AButtonClicksWhenATouchThatBeganInsideEndsInside) {
  auto layer = runLayer();
  auto button = kw::Button::create("b.png");
  button->setPosition(200, 200);
  layer->addChild(button);
  std::vector<kw::TouchPhase> phases;
  int clicks = 0;
  button->addClickEventListener([&](kw::Button&) { ++clicks; });
  button->addTouchEventListener([&](kw::Button&, kw::TouchPhase p) { phases.push_back(p); });

  runtime->tap({200, 200});
  EXPECT_EQ(clicks, 1);
  runtime->touch(kw::TouchPhase::Began, {200, 200});
  runtime->touch(kw::TouchPhase::Moved, {400, 400});
  runtime->touch(kw::TouchPhase::Ended, {400, 400});
  EXPECT_EQ(clicks, 1) << "ending outside is no click";
  runtime->tap({300, 300});
  EXPECT_EQ(clicks, 1) << "outside the picture";
  EXPECT_EQ(phases.front(), kw::TouchPhase::Began);
  // The first tap gives Began and Ended, the hand-made sequence gives three more, and the tap at
  // (300, 300) misses the picture and adds nothing.
  EXPECT_EQ(phases.size(), 5u);
}

TEST_F(WidgetsTest, DisabledTouchDisabledAndHiddenButtonsTakeNoTouch) {
  auto layer = runLayer();
  auto under = kw::Button::create("under.png");
  auto button = kw::Button::create("b.png", "b_pressed.png", "b_disabled.png");
  under->setPosition(200, 200);
  button->setPosition(200, 200);
  layer->addChild(under, 1);
  layer->addChild(button, 2);
  int top = 0, bottom = 0;
  button->addClickEventListener([&](kw::Button&) { ++top; });
  under->addClickEventListener([&](kw::Button&) { ++bottom; });

  runtime->tap({200, 200});
  EXPECT_EQ(top, 1) << "the button on top swallows the touch";
  EXPECT_EQ(bottom, 0);
  // Each of the three states is undone before the next is set, so every tap tests one reason for
  // refusing a touch by itself.
  button->setEnabled(false);
  runtime->tap({200, 200});
  button->setEnabled(true);
  button->setTouchEnabled(false);
  runtime->tap({200, 200});
  button->setTouchEnabled(true);
  button->setVisible(false);
  runtime->tap({200, 200});
  EXPECT_EQ(top, 1);
  EXPECT_EQ(bottom, 3) << "each time the touch fell through to the button below";
}

TEST_F(WidgetsTest, AButtonShowsItsPressedPictureWhileHeld) {
  auto layer = runLayer();
  auto button = kw::Button::create("b.png", "b_pressed.png");
  button->setPosition(200, 200);
  layer->addChild(button);
  nlohmann::json j;
  runtime->touch(kw::TouchPhase::Began, {200, 200});
  button->describe(j);
  EXPECT_EQ(j["texture"], "b_pressed.png");
  runtime->touch(kw::TouchPhase::Ended, {200, 200});
  // The same json object is filled again, so this call must overwrite the "texture" left by the
  // pressed state.
  button->describe(j);
  EXPECT_EQ(j["texture"], "b.png");
  EXPECT_EQ(j["enabled"], true);
}

TEST_F(WidgetsTest, MenuItemsActivateOnTheSameItemAndTheLastAddedWins) {
  auto layer = runLayer();
  auto menu = kw::Menu::create();
  layer->addChild(menu);
  std::vector<std::string> taps;
  auto backdrop =
      kw::MenuItemImage::create("back.png", "back.png", [&](kw::MenuItemImage&) { taps.push_back("backdrop"); });
  backdrop->setPosition(540, 320);
  // Ten times 128 makes the backdrop 1280 points a side, enough to lie under the key, the box and
  // the point (100, 100).
  backdrop->setScale(10);
  auto key = kw::MenuItemImage::create("key.png", "key_sel.png",
                                       [&](kw::MenuItemImage& s) { taps.push_back("key " + std::to_string(s.tag())); });
  key->setPosition(540, 320);
  key->setTag(4);
  auto box = kw::MenuItemImage::create("box.png", "box.png", [&](kw::MenuItemImage&) { taps.push_back("box"); });
  box->setPosition(700, 320);
  box->setEnabled(false);
  // The order of adding is part of the test: the backdrop overlaps both others and must go in
  // first, or it would win their taps.
  menu->addChild(backdrop);
  menu->addChild(key);
  menu->addChild(box);

  runtime->tap({540, 320});
  runtime->tap({100, 100});
  runtime->tap({700, 320});  // the disabled box lets the backdrop under it have the tap
  runtime->touch(kw::TouchPhase::Began, {540, 320});
  EXPECT_TRUE(key->isSelected());
  runtime->touch(kw::TouchPhase::Moved, {100, 100});
  EXPECT_FALSE(key->isSelected());
  // The finger lifts over the backdrop, but the touch began on the key, so neither is activated
  // and the list stays at three entries.
  runtime->touch(kw::TouchPhase::Ended, {100, 100});
  EXPECT_EQ(taps, (std::vector<std::string>{"key 4", "backdrop", "backdrop"}));

  menu->setVisible(false);
  runtime->tap({540, 320});
  EXPECT_EQ(taps.size(), 3u) << "a hidden menu takes no touches";
}

TEST_F(WidgetsTest, ASecondFingerOnAMenuIsTakenAndIgnored) {
  auto layer = runLayer();
  auto under = kw::Button::create("under.png");
  under->setPosition(700, 320);
  int underneath = 0;
  under->addClickEventListener([&](kw::Button&) { ++underneath; });
  layer->addChild(under, 1);
  auto menu = kw::Menu::create();
  layer->addChild(menu, 2);
  std::vector<int> taps;
  for (int tag : {1, 2}) {
    auto item = kw::MenuItemImage::create("k.png", "k.png", [&](kw::MenuItemImage& s) { taps.push_back(s.tag()); });
    item->setTag(tag);
    // The second item sits exactly over the button below the menu, so a touch that leaked through
    // would be counted in underneath.
    item->setPosition(tag == 1 ? 540.0f : 700.0f, 320);
    menu->addChild(item);
  }
  // The last argument tells the fingers apart. Finger 1 goes down and up on the second item while
  // finger 0 still holds the first, and only the first item may fire.
  runtime->touch(kw::TouchPhase::Began, {540, 320}, 0);
  runtime->touch(kw::TouchPhase::Began, {700, 320}, 1);
  runtime->touch(kw::TouchPhase::Ended, {700, 320}, 1);
  runtime->touch(kw::TouchPhase::Ended, {540, 320}, 0);
  EXPECT_EQ(taps, std::vector<int>{1});
  EXPECT_EQ(underneath, 0) << "the second finger never reached what lies under the menu";
}

// A horizontal view 1080 wide over content 4000 wide, with one card at (300, 300). The offset is 0
// at the left end and 1080 - 4000 = -2920 at the right end, so scrolling towards later content
// makes it more negative.
class Strip : public kwtest::HeadlessTest {
 protected:
  void SetUp() override {
    auto layer = runLayer();
    view = kw::ScrollView::create(kw::ScrollDirection::Horizontal, {1080, 640});
    view->setInnerContainerSize({4000, 640});
    layer->addChild(view);
    button = kw::Button::create("card.png");
    button->setPosition(300, 300);
    view->addContent(button);
    button->addClickEventListener([this](kw::Button&) { ++clicks; });
  }
  std::shared_ptr<kw::ScrollView> view;
  std::shared_ptr<kw::Button> button;
  int clicks = 0;
};

TEST_F(Strip, ASwipeThatStartsOnAButtonScrollsAndNeverTapsIt) {
  runtime->drag({300, 300}, {100, 300}, 0.3);
  EXPECT_EQ(clicks, 0);
  // The finger travels 200 points to the left. Asking only for more than 150 leaves the test
  // independent of how much travel goes into passing the drag threshold.
  EXPECT_LT(view->contentOffset().x, -150);
  // The card moves with the content, so the tap has to add the offset: at -200 the card's centre
  // would be at x = 100.
  runtime->tap({300 + view->contentOffset().x, 300});
  EXPECT_EQ(clicks, 1) << "a plain tap still taps";
}

TEST_F(Strip, ASmallWobbleBelowTheThresholdStillTaps) {
  runtime->touch(kw::TouchPhase::Began, {300, 300});
  // Half the threshold must not move the content at all, which is why the offset is compared with
  // exactly 0 below.
  runtime->touch(kw::TouchPhase::Moved, {300 + kw::ScrollView::dragThreshold() / 2, 300});
  runtime->touch(kw::TouchPhase::Ended, {300 + kw::ScrollView::dragThreshold() / 2, 300});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(view->contentOffset().x, 0);
}

TEST_F(Strip, AFlingCarriesOnAndAnOverscrollBouncesBack) {
  // Starts at y = 100, below the card, and covers 600 points in a tenth of a second so that speed
  // is left over at release.
  runtime->drag({800, 100}, {200, 100}, 0.1);
  const float released = view->contentOffset().x;
  runtime->advance(0.5);
  EXPECT_LT(view->contentOffset().x, released) << "inertia after release";
  runtime->advance(5);
  // Inertia may carry the strip to its right end but must not leave it beyond; -2920 is that end,
  // with 0.01 for rounding.
  EXPECT_GE(view->contentOffset().x, -2920.01f);

  // Back to the left end first, so that the drag to the right has no content left to reveal and
  // must overshoot into positive offsets.
  view->setContentOffset({0, 0});
  runtime->drag({100, 100}, {600, 100}, 0.5);
  EXPECT_GT(view->contentOffset().x, 0) << "dragged past the left edge";
  runtime->advance(2);
  EXPECT_NEAR(view->contentOffset().x, 0, 0.01) << "and sprang back";
}

TEST_F(Strip, ScrollToPercentEasesOutToItsTarget) {
  view->scrollToPercent(50, 1, true);
  runtime->advance(0.5);
  const float halfway = view->contentOffset().x;
  // Half of the 2920 point range is 1460. A steady scroll would be at -730 after half the time, so
  // easing out must already be past that.
  EXPECT_LT(halfway, -0.5f * 1460) << "ease-out covers more than half the way in half the time";
  runtime->advance(0.5);
  EXPECT_NEAR(view->contentOffset().x, -1460, 0.01);
  EXPECT_NEAR(view->scrolledPercent(), 50, 0.01);
}

// Serves a table as both data source and delegate, and records which rows were asked for and which
// were touched. It makes a new cell on every request and never gives it an index, so the numbers
// in touched are those the table assigned.
class Rows : public kw::TableViewDataSource, public kw::TableViewDelegate {
 public:
  long numberOfCellsInTableView(kw::TableView&) override { return 10; }
  kw::Size tableCellSizeForIndex(kw::TableView&, long) override { return {600, 200}; }
  std::shared_ptr<kw::TableViewCell> tableCellAtIndex(kw::TableView&, long idx) override {
    made.push_back(idx);
    return kw::TableViewCell::create();
  }
  void tableCellTouched(kw::TableView&, kw::TableViewCell& cell) override { touched.push_back(cell.idx()); }
  std::vector<long> made;
  std::vector<long> touched;
};

TEST_F(WidgetsTest, ATableViewMakesRowsAsTheyComeIntoViewWithRowZeroOnTop) {
  auto layer = runLayer();
  Rows rows;
  auto table = kw::TableView::create(&rows, {600, 500});
  table->setDelegate(&rows);
  layer->addChild(table);
  EXPECT_EQ(rows.made, (std::vector<long>{0, 1, 2})) << "500 points show rows 0 to 2";
  // The y axis points up: row 0 fills 300 to 500, and row 2 spans -100 to 100, so only its upper
  // half shows and y = 50 hits it.
  runtime->tap({300, 450});
  runtime->tap({300, 50});
  EXPECT_EQ(rows.touched, (std::vector<long>{0, 2}));

  // Cleared before each scroll, so that made holds only the rows which that scroll brought in.
  rows.made.clear();
  table->scrollToPercent(100, 0, false);
  ASSERT_FALSE(rows.made.empty());
  // Ten rows of 200 make 2000 points. At the bottom the last 500 show, which takes in half of row
  // 7 and all of rows 8 and 9.
  EXPECT_EQ(rows.made.back(), 9);
  EXPECT_EQ(table->cellAtIndex(0), nullptr) << "rows out of view are let go";
  rows.made.clear();
  table->scrollToPercent(0, 0, false);
  EXPECT_EQ(rows.made.front(), 0) << "and made anew when they come back";
}

TEST_F(WidgetsTest, ALabelIsMeasuredWithItsFont) {
  auto shortLabel = kw::Label::createWithTTF("Hi", "fonts/none.ttf", 40);
  auto longLabel = kw::Label::createWithTTF("Hello there, little one", "fonts/none.ttf", 40);
  EXPECT_GT(shortLabel->contentSize().width, 20);
  EXPECT_GT(longLabel->contentSize().width, 4 * shortLabel->contentSize().width);
  // Both texts fit on one line, so the height depends on the font size and not on the length.
  EXPECT_NEAR(shortLabel->contentSize().height, longLabel->contentSize().height, 0.01);
  // The width of the box replaces the measured width: a single "7" would be far narrower than 150.
  auto boxed = kw::Label::createWithTTF("7", "fonts/none.ttf", 80, {150, 0});
  EXPECT_EQ(boxed->contentSize().width, 150) << "as wide as its box";
  nlohmann::json j;
  boxed->describe(j);
  EXPECT_EQ(j["text"], "7");
}

}  // namespace
