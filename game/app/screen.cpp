#include "app/screen.h"

#include "kw/engine.h"
#include "kw/event_listeners.h"

namespace kinderwink {

void Screen::listenForKeys() {
  auto keys = kw::KeyboardListener::create();
  keys->onKeyPressed = [this](int code) { onKeyPressed(code); };
  kw::engine().events().addListener(keys, this);
}

void Screen::onKeyPressed(int keyCode) {
  kw::engine().log().writef("Key with keycode %d pressed", keyCode);
  if (keyCode == kw::key::kBack) onBack();
}

}  // namespace kinderwink
