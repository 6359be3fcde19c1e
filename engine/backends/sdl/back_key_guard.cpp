#include "back_key_guard.h"

#include <algorithm>
#include <cmath>

#include "desktop_input.h"
#include "kw/engine.h"
#include "kw/event_listeners.h"

namespace kw::sdl {

namespace {
// How long the tip on quitting stays up after the back key was let go too soon.
constexpr double kTipSeconds = 4.0;

std::string keyName(SDL_Keycode key) {
  switch (key) {
    case SDLK_ESCAPE: return "Esc";
    case SDLK_BACKSPACE: return "Backspace";
    default: return SDL_GetKeyName(key);
  }
}
}  // namespace

void BackKeyGuard::keyArriving(const SDL_KeyboardEvent& key, double now) {
  now_ = now;
  if (key.repeat) return;
  const SDL_Keycode sym = key.keysym.sym;
  if (key.type == SDL_KEYUP) {
    if (sym == held_) giveUp();
    return;
  }
  if (held_ != SDLK_UNKNOWN && sym != held_) giveUp();  // a hand on the keyboard, not a grown-up's hold
  if (engineKeyCode(sym) == key::kBack) dispatching_ = sym;
}

bool BackKeyGuard::allowEnd() {
  if (dispatching_ == SDLK_UNKNOWN) return true;
  if (policy_ == BackKeyQuit::Never) {
    engine().log().writeOnce("kiosk-back", "The back key does not quit in kiosk mode");
    return false;
  }
  if (held_ == SDLK_UNKNOWN) {
    held_ = dispatching_;
    heldName_ = keyName(dispatching_);
    heldSince_ = now_;
    engine().log().write("Quit held back: hold " + heldName_ + " to quit");
  }
  return false;
}

bool BackKeyGuard::holdComplete(double now) const { return held_ != SDLK_UNKNOWN && now - heldSince_ >= holdSeconds_; }

void BackKeyGuard::giveUp() {
  if (held_ == SDLK_UNKNOWN) return;
  held_ = SDLK_UNKNOWN;
  tipUntil_ = now_ + kTipSeconds;
}

std::string BackKeyGuard::hint(double now, double& progress) const {
  progress = 0;
  if (held_ != SDLK_UNKNOWN) {
    progress = holdSeconds_ > 0 ? std::clamp((now - heldSince_) / holdSeconds_, 0.0, 1.0) : 1.0;
    return "Keep holding " + heldName_ + " to quit";
  }
  if (now < tipUntil_) {
    const long seconds = std::max(1L, std::lround(holdSeconds_));
    return "To quit, hold " + heldName_ + " for " + std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
  }
  return {};
}

void BackKeyGuard::deliver(const SDL_Event& e, InputRouter& input, double now) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      keyArriving(e.key, now);
      input.handle(e);
      keyHandled();
      return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_FINGERDOWN: touchBegan(); break;
    default: break;
  }
  input.handle(e);
}

}  // namespace kw::sdl
