#pragma once

#include "games/card_game.h"
#include "games/match_the_pairs_game_scene.h"
#include "games/question_game_scene.h"

namespace kwharness {

// The answer each game shows on screen, as a child who knows it sees it. Nothing (or -1) when
// the game does not show it at the moment.

// The card game's right card (biggest, smallest, or the odd one out).
kw::Node* rightCard(kinderwink::CardGame& game);
// The question game's option that shows the object asked for.
kw::Button* rightOption(kinderwink::QuestionGameScene& game);
// The object number shown on card k (1 to 6) of the pairs game: two cards with the same pair.
int pictureOnCard(kinderwink::MatchThePairsGameScene& game, int k);

}  // namespace kwharness
