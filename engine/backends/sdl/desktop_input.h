#pragma once

#include <SDL.h>

#include <map>
#include <set>

#include "kw/director.h"
#include "kw/sdl/desktop_runtime.h"
#include "kw/sdl/window_view.h"

namespace kw::sdl {

// The engine's key code for an SDL key, or -1 for keys the engine has no code for.
int engineKeyCode(SDL_Keycode key);

// Turns SDL input events into the engine's touches and keys. The mouse is touch 0; every
// finger on a touch screen gets an id of its own (from 1), and the mouse events SDL makes up
// from fingers are dropped, so a tap counts once. A touch that the overlay takes on its
// beginning stays with the overlay to its end; so does a key's release.
class InputRouter {
 public:
  InputRouter(Director& director, WindowView& view, DesktopOverlay* overlay)
      : director_(director), view_(view), overlay_(overlay) {}

  // Handles mouse, finger and keyboard events; false for events of any other kind.
  bool handle(const SDL_Event& event);
  // Cancels every touch in progress (the window lost focus or went to the background).
  void cancelAll();
  std::size_t activeTouches() const { return active_.size(); }
  // Whether F11 and Alt+Enter switch full screen (on by default).
  void allowFullscreenToggle(bool allowed) { fullscreenToggle_ = allowed; }

 private:
  struct Active {
    bool overlay = false;
    Vec2 last;  // frame pixels, origin top left
  };
  void touch(TouchPhase phase, int id, Vec2 windowPoint);
  void deliver(TouchPhase phase, int id, const Active& a);
  void key(const SDL_KeyboardEvent& k);

  Director& director_;
  WindowView& view_;
  DesktopOverlay* overlay_;
  std::map<SDL_FingerID, int> fingers_;
  std::map<int, Active> active_;
  std::set<int> overlayKeys_;
  int nextFinger_ = 1;
  bool fullscreenToggle_ = true;
};

}  // namespace kw::sdl
