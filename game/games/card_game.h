#pragma once

#include <array>
#include <memory>
#include <string>

#include "games/game_layer.h"
#include "kw/action.h"

namespace kinderwink {

// What sets the two card games apart in the tap rule they share.
struct CardRules {
  const char* analyticsCategory;  // the category of the tap events ("BIG SMALL", "ODD ONE OUT")
  bool voiceBeforeReport;         // the voice comes before the log line and the event, or after them
};

// The card block of big-or-small and odd-one-out: four cards in a two-by-two block, each with a
// picture on it; one right card. A wrong card is marked, shakes and takes no more taps; the
// right card is marked, the others may dim, and half a second later the celebration starts.
class CardGame : public GameLayer {
 public:
  // The header: the game's title and the repeat button.
  void fn_addHeader();
  // The four cards, then fn_addSpritesToCards.
  void fn_addCards();
  // The game's pictures on the cards, and the right card.
  virtual void fn_addSpritesToCards() = 0;
  // The tap handler of all four cards; the sender's tag (1 to 4) names the card.
  void bn_card_tapped(kw::Button& sender);

  kw::Button* card(int k) const { return cards_.at(static_cast<std::size_t>(k - 1)).get(); }
  kw::Sprite* picture(int k) const { return pictures_.at(static_cast<std::size_t>(k - 1)).get(); }
  int rightCard() const { return rightCard_; }

 protected:
  CardGame(GameTraits traits, CardRules rules);

  // fn_addHeader, then fn_addCards.
  void buildGame() final;
  // The win jingle; no more card or repeat taps, and the repeat button hidden.
  void startCelebration() final;

  // The title for the header; a game may draw what it asks for here.
  virtual std::string chooseTitle() = 0;
  // Cards drawn with opacity 0, so that only their pictures show (and not passing it on).
  virtual bool cardsInvisible() const { return false; }
  // Whether a right tap dims the other three cards.
  virtual bool dimsOthersOnRightTap() const { return true; }

  // Picture k: a sprite of `file` at the centre of card k, as its child.
  void addPicture(int k, const std::string& file);
  // "categories/category_%d/category_%d_%d.png" of the category being played.
  std::string objectPicture(int object) const;
  // Every card passes its opacity on to its picture.
  void cascadeCardOpacity();

  std::array<std::shared_ptr<kw::Sprite>, 4> pictures_;
  int rightCard_ = 0;
  std::array<std::shared_ptr<kw::Button>, 4> cards_;
  // Set by the first tap on the right card; the game is answered from then on.
  bool answered_ = false;

 private:
  void onRightCard(int k);
  void onWrongCard(int k, kw::ActionPtr shake);
  void report(bool right) const;

  CardRules rules_;
};

}  // namespace kinderwink
