#pragma once

#include <cstdint>
#include <vector>

namespace kinderwink {

// The game-wide state of a category playthrough: the chosen category, the sound flag, the
// mini-game kinds still to play and those played, the object numbers set aside, the object on
// screen and the header height. Screens read and write the fields directly.
//
// Kinds: 1 jigsaw, 2 big-or-small, 3 odd-one-out, 4 match-the-pairs. Every draw takes a value
// from the engine's random source and reduces it with an unsigned remainder.
class GameManager {
 public:
  virtual ~GameManager() = default;
  GameManager(const GameManager&) = delete;
  GameManager& operator=(const GameManager&) = delete;

  // The one manager; made on first use (category 0, soundOn and musicOn 1) and kept to the end of the process.
  static GameManager* getInstance();
  // Throws the manager away so the next getInstance() makes a fresh one, as a new process
  // would: what a relaunch in the same process does first (the harness's GameSession).
  // Pointers taken before dangle afterwards.
  static void discardForRelaunch();

  std::int32_t category = 0;
  std::int32_t soundOn = 1;  // voices and effects
  std::int32_t musicOn = 1;  // the background tunes; a switch of its own in the parents' corner
  std::int32_t questionObject = 0;
  float headerStripY = 0.0f;
  std::vector<std::int32_t> minigameVector;
  std::vector<std::int32_t> completedgameVector;
  std::vector<std::int32_t> objectVector;

  void fn_fillminigameVector();        // appends 1, 1, 2, 2, 3, 3, 4, 4
  void fn_clearminigameVector();       // empties the list and gives back its storage
  void fn_clearcompletedgameVector();  // empties the list and gives back its storage
  int fn_nextMinigame();               // the next kind, or 0 when the playthrough is over
  bool fn_compare(int index);          // may the kind at index be played next?
  void fn_decideQuestions();           // appends eight distinct object numbers of the category
  int fn_miniGameObject();             // takes one object number out (0 when none is left)
  void fn_bg_gameplay();               // gameplay music, when musicOn is 1
  void fn_bg_mainMenu();               // main-menu music, when musicOn is 1

 private:
  GameManager() = default;
};

}  // namespace kinderwink
