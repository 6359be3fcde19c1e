#pragma once

// The ad counters' keys belong to the ad pacing.
#include "app/ad_pacing.h"

namespace kinderwink::keys {

// The other keys the game keeps in the settings store.
inline constexpr const char* kRateCounter = "rateCounter";
// The parents' sound switches: 1 (or no value) on, 0 off.
inline constexpr const char* kMusicSwitch = "soundSwitch-Music";
inline constexpr const char* kVoiceSwitch = "soundSwitch-VoiceAndEffects";

}  // namespace kinderwink::keys
