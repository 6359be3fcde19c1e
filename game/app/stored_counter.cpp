#include "app/stored_counter.h"

#include "kw/engine.h"

namespace kinderwink {

void advanceStoredCounter(const char* key, std::int32_t (*next)(std::int32_t)) {
  kw::KeyValueStore& store = kw::engine().store();
  const std::int32_t value = store.getIntegerForKey(key);
  store.setIntegerForKey(key, next(value));
  store.flushInBackground();  // the frame goes on; the game's end waits for it
}

std::int32_t successor(std::int32_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v) + 1u); }

}  // namespace kinderwink
