#pragma once

namespace kinderwink::keys {

// The keys the game keeps in the settings store.
inline constexpr const char* kKidozCompleted = "kidozCounter-Completed";
inline constexpr const char* kKidozAborted = "kidozCounter-Aborted";
inline constexpr const char* kRateCounter = "rateCounter";
// The parents' sound switches: 1 (or no value) on, 0 off.
inline constexpr const char* kMusicSwitch = "soundSwitch-Music";
inline constexpr const char* kVoiceSwitch = "soundSwitch-VoiceAndEffects";

}  // namespace kinderwink::keys
