/*
 * Sorts SDL mouse, finger and key events into touches and key codes, and hands them to the overlay
 * or the director. Mouse and finger events meet in touch(), which converts window points to frame
 * pixels and keeps each touch's taker and last position in active_; deliver() converts that
 * position for the taker. Moves and ends without an entry in active_ are dropped, so after
 * cancelAll() the rest of a gesture goes nowhere until a new press.
 */
#include "desktop_input.h"

#include "kw/event_listeners.h"

namespace kw::sdl {

int engineKeyCode(SDL_Keycode key) {
  switch (key) {
    case SDLK_ESCAPE:
    case SDLK_BACKSPACE:
    case SDLK_AC_BACK: return key::kBack;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return key::kEnter;
    case SDLK_SPACE: return key::kSpace;
    default: return -1;
  }
}

bool InputRouter::handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // Made up by SDL from a finger: the finger event itself is the touch.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return true;
      touch(e.type == SDL_MOUSEBUTTONDOWN ? TouchPhase::Began : TouchPhase::Ended, 0,
            {static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
      return true;
    case SDL_MOUSEMOTION:
      // Touch 0 is active only between press and release, so plain hovering sends nothing.
      if (e.motion.which == SDL_TOUCH_MOUSEID || !active_.count(0)) return true;
      touch(TouchPhase::Moved, 0, {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)});
      return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return true;  // made up from the mouse
      int w = 0, h = 0;
      SDL_GetWindowSize(view_.window(), &w, &h);
      // SDL gives finger positions as fractions of the window: x 0.25 in a window 800 wide becomes
      // 200.
      const Vec2 at{e.tfinger.x * static_cast<float>(w), e.tfinger.y * static_cast<float>(h)};
      if (e.type == SDL_FINGERDOWN) {
        const int id = nextFinger_;
        // Wraps from 1000000 to 1, never to 0, which is the mouse's id.
        nextFinger_ = nextFinger_ >= 1000000 ? 1 : nextFinger_ + 1;
        fingers_[e.tfinger.fingerId] = id;
        touch(TouchPhase::Began, id, at);
        return true;
      }
      const auto found = fingers_.find(e.tfinger.fingerId);
      if (found == fingers_.end()) return true;
      const int id = found->second;
      if (e.type == SDL_FINGERUP) fingers_.erase(found);
      touch(e.type == SDL_FINGERUP ? TouchPhase::Ended : TouchPhase::Moved, id, at);
      return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: key(e.key); return true;
    default: return false;
  }
}

void InputRouter::touch(TouchPhase phase, int id, Vec2 windowPoint) {
  const Vec2 pixels = view_.windowToPixels(windowPoint);
  if (phase == TouchPhase::Began) {
    if (active_.count(id)) deliver(TouchPhase::Cancelled, id, active_[id]);  // its end was lost
    Active a{false, pixels};
    // The overlay's y runs upwards: in a frame 600 high, pixel row 100 becomes 500.
    const Vec2 overlayPoint{pixels.x, view_.frameSize().height - pixels.y};
    a.overlay = overlay_ && overlay_->touch(TouchPhase::Began, id, overlayPoint);
    active_[id] = a;
    if (!a.overlay) deliver(TouchPhase::Began, id, a);
    return;
  }
  const auto found = active_.find(id);
  if (found == active_.end()) return;
  found->second.last = pixels;
  // Copied because the erase below destroys the entry; a cancel carries the last known position.
  const Active a = found->second;
  if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) active_.erase(found);
  deliver(phase, id, a);
}

void InputRouter::deliver(TouchPhase phase, int id, const Active& a) {
  if (a.overlay) {
    if (overlay_) overlay_->touch(phase, id, {a.last.x, view_.frameSize().height - a.last.y});
    return;
  }
  director_.dispatchTouch(static_cast<int>(phase), id, view_.pixelsToPoints(a.last));
}

void InputRouter::cancelAll() {
  // The maps are emptied before anything is delivered, so a receiver that calls back in finds no
  // active touches and cannot disturb this iteration.
  auto active = std::move(active_);
  active_.clear();
  fingers_.clear();
  for (const auto& [id, a] : active) deliver(TouchPhase::Cancelled, id, a);
}

void InputRouter::key(const SDL_KeyboardEvent& k) {
  const bool pressed = k.type == SDL_KEYDOWN;
  const SDL_Keycode sym = k.keysym.sym;
  const bool alt = (k.keysym.mod & KMOD_ALT) != 0;
  // These keys stop here on release too, and even with the toggle disallowed, so Alt+Enter does
  // not reach the game as Enter.
  if (sym == SDLK_F11 || ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && alt)) {
    if (pressed && !k.repeat && fullscreenToggle_) view_.toggleFullscreen();
    return;
  }
  if (k.repeat) return;  // a held key is one press
  const int code = engineKeyCode(sym);
  if (code < 0) return;
  if (pressed) {
    if (overlay_ && overlay_->key(code, true)) {
      overlayKeys_.insert(code);
      return;
    }
  } else if (overlayKeys_.erase(code)) {
    if (overlay_) overlay_->key(code, false);
    return;
  }
  director_.dispatchKey(code, pressed);
}

}  // namespace kw::sdl
