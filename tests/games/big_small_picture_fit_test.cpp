/*
 * Stages the big-or-small game for three categories, both targets and each of the four right
 * cards, 3 x 2 x 4 = 24 fresh scenes, and compares the world box of every card with that of its
 * picture, edge by edge.
 */
#include <gtest/gtest.h>

#include <string>

#include "game_fixture.h"
#include "games/big_small_game_scene.h"

namespace {

using kinderwink::BigSmallGameScene;

class BigSmallPictureFit : public kwtest::GameTest {};

// Every picture, the big ones included, stays within its card's box, in both targets and with
// the odd picture on every card.
TEST_F(BigSmallPictureFit, EveryPictureStaysInsideItsCard) {
  for (int category : {1, 5, 16}) {
    for (std::uint32_t target : {0u, 1u}) {
      for (std::uint32_t right : {0u, 1u, 2u, 3u}) {
        SCOPED_TRACE("category " + std::to_string(category) + ", target " + std::to_string(target + 1) +
                     ", right card " + std::to_string(right + 1));
        primeCategory(category);
        // Zero-based draws, taken in this order: target, object set aside, right card. They are
        // queued before create(), so that building the scene finds them ready.
        script({target, 0, right});
        auto game = stage(BigSmallGameScene::create());
        for (int k = 1; k <= 4; ++k) {
          const kw::Rect card = game->card(k)->worldBoundingBox();
          const kw::Rect picture = game->picture(k)->worldBoundingBox();
          EXPECT_GE(picture.minY(), card.minY()) << "card " << k << " picture below its bottom edge";
          EXPECT_LE(picture.maxY(), card.maxY()) << "card " << k << " picture over its top edge";
          EXPECT_GE(picture.minX(), card.minX()) << "card " << k;
          EXPECT_LE(picture.maxX(), card.maxX()) << "card " << k;
        }
      }
    }
  }
}

}  // namespace
