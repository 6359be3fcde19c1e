#include "app/screen_flow.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "app/game_manager.h"
#include "app/palettes.h"
#include "app/upcoming_pictures.h"
#include "games/game_layer.h"
#include "kw/engine.h"
#include "menus/main_menu_scene.h"
#include "menus/selection_screen.h"
#include "menus/splash_scene.h"
#include "parents/focus_areas_scene.h"
#include "parents/more_apps_scene.h"
#include "play/category_scene.h"

namespace kinderwink {

namespace {

using Build = std::shared_ptr<kw::Scene> (*)();
using Pictures = std::vector<std::string> (*)();

// The fade's colour: a fixed one, or that of the game manager's category when the fade starts.
struct FadeColour {
  bool ofCategory;
  kw::Color3B fixed;
};
constexpr FadeColour kCategoryColour{true, kw::kBlack};
constexpr FadeColour fixed(kw::Color3B c) { return {false, c}; }

struct RouteRow {
  Route route;
  Build next;
  float seconds;
  FadeColour colour;
  Pictures upcoming;  // decoded ahead by the screen the route leaves from, or nothing
};

std::shared_ptr<kw::Scene> category() { return CategoryScene::createScene(GameManager::getInstance()->category); }

// The strip scrolls to the category most likely tapped next.
std::vector<std::string> nextCategoryPictures() {
  const int c = GameManager::getInstance()->category;
  return categoryPictures(c >= 1 && c <= 16 ? c : 1, {});
}

constexpr kw::Color3B kCornerGreen{32, 199, 100};
constexpr kw::Color3B kMoreAppsBlue{0, 165, 249};
constexpr kw::Color3B kFocusAreasPurple{153, 102, 255};

const std::array<RouteRow, 12> kRoutes{{
    {Route::SplashToMainMenu, MainMenuScene::createScene, 0.5f, fixed(kw::kBlack), mainMenuPictures},
    {Route::MainMenuToStrip, SelectionScreen::createScene, 0.5f, kCategoryColour, stripPictures},
    {Route::StripToMainMenu, MainMenuScene::createScene, 0.5f, kCategoryColour, nullptr},
    {Route::StripToCategory, category, 0.5f, kCategoryColour, nextCategoryPictures},
    {Route::CategoryBackToStrip, SelectionScreen::createScene, 1.0f, kCategoryColour, nullptr},
    {Route::PlaythroughOver, SelectionScreen::createScene, 1.0f, kCategoryColour, stripPictures},
    {Route::GameBackToStrip, SelectionScreen::createScene, 0.5f, kCategoryColour, nullptr},
    {Route::LockToMoreApps, MoreAppsScene::createScene, 1.0f, fixed(kCornerGreen), nullptr},
    {Route::LockToFocusAreas, FocusAreasScene::createScene, 1.0f, fixed(kCornerGreen), nullptr},
    {Route::FocusAreasToMoreApps, MoreAppsScene::createScene, 1.0f, fixed(kMoreAppsBlue), nullptr},
    {Route::MoreAppsToFocusAreas, FocusAreasScene::createScene, 1.0f, fixed(kFocusAreasPurple), nullptr},
    {Route::CornerToMainMenu, MainMenuScene::createScene, 1.0f, fixed(kw::kWhite), nullptr},
}};

const RouteRow& row(Route route) {
  return *std::find_if(kRoutes.begin(), kRoutes.end(), [route](const RouteRow& r) { return r.route == route; });
}

}  // namespace

void ScreenChange::show() {
  const RouteRow& r = row(route_);
  const kw::Color3B colour = r.colour.ofCategory ? categoryColor(GameManager::getInstance()->category) : r.colour.fixed;
  kw::engine().director().replaceScene(next_, {r.seconds, colour});
}

void ScreenFlow::decodeAheadOfLaunch() {
  kw::engine().textures().decodeWhenDrawn(GameLayer::celebrationPictures());
  kw::engine().textures().prefetch(SplashScene::pictures());
}

void ScreenFlow::launch() { kw::engine().director().runWithScene(SplashScene::createScene()); }

void ScreenFlow::go(Route route) { prepare(route).show(); }

ScreenChange ScreenFlow::prepare(Route route) { return ScreenChange(route, row(route).next()); }

void ScreenFlow::decodeAhead(Route route) {
  if (const Pictures upcoming = row(route).upcoming) kw::engine().textures().prefetch(upcoming());
}

}  // namespace kinderwink
