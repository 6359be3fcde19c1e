#pragma once

#include <array>
#include <memory>
#include <vector>

#include "games/game_layer.h"
#include "kw/action.h"
#include "kw/touch.h"

namespace kw {
class TouchListener;
}

namespace kinderwink {

// Six cards face down in two rows of three over three pairs of pictures. Two cards are turned
// per attempt: a pair stays face up, two different pictures shake and turn back. The third pair
// found starts the celebration. Card k (1 to 6) is the back sprite tagged k; its face is its
// child "frame", the picture the face's child "object", tagged with its object number.
class MatchThePairsGameScene : public GameLayer {
 public:
  MatchThePairsGameScene();
  // The layer factory: a new layer, built; nothing when it cannot be built.
  static std::shared_ptr<MatchThePairsGameScene> create();
  std::string typeName() const override { return "MatchThePairsGameScene"; }

  // The category being played, set by every new layer.
  static int currentCategory;

  // Build steps, once at creation, in this order; fn_addCards ends with fn_addSpritesToCards.
  void fn_addHeader();
  void fn_addCards();
  void fn_addSpritesToCards();
  // The tap rule: turns a face-down card while fewer than two are open; always claims the touch.
  bool onTouchBegan(const kw::Touch& touch);
  // Middle of card k's opening turn: the face shows (in places only the picture does).
  void fn_openCard(int k);
  // Middle of a closing turn: the face goes back to the plain picture and hides.
  void fn_closeCard(kw::Sprite* face);
  // Compares the two chosen cards.
  void fn_matchCards();
  // Ends an attempt; the attempt that finds the third pair starts the celebration.
  void fn_resetVariables();

  kw::Sprite* card(int k) const { return cards_[index(k)].get(); }
  kw::Sprite* face(int k) const { return faces_[index(k)].get(); }
  // The picture on card k (whichever was dealt there).
  kw::Sprite* pictureOn(int k) const;
  int openCount() const { return openCount_; }
  bool isOpen(int k) const { return openFlags_[index(k)] == 1; }
  bool isMatched(int k) const { return matchedFlags_[index(k)] == 1; }
  // O1, O2, O3: O1 is the game manager's object, the one the question game asks about.
  int object(int i) const { return objects_[static_cast<std::size_t>(i - 1)]; }

 protected:
  void takeCategory(int category) override;
  void buildGame() override;
  void startCelebration() override;
  void extraRemovalStep() override;
  void handOff(GameHost& host) override;

 private:
  static std::size_t index(int k) { return static_cast<std::size_t>(k - 1); }
  // The first face-down card (open and matched flags 0) whose box holds p, in the order 1 to 6.
  int cardAt(kw::Vec2 p) const;
  void turnOpen(int k);
  // The shake, the pause, and the closing turn of a wrong card; `then` runs after it.
  kw::ActionPtr wrongCardSequence(kw::Sprite& card, kw::ActionPtr then);

  int openCount_ = 0;
  std::array<int, 6> openFlags_{};
  std::array<int, 6> matchedFlags_{};
  std::array<int, 3> objects_{};
  std::vector<kw::Sprite*> chosenCards_;
  std::array<std::shared_ptr<kw::Sprite>, 6> cards_;
  std::array<std::shared_ptr<kw::Sprite>, 6> faces_;
  // In the order made: O1, O1, O2, O2, O3, O3.
  std::array<std::shared_ptr<kw::Sprite>, 6> pictures_;
  std::shared_ptr<kw::TouchListener> touchListener_;
};

}  // namespace kinderwink
