#pragma once

#include <memory>

#include "kw/scene.h"

namespace kinderwink {

// Every change from one screen to the next, named by where it leaves from and where it leads.
enum class Route {
  SplashToMainMenu,
  MainMenuToStrip,
  StripToMainMenu,
  StripToCategory,      // the game manager is primed for the category first
  CategoryBackToStrip,  // the category screen's back button or key
  PlaythroughOver,      // the last question game of a category is over
  GameBackToStrip,      // the back key on a game layer that is not on a category screen
  LockToMoreApps,       // the parent lock opened from the showcase
  LockToFocusAreas,     // the parent lock opened from the info button
  FocusAreasToMoreApps,
  MoreAppsToFocusAreas,
  CornerToMainMenu,  // the close button or back key of either parents' corner screen
};

// A screen change whose next screen is built and whose fade has not started: for the screens
// that have steps of their own between the two (the tune, the category number).
class ScreenChange {
 public:
  ScreenChange(Route route, std::shared_ptr<kw::Scene> next) : route_(route), next_(std::move(next)) {}
  // Starts the route's fade to the next screen, in the fade's colour as it is now.
  void show();

 private:
  Route route_;
  std::shared_ptr<kw::Scene> next_;
};

// The screen flow: the screens ask here for the next screen instead of building it themselves.
// One file (screen_flow.cpp) knows every screen, every fade with its colour, and which pictures
// each route's next screen will want decoded ahead.
class ScreenFlow {
 public:
  ScreenFlow() = delete;

  // Hands the first screen's pictures to the texture cache, before the window opens, and names
  // the pictures it decodes only when they are drawn.
  static void decodeAheadOfLaunch();
  // The first screen, the splash, shown at once.
  static void launch();
  // Builds the route's next screen and fades to it.
  static void go(Route route);
  // Builds the route's next screen; the caller shows it when its own steps are done.
  static ScreenChange prepare(Route route);
  // Hands the pictures that the route's next screen will ask for to the texture cache to decode
  // in the background; a screen calls it for the way it most likely leaves by.
  static void decodeAhead(Route route);
};

}  // namespace kinderwink
