#pragma once

#include <string>
#include <vector>

namespace kinderwink {

// The screen a game layer is played on, as the layer sees it: the five hand-offs by which a
// finished game gives the screen back. The screen hands itself to each layer it adds
// (GameLayer::setHost); a layer on a screen of its own has no host and hands nothing off.
class GameHost {
 public:
  virtual void fn_removeJigsawLayer() = 0;
  virtual void fn_removeOddoneOutGame() = 0;
  virtual void fn_removeMatchThePairGame() = 0;
  virtual void fn_removeQuestionGame() = 0;
  // The big-or-small game is taken away at once, without the fade of the others.
  virtual void fn_deleteBigSmallGame() = 0;
  // The pictures of what the screen shows once the game just won is handed back, to be decoded
  // during its celebration.
  virtual std::vector<std::string> picturesAfterThisGame() const = 0;

 protected:
  ~GameHost() = default;
};

}  // namespace kinderwink
