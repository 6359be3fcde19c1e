/*
 * Shows the sixteen categories as a strip that scrolls sideways and starts the games of the one
 * chosen. init builds the screen, clears the game manager's lists from earlier play and soon
 * afterwards scrolls to the category the manager still names. A tap on a category primes the
 * manager in fn_selectCategory before the next screen is shown; the back button and the back key
 * both end in bn_back_tapped. The two ways out share leaving_, so the first one taken shuts the
 * other. kOrder, the scroll percentages and the strip's width describe one layout and have to
 * change together.
 */
#include "menus/selection_screen.h"

#include <string>

#include "app/ad_pacing.h"
#include "app/game_manager.h"
#include "app/screen_flow.h"
#include "app/sound.h"
#include "games/question_game_scene.h"
#include "kw/actions.h"
#include "kw/engine.h"

namespace kinderwink {

namespace {
// Category numbers from left to right, each of 1 to 16 once. Numbers and places differ: 15 stands
// seventh and 16 tenth.
constexpr std::array<int, 16> kOrder = {1, 2, 3, 4, 5, 6, 15, 7, 8, 16, 9, 10, 11, 12, 13, 14};

const char* categoryLabel(int category) {
  // The empty first entry lets the category number, which starts at 1, serve as the index.
  static const char* const labels[] = {"",
                                       "WILD ANIMALS tapped",
                                       "FARM ANIMALS tapped",
                                       "SEA CREATURES tapped",
                                       "BIRDS tapped",
                                       "FRUITS tapped",
                                       "VEGETABLES tapped",
                                       "TRANSPORT tapped",
                                       "SHAPES tapped",
                                       "PLACES tapped",
                                       "SPORTS tapped",
                                       "OCCUPATIONS tapped",
                                       "CLOTHES tapped",
                                       "BODY PARTS tapped",
                                       "INSECTS tapped",
                                       "FLOWERS tapped",
                                       "COLORS tapped"};
  return category >= 1 && category <= 16 ? labels[category] : "";
}

void playButtonSound() { sound::effect("audio/others/sound_button.mp3"); }
}  // namespace

const std::array<int, 16>& SelectionScreen::onScreenOrder() { return kOrder; }

// The percentages rise in the order of kOrder, not of the numbers, which is why 15 comes between 6
// and 7. Neighbours lie about 6.8 apart, but only about 5.6 at either end of the strip. They are
// fixed values, so moving or adding a category means setting them anew.
float SelectionScreen::scrollTargetPercent(int category) {
  switch (category) {
    case 2: return 5.55f;
    case 3: return 12.36f;
    case 4: return 19.2f;
    case 5: return 26.08f;
    case 6: return 32.9f;
    case 15: return 39.75f;
    case 7: return 46.55f;
    case 8: return 53.38f;
    case 16: return 60.24f;
    case 9: return 67.04f;
    case 10: return 73.86f;
    case 11: return 80.7f;
    case 12: return 87.54f;
    case 13: return 94.43f;
    case 14: return 100.0f;
    // 0 and 1; and 17 after the last category's playthrough, where the strip starts over.
    default: return 0.0f;
  }
}

std::shared_ptr<kw::Scene> SelectionScreen::createScene() { return sceneOf<SelectionScreen>(); }

std::shared_ptr<SelectionScreen> SelectionScreen::create() { return make<SelectionScreen>(); }

bool SelectionScreen::init() {
  if (!kw::Layer::init()) return false;
  kw::Engine& engine = kw::engine();
  engine.analytics().logScreen("SCREEN: Selection");
  AdPacing::stripShown();
  visibleSize = engine.director().visibleSize();

  background = kw::Sprite::create("selection/bg_selection.jpg");
  background->setPosition(visibleSize.width / 2, visibleSize.height / 2);
  addChild(background, 1);
  fn_addExtras();
  fn_addScrollview();

  // The last playthrough's celebration and character sheets, the largest pictures of the game,
  // would otherwise be held by their frames through the strip and every screen after it.
  engine.spriteFrames().removeSpriteFrames();

  GameManager* gm = GameManager::getInstance();
  // Only the lists are emptied. The category stays, because fn_scrollManually reads it 0.1 s later
  // to bring the strip back to it.
  gm->fn_clearminigameVector();
  gm->fn_clearcompletedgameVector();
  runAction(kw::sequence({kw::delay(0.1f), kw::callFunc([this] { fn_scrollManually(); })}));

  listenForKeys();
  ScreenFlow::decodeAhead(Route::StripToCategory);
  sound::expect(sound::menuTaps());
  // Every category's games add the celebration's sheets and a won question a character's: read
  // while the strip waits for a touch, where the frame loop reads ahead.
  std::vector<std::string> sheets = GameLayer::celebrationSheets();
  const std::vector<std::string> characters = QuestionGameScene::characterSheets();
  sheets.insert(sheets.end(), characters.begin(), characters.end());
  engine.spriteFrames().expectSheets(sheets);
  return true;
}

void SelectionScreen::fn_addExtras() {
  backButton = kw::Button::create("common/bn_back_1.png", "common/bn_back_2.png");
  const kw::Size b = backButton->contentSize();
  // Leaves 0.2 of the button's width free at the left and 0.3 of its height at the top, since the
  // position is that of its centre.
  backButton->setPosition(0.7f * b.width, visibleSize.height - 0.8f * b.height);
  backButton->addClickEventListener([this](kw::Button&) { bn_back_tapped(); });
  // Above the strip, so the strip never takes its touches.
  addChild(backButton, 3);

  // The size follows the screen's width: 75 at 1920 wide, 40 at 960.
  titleLabel = kw::Label::createWithTTF("SELECT CATEGORY", "fonts/VogueBold.ttf", visibleSize.width / 1920 * 70 + 5);
  titleLabel->setPosition(visibleSize.width / 2, visibleSize.height - 1.2f * titleLabel->contentSize().height);
  titleLabel->setColor(kw::kBlack);
  addChild(titleLabel, 2);
}

void SelectionScreen::fn_addScrollview() {
  scrollView = kw::ScrollView::create(kw::ScrollDirection::Horizontal, visibleSize);
  scrollView->setPosition(0, 0);
  // The width is a fixed multiple of the background's, not a sum over the buttons, so it does not
  // grow by itself when a category is added. The background must therefore exist before this runs.
  scrollView->setInnerContainerSize({9.68f * background->contentSize().width, visibleSize.height});
  scrollView->setSwallowTouches(true);
  addChild(scrollView, 2);
  fn_addCategory();
}

void SelectionScreen::fn_addCategory() {
  float x = 0, gap = 0;
  for (std::size_t i = 0; i < kOrder.size(); ++i) {
    const int category = kOrder[i];
    const std::string picture = "selection/bn_category_" + std::to_string(category) + ".png";
    auto button = kw::Button::create(picture, picture);
    const float w = button->contentSize().width;
    // x is a button's centre. With pictures 600 wide the gap is 6, the first centre lies at 300 +
    // 36 = 336 and the next at 942. Adding a whole width each time keeps the gaps even as long as
    // the pictures are equally wide.
    if (i == 0) {
      gap = 0.01f * w;
      x = w / 2 + 6 * gap;
    } else {
      x += w + gap;
    }
    button->setPosition(x, 0.45f * visibleSize.height);
    button->setTag(category);
    button->addClickEventListener([this, category](kw::Button& sender) { fn_selectCategory(sender, category); });
    scrollView->addContent(button, 1);
    categoryButtons[i] = button;
  }
  // Shrunk only after the layout, which works with full widths. A 600 wide button then shows 540,
  // and the gap of 6 to its neighbour looks like 66.
  for (auto& button : categoryButtons) button->setScale(0.9f);
}

void SelectionScreen::fn_scrollManually() {
  scrollView->scrollToPercent(scrollTargetPercent(GameManager::getInstance()->category), 1.0f, true);
}

void SelectionScreen::fn_selectCategory(kw::Button&, int category) {
  // Two fingers can lift off two buttons in one frame, before the scene change takes effect:
  // only the first choice counts, or the game manager would be primed twice over.
  if (leaving_) return;
  leaving_ = true;
  kw::engine().analytics().logEvent("SELECTION SCREEN", "button tap", categoryLabel(category), 0);
  playButtonSound();
  GameManager* gm = GameManager::getInstance();
  gm->category = category;
  gm->fn_fillminigameVector();
  // Objects of an earlier category must be gone before fn_decideQuestions. clear() alone keeps the
  // storage; shrink_to_fit asks for it to be given back.
  gm->objectVector.clear();
  gm->objectVector.shrink_to_fit();
  gm->fn_decideQuestions();
  // The next screen is prepared once the manager holds the new category and its questions, and
  // shown as the very last step.
  ScreenChange toCategory = ScreenFlow::prepare(Route::StripToCategory);
  gm->fn_bg_gameplay();
  toCategory.show();
}

void SelectionScreen::bn_back_tapped() {
  if (leaving_) return;
  leaving_ = true;
  // Drops the scroll if it is still waiting or under way.
  stopAllActions();
  // Has to come before playButtonSound, or it would silence the button's own sound too.
  kw::engine().audio().stopAllEffects();
  playButtonSound();
  ScreenFlow::go(Route::StripToMainMenu);
}

void SelectionScreen::onBack() {
  sound::click();
  bn_back_tapped();
}

}  // namespace kinderwink
