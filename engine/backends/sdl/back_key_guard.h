#pragma once

#include <SDL.h>

#include <string>

#include "kw/sdl/desktop_runtime.h"

namespace kw::sdl {

class InputRouter;

// Keeps a child at the keyboard from quitting with one press of the back key. An end the game
// asks for while a back key is being handled is held back; with BackKeyQuit::AfterHold the game
// ends once that key has been kept down for the hold time, and letting go of it, another key, a
// touch or the window losing the focus gives up. With BackKeyQuit::Never the back key never
// ends the game. Ends asked for at any other moment go through at once.
class BackKeyGuard {
 public:
  BackKeyGuard(BackKeyQuit policy, double holdSeconds) : policy_(policy), holdSeconds_(holdSeconds) {}

  // Around the handling of every keyboard event; `now` in seconds on any steady clock.
  void keyArriving(const SDL_KeyboardEvent& key, double now);
  void keyHandled() { dispatching_ = SDLK_UNKNOWN; }
  void touchBegan() { giveUp(); }
  void focusLost() { giveUp(); }
  // Hands an input event to the game with the guard around it: keys are watched while they are
  // handled, and a touch or a click gives up a hold.
  void deliver(const SDL_Event& e, InputRouter& input, double now);

  // The director's end check: false holds the end back.
  bool allowEnd();
  // True once the back key has been held for the whole hold time.
  bool holdComplete(double now) const;

  // What the top of the window should say now, empty for nothing; `progress` from 0 to 1 while
  // the key is held.
  std::string hint(double now, double& progress) const;

 private:
  void giveUp();

  BackKeyQuit policy_;
  double holdSeconds_;
  SDL_Keycode dispatching_ = SDLK_UNKNOWN;  // the back key being handled
  double now_ = 0;
  SDL_Keycode held_ = SDLK_UNKNOWN;  // the back key kept down for the hold
  std::string heldName_;
  double heldSince_ = 0;
  double tipUntil_ = -1;  // after a short press: how to quit, until then
};

}  // namespace kw::sdl
