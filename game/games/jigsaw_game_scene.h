#pragma once

#include <array>
#include <memory>

#include "games/game_layer.h"
#include "kw/touch.h"

namespace kw {
class TouchListener;
}

namespace kinderwink {

// Four pieces of one object's picture, dealt to four spots at the sides of the board, are
// dragged onto their four outlines (shadows) in the middle. A piece released close enough to its
// own shadow snaps in; otherwise it flies home. The fourth piece in turns the pieces into the
// whole picture, then the celebration follows. Pieces are numbered 1 to 4.
class JigsawGameScene : public GameLayer {
 public:
  JigsawGameScene();
  // The layer factory: a new layer, built; nothing when it cannot be built.
  static std::shared_ptr<JigsawGameScene> create();
  std::string typeName() const override { return "JigsawGameScene"; }

  // The category being played, set by every new layer.
  static int currentCategory;

  // Build steps, once at creation, in this order.
  void fn_addHeader();
  void fn_addBase();
  void fn_addPuzzle();
  // Hides every piece that is neither in hand nor placed.
  void fn_hidePuzzle();
  // Ends a return home: scale 0.84, local z-order 1.
  void fn_setZorder(kw::Sprite* piece);
  // After the whole picture has faded in: the pieces go, then the celebration.
  void fn_winAnimation();

  // The touch listener's handlers. A touch does not own the piece it picked up: moves and ends
  // of any finger act on the lowest-numbered piece in hand.
  bool onTouchBegan(const kw::Touch& touch);
  void onTouchMoved(const kw::Touch& touch);
  void onTouchEnded(const kw::Touch& touch);
  // A touch the platform cancels sends the piece in hand home without a sound and shows the
  // waiting pieces again.
  void onTouchCancelled(const kw::Touch& touch);

  // Nothing once removed at the end of the game.
  kw::Sprite* piece(int k) const { return pieces_[index(k)].get(); }
  kw::Sprite* shadow(int k) const { return shadows_[index(k)].get(); }
  kw::Sprite* dropTarget(int k) const { return dropTargets_[index(k)].get(); }
  kw::Vec2 homeSpot(int k) const { return homeSpots_[index(k)]; }
  kw::Sprite* wholePicture() const { return wholePicture_.get(); }
  int objectNumber() const { return objectNumber_; }
  bool isPickedUp(int k) const { return pickedUp_[index(k)] == 1; }
  bool isPlaced(int k) const { return placed_[index(k)] == 1; }

 protected:
  void takeCategory(int category) override;
  void buildGame() override;
  std::vector<std::string> soundsAhead() const override;
  void startCelebration() override;
  void handOff(GameHost& host) override;

 private:
  static std::size_t index(int k) { return static_cast<std::size_t>(k - 1); }
  // The lowest-numbered piece in hand (picked up, not placed), or 0.
  int pieceInHand() const;
  // Does piece k reach its own drop target? Boxes touching at an edge count.
  bool fits(int k) const;
  void placePiece(int k);
  void sendHome(int k);
  void showWaitingPieces();
  void completeIfDone();

  std::array<kw::Vec2, 4> homeSpots_{};
  std::array<std::shared_ptr<kw::Sprite>, 4> shadows_;
  std::array<std::shared_ptr<kw::Sprite>, 4> dropTargets_;
  std::array<std::shared_ptr<kw::Sprite>, 4> pieces_;
  int objectNumber_ = 0;
  std::array<int, 4> pickedUp_{};
  std::array<int, 4> placed_{};
  std::shared_ptr<kw::TouchListener> touchListener_;
  std::shared_ptr<kw::Sprite> wholePicture_;
  bool completed_ = false;
};

}  // namespace kinderwink
