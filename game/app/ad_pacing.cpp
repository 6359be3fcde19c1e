#include "app/ad_pacing.h"

#include "app/host_activity_bridge.h"
#include "app/stored_counter.h"
#include "kw/engine.h"

namespace kinderwink {

namespace {
constexpr int kCompletedBeforeInterstitial = 2;
constexpr int kAbortedBeforeInterstitial = 3;

int stored(const char* key) { return kw::engine().store().getIntegerForKey(key); }
}  // namespace

void AdPacing::launched() {
  kw::KeyValueStore& store = kw::engine().store();
  store.setIntegerForKey(keys::kKidozCompleted, 0);
  store.setIntegerForKey(keys::kKidozAborted, 0);
}

void AdPacing::mainMenuShown() { HostActivityBridge::hideKidozFeed(); }

void AdPacing::stripShown() {
  HostActivityBridge::showKidozFeed();
  if (stored(keys::kKidozAborted) == kAbortedBeforeInterstitial) {
    countAborted();
    HostActivityBridge::showKidozInterstitial();
  }
}

void AdPacing::questionGameDone() {
  countCompleted();
  if (stored(keys::kKidozCompleted) == kCompletedBeforeInterstitial) {
    countAborted();
    HostActivityBridge::showKidozInterstitial();
  }
}

void AdPacing::playthroughAborted() { countAborted(); }

void AdPacing::countCompleted() {
  advanceStoredCounter(keys::kKidozCompleted, [](std::int32_t v) { return v > 1 ? 0 : successor(v); });
}

void AdPacing::countAborted() {
  advanceStoredCounter(keys::kKidozAborted, [](std::int32_t v) { return v == 3 ? 0 : successor(v); });
}

}  // namespace kinderwink
