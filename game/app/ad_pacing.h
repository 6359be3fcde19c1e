#pragma once

namespace kinderwink {

namespace keys {
// The two counters that pace the ads, kept in the settings store.
inline constexpr const char* kKidozCompleted = "kidozCounter-Completed";  // 0, 1, 2, 0, ...
inline constexpr const char* kKidozAborted = "kidozCounter-Aborted";      // 0, 1, 2, 3, 0, ...
}  // namespace keys

// When the host shows its ads: the feed on the strip only; an interstitial when a question game
// brings the completed counter to 2 (the second of a run, then every third), and on the strip
// when the abandoned counter stands at 3. The pace starts afresh with every run. The one place
// that reads or writes those counters and that asks the host for an ad.
class AdPacing {
 public:
  AdPacing() = delete;

  // A run starts: both counters back to 0 (saved with the next step of either).
  static void launched();
  // The main menu is built: it shows no feed.
  static void mainMenuShown();
  // The strip is built: the feed comes on, and the third abandoned game brings an interstitial.
  static void stripShown();
  // A question game is over; one that brings an interstitial counts as abandoned too.
  static void questionGameDone();
  // A playthrough is left with the back button or key.
  static void playthroughAborted();

  // The counters' steps: each reads its key, writes the next value and saves the store at once.
  static void countCompleted();
  static void countAborted();
};

}  // namespace kinderwink
