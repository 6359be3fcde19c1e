#include "lock_trials.h"

#include <algorithm>
#include <array>

namespace kwlocktrial {
namespace {

// Longer than the check (0.2 s) and the shake (0.2 s) after the third key, so that an opening
// has come to its end when this has passed.
constexpr double kSettleSeconds = 0.5;

int randomKey(LockSession& session) { return 1 + static_cast<int>(session.hand()() % 9); }

// After an opening: counts a corner screen, and puts the main menu back for the next one.
bool settle(LockSession& session) {
  session.wait(kSettleSeconds);
  const bool inside = session.cornerShown();
  if (inside || session.lockOpen()) session.backToMenu();
  return inside;
}

}  // namespace

OpeningCount tapThreeDifferentKeys(LockSession& session, long openings) {
  OpeningCount count;
  const double start = session.time();
  std::array<int, 9> keys{1, 2, 3, 4, 5, 6, 7, 8, 9};
  for (long i = 0; i < openings; ++i) {
    session.openLock();
    std::shuffle(keys.begin(), keys.end(), session.hand());
    for (std::size_t k = 0; k < 3; ++k) {
      session.waitForNextTap();
      session.tapKey(keys[k]);
    }
    count.cornerReached += settle(session);
    ++count.openings;
  }
  count.seconds = session.time() - start;
  return count;
}

OpeningCount tapAnything(LockSession& session, long openings) {
  OpeningCount count;
  const double start = session.time();
  for (long i = 0; i < openings; ++i) {
    session.openLock();
    while (!session.cornerShown() && session.lockOpen()) {
      session.waitForNextTap();
      // The shake may have closed the lock in the meantime; the tap would land on the menu.
      if (session.cornerShown() || !session.lockOpen()) break;
      if (session.hand()() % 2)
        session.tapKey(randomKey(session));
      else
        session.tapAnywhere();
    }
    count.cornerReached += settle(session);
    ++count.openings;
  }
  count.seconds = session.time() - start;
  return count;
}

double timeToGetIn(LockSession& session, long& openings) {
  const double start = session.time();
  while (!session.cornerShown()) {
    session.waitForNextTap();
    if (session.cornerShown()) break;
    if (!session.lockOpen()) {
      session.openLock();
      ++openings;
    } else {
      session.tapKey(randomKey(session));
    }
  }
  const double seconds = session.time() - start;
  session.backToMenu();
  return seconds;
}

}  // namespace kwlocktrial
