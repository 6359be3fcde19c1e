// Engine scenes drawn by the offscreen renderer, checked pixel by pixel. Frames are 160 × 100
// with one design point per pixel unless a test says otherwise; colours are compared within
// kTolerance per channel.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "kw/director.h"
#include "kw/sprite.h"
#include "kw/sprite_frame_cache.h"
#include "kw/texture.h"
#include "render_fixture.h"

namespace kwtest {
namespace {

using kw::Color4B;

// Draws small scenes made of solid and two-coloured pictures and reads single pixels back to see
// where each picture landed and in what colour. A typical test fills a layer, hands it to show(),
// calls render() and then samples with at(), whose y runs up as in the scene. Tests that draw a
// list into a frame of their own use pixel(), whose rows run down from the top, so y 50 is row 100
// - 1 - 50 = 49. The expected places follow from the picture sizes written in SetUp().
class SpriteRenderTest : public RenderTest {
 protected:
  // A card of `picture` at twice its size, centred at (80, 50), turned about the vertical axis.
  std::shared_ptr<kw::Sprite> showTurnedCard(const std::string& picture, float degrees) {
    auto l = layer();
    auto card = kw::Sprite::create(picture);
    card->setPosition(80, 50);
    card->setScale(2);
    card->setRotationY(degrees);
    l->addChild(card);
    show(l);
    return card;
  }

  void SetUp() override {
    // Left half red, right half blue: shows turns and mirrors.
    writePicture("halves.png", 20, 10, [](int x, int) { return x < 10 ? kRed : kBlue; });
    writePicture("topbottom.png", 10, 20, [](int, int y) { return y < 10 ? kRed : kBlue; });
    writeSolid("white.png", 20, 20, kWhitePixel);
    writeSolid("red.png", 20, 20, kRed);
    writeSolid("green.png", 20, 20, kGreen);
    writeSolid("blue.png", 20, 20, kBlue);
  }
};

TEST_F(SpriteRenderTest, ASpriteLandsWhereItsPositionAndScaleSay) {
  auto l = layer();
  auto s = kw::Sprite::create("halves.png");
  s->setPosition(60, 40);
  s->setScale(2);  // 40 × 20 around (60, 40): x 40..80, y 30..50
  l->addChild(s);
  show(l);
  render();
  // The samples sit just inside and just outside each edge. A span includes its lower end and not
  // its upper one, so x 79 is blue and x 80 is already black.
  EXPECT_TRUE(sameColor(at(41, 31), kRed));
  EXPECT_TRUE(sameColor(at(57, 49), kRed));  // scaled pictures are filtered: the seam at x 60 is soft
  EXPECT_TRUE(sameColor(at(62, 40), kBlue));
  EXPECT_TRUE(sameColor(at(79, 49), kBlue));
  EXPECT_TRUE(sameColor(at(39, 40), kBlackPixel));
  EXPECT_TRUE(sameColor(at(80, 40), kBlackPixel));
  EXPECT_TRUE(sameColor(at(60, 29), kBlackPixel));
  EXPECT_TRUE(sameColor(at(60, 50), kBlackPixel));
}

TEST_F(SpriteRenderTest, AChildIsPlacedRelativeToItsParent) {
  auto l = layer();
  auto parent = kw::Node::create();
  parent->setPosition(100, 20);
  parent->setScale(0.5f);
  auto s = kw::Sprite::create("white.png");
  // The parent's scale applies to the offset as well as the size: 100 + 0.5 × 20 = 110 and 20 +
  // 0.5 × 40 = 40. The 20 × 20 picture shrinks to 10 × 10 and covers x 105..115, y 35..45.
  s->setPosition(20, 40);  // world centre (110, 40), 10 × 10
  parent->addChild(s);
  l->addChild(parent);
  show(l);
  render();
  EXPECT_TRUE(sameColor(at(106, 36), kWhitePixel));
  EXPECT_TRUE(sameColor(at(114, 44), kWhitePixel));
  EXPECT_TRUE(sameColor(at(104, 40), kBlackPixel));
  EXPECT_TRUE(sameColor(at(116, 40), kBlackPixel));
  EXPECT_TRUE(sameColor(at(110, 46), kBlackPixel));
}

TEST_F(SpriteRenderTest, PositiveRotationTurnsClockwise) {
  auto l = layer();
  auto s = kw::Sprite::create("halves.png");
  s->setPosition(60, 40);
  s->setScale(2);
  s->setRotation(90);  // the red left half now points up: x 50..70, y 20..60
  l->addChild(s);
  show(l);
  render();
  EXPECT_TRUE(sameColor(at(60, 55), kRed));
  EXPECT_TRUE(sameColor(at(60, 25), kBlue));
  EXPECT_TRUE(sameColor(at(51, 58), kRed));
  EXPECT_TRUE(sameColor(at(48, 40), kBlackPixel));
  EXPECT_TRUE(sameColor(at(72, 40), kBlackPixel));
  EXPECT_TRUE(sameColor(at(60, 62), kBlackPixel));
  EXPECT_TRUE(sameColor(at(60, 17), kBlackPixel));
}

TEST_F(SpriteRenderTest, AnObliqueTurnKeepsThePictureAroundItsCentre) {
  auto l = layer();
  auto s = kw::Sprite::create("halves.png");
  s->setPosition(60, 50);
  s->setScale(2);
  s->setRotation(45);
  l->addChild(s);
  show(l);
  render();
  // Each half's centre is 10 pixels from the middle, which is about 7.07 along each axis after the
  // turn. The two black samples lie on the other diagonal, about 14 pixels out, where the picture
  // reaches only 10.
  const float d = 10 / std::sqrt(2.0f);  // half way along each half, turned 45° clockwise
  EXPECT_TRUE(sameColor(at(static_cast<int>(60 - d), static_cast<int>(50 + d)), kRed));
  EXPECT_TRUE(sameColor(at(static_cast<int>(60 + d), static_cast<int>(50 - d)), kBlue));
  EXPECT_TRUE(sameColor(at(static_cast<int>(60 + d + 3), static_cast<int>(50 + d + 3)), kBlackPixel));
  EXPECT_TRUE(sameColor(at(static_cast<int>(60 - d - 3), static_cast<int>(50 - d - 3)), kBlackPixel));
}

TEST_F(SpriteRenderTest, FlippedSpritesAreMirrored) {
  auto l = layer();
  auto x = kw::Sprite::create("halves.png");
  x->setPosition(40, 50);
  x->setFlippedX(true);
  auto y = kw::Sprite::create("topbottom.png");
  y->setPosition(120, 50);
  y->setFlippedY(true);  // red was on top
  l->addChild(x);
  l->addChild(y);
  show(l);
  render();
  // The first picture covers x 30..50, so x 33 would be red without the flip. The second covers y
  // 40..60, and its upper half, with y 56, would be red.
  EXPECT_TRUE(sameColor(at(33, 50), kBlue));
  EXPECT_TRUE(sameColor(at(47, 50), kRed));
  EXPECT_TRUE(sameColor(at(120, 44), kRed));
  EXPECT_TRUE(sameColor(at(120, 56), kBlue));
}

TEST_F(SpriteRenderTest, NegativeScaleMirrorsLikeAFlip) {
  auto l = layer();
  auto s = kw::Sprite::create("halves.png");
  s->setPosition(60, 50);
  // Only x is negative, so the picture keeps its 40 × 20 size and its top stays up while left and
  // right change places.
  s->setScale(-2, 2);
  l->addChild(s);
  show(l);
  render();
  EXPECT_TRUE(sameColor(at(45, 50), kBlue));
  EXPECT_TRUE(sameColor(at(75, 50), kRed));
}

TEST_F(SpriteRenderTest, OpacityOf127BlendsHalfWithWhatIsBelow) {
  auto l = layer();
  auto white = kw::make<kw::LayerColor>(kw::kWhite, 255, kw::Size{80, 100});
  l->addChild(white);  // the left half of the frame is white, the right half black
  auto over = kw::Sprite::create("red.png");
  over->setPosition(80, 50);  // straddles both halves
  over->setOpacity(127);
  l->addChild(over);
  show(l);
  render();
  // The sprite covers x 70..90 and the white ends at x 80. Over white, green and blue keep 255 ×
  // (1 - 127/255) = 128 and red stays full; over black only 127 of red is left.
  EXPECT_TRUE(sameColor(at(75, 50), {255, 128, 128, 255}));  // 127/255 red over white
  EXPECT_TRUE(sameColor(at(85, 50), {127, 0, 0, 255}));      // over black
}

TEST_F(SpriteRenderTest, ATintedSpriteTakesTheTint) {
  writeSolid("brown.png", 20, 20, {200, 100, 50, 255});
  auto l = layer();
  auto a = kw::Sprite::create("white.png");
  a->setPosition(40, 50);
  a->setColor({255, 128, 0});
  auto b = kw::Sprite::create("brown.png");
  b->setPosition(120, 50);
  // Each channel is multiplied by the tint over 255: 200 × 128/255 is about 100, 100 stays as it
  // is, and 50 × 0 is 0.
  b->setColor({128, 255, 0});  // multiplies: (100, 100, 0)
  l->addChild(a);
  l->addChild(b);
  show(l);
  render();
  EXPECT_TRUE(sameColor(at(40, 50), {255, 128, 0, 255}));
  EXPECT_TRUE(sameColor(at(120, 50), {100, 100, 0, 255}));
}

TEST_F(SpriteRenderTest, ZOrderThenInsertionOrderDecideWhatIsOnTop) {
  auto l = layer();
  auto red = kw::Sprite::create("red.png");
  red->setPosition(50, 50);
  auto green = kw::Sprite::create("green.png");
  green->setPosition(60, 50);
  auto blue = kw::Sprite::create("blue.png");
  blue->setPosition(70, 50);
  l->addChild(red, 1);  // first, but the highest z: on top of both
  l->addChild(green, 0);
  l->addChild(blue, 0);  // same z as green, added later: above green
  show(l);
  render();
  EXPECT_TRUE(sameColor(at(55, 50), kRed));   // red over green
  EXPECT_TRUE(sameColor(at(59, 50), kRed));   // all three overlap here
  // Green covers x 50..70 and blue x 60..80, both at z 0, so only the order of adding decides this
  // pixel.
  EXPECT_TRUE(sameColor(at(65, 50), kBlue));  // blue over green
  EXPECT_TRUE(sameColor(at(45, 50), kRed));
  EXPECT_TRUE(sameColor(at(78, 50), kBlue));
}

TEST_F(SpriteRenderTest, NegativeZChildrenAreDrawnBeforeTheirParent) {
  auto l = layer();
  auto parent = kw::Sprite::create("red.png");
  parent->setPosition(60, 50);
  // A child's position counts from its parent's lower left corner, here (50, 40). This one is
  // centred at (65, 50) and covers x 55..75, five pixels past the parent's edge at x 70; the blue
  // one covers x 45..65.
  auto below = kw::Sprite::create("green.png");
  below->setPosition(15, 10);  // overlaps the parent's right half
  auto above = kw::Sprite::create("blue.png");
  above->setPosition(5, 10);
  parent->addChild(below, -1);
  parent->addChild(above, 1);
  l->addChild(parent);
  show(l);
  render();
  EXPECT_TRUE(sameColor(at(68, 50), kRed));    // the parent hides the child below it
  EXPECT_TRUE(sameColor(at(74, 50), kGreen));  // where the parent is not
  EXPECT_TRUE(sameColor(at(52, 50), kBlue));   // the child above covers the parent
}

TEST_F(SpriteRenderTest, ACardTurnedAQuarterAboutTheVerticalAxisIsAThinLine) {
  showTurnedCard("white.png", 90);  // 40 × 40
  render();
  // Seen edge on, the card has next to no width, but a column or two may still be inked. Facing
  // the viewer it would cover x 60..100, so the samples up to 19 pixels from the middle would all
  // be white.
  for (int y : {35, 50, 65}) EXPECT_LE(inkedColumns(y), 2) << "row " << y;
  for (int dx : {3, 10, 19}) {
    EXPECT_TRUE(sameColor(at(80 - dx, 50), kBlackPixel));
    EXPECT_TRUE(sameColor(at(80 + dx, 50), kBlackPixel));
  }
}

TEST_F(SpriteRenderTest, ACardTurnedHalfWayAboutTheVerticalAxisIsMirrored) {
  showTurnedCard("halves.png", 180);  // 40 × 20
  render();
  EXPECT_TRUE(sameColor(at(65, 50), kBlue));
  EXPECT_TRUE(sameColor(at(95, 50), kRed));
  // After a half turn the card lies flat again, so it has its full width of 40.
  EXPECT_EQ(inkedColumns(50), 40);
}

TEST_F(SpriteRenderTest, ACardTurnedPastAQuarterIsSeenFromBehindInPerspective) {
  auto card = showTurnedCard("halves.png", 130);  // 40 × 20
  kw::sdl::OffscreenFrame& frame = render();
  kw::DrawList list;
  // Builds the list again from the same scene, to compare the projected corners with the pixels
  // just drawn.
  engine().director().buildDrawList(list);
  ASSERT_EQ(list.quads.size(), 1u);
  const kw::Rect box = card->boundingBox();
  EXPECT_NEAR(inkedColumns(50), box.size.width, 2.0);
  // The picture's left (red) half shows on the right, its right (blue) half on the left.
  const int left = static_cast<int>(box.origin.x), right = static_cast<int>(box.maxX());
  EXPECT_TRUE(sameColor(at(left + 3, 50), kBlue));
  EXPECT_TRUE(sameColor(at(right - 3, 50), kRed));
  // The near side is taller than the far one, as the projected corners say.
  const kw::Vec2* c = list.quads[0].corners;
  // Corners 0 and 1 are the picture's lower left and lower right, 3 and 2 the ones above them.
  // Past a quarter turn corner 0 ends up on the right, so the sides are picked by their x and not
  // by their index.
  const float leftX = std::min(c[0].x, c[1].x), rightX = std::max(c[0].x, c[1].x);
  const float leftHeight = c[0].x < c[1].x ? c[3].y - c[0].y : c[2].y - c[1].y;
  const float rightHeight = c[0].x < c[1].x ? c[2].y - c[1].y : c[3].y - c[0].y;
  // Measured just inside each slanting side, where the height differs a little from the side's
  // own; hence the tolerance of 2.5 rows.
  EXPECT_NEAR(inkedRows(leftX + 1), leftHeight, 2.5);
  EXPECT_NEAR(inkedRows(rightX - 2), rightHeight, 2.5);
  // Without this a flat projection, with both sides equally tall, would pass the checks above.
  EXPECT_GT(std::fabs(leftHeight - rightHeight), 2.0f);
  EXPECT_EQ(frame.renderer().lastFrame().strips, 1u);
}

TEST_F(SpriteRenderTest, APartlyTurnedCardFillsItsProjectedBox) {
  auto card = showTurnedCard("white.png", 60);
  render();
  const kw::Rect box = card->boundingBox();
  EXPECT_NEAR(inkedColumns(50), box.size.width, 2.0);
  // In perspective one side is taller than the other; the ink follows the projected corners.
  kw::DrawList list;
  engine().director().buildDrawList(list);
  ASSERT_EQ(list.quads.size(), 1u);
  // With perspective the sides differ in height, so the quad is no parallelogram and must not be
  // marked as affine.
  EXPECT_FALSE(list.quads[0].affine);
  const kw::Vec2* c = list.quads[0].corners;
  // At 60° the card still faces the viewer, so corners 0 and 3 are its left side and 1 and 2 its
  // right; no sorting by x is needed as in the test above.
  EXPECT_NEAR(inkedRows(c[0].x + 1), c[3].y - c[0].y, 2.5);
  EXPECT_NEAR(inkedRows(c[1].x - 2), c[2].y - c[1].y, 2.5);
  EXPECT_GT(std::fabs((c[3].y - c[0].y) - (c[2].y - c[1].y)), 2.0f);
}

TEST_F(SpriteRenderTest, ASheetFrameStoredTurnedIsDrawnUpright) {
  // The 20 × 10 halves picture packed a quarter turn clockwise: its left (red) half on top.
  writePicture("sheet.png", 10, 20, [](int, int y) { return y < 10 ? kRed : kBlue; });
  auto frame = std::make_shared<kw::SpriteFrame>();
  frame->name = "halves-turned";
  frame->texture = engine().textures().load("sheet.png");
  // The size is that of the upright picture, 20 × 10, although it takes up 10 × 20 in the sheet;
  // rotated is what says that the two are swapped there.
  frame->rect = {{0, 0}, {20, 10}};
  frame->rotated = true;
  frame->originalSize = {20, 10};
  auto l = layer();
  auto s = kw::Sprite::createWithSpriteFrame(frame);
  s->setPosition(80, 50);
  s->setScale(2);
  l->addChild(s);
  show(l);
  render();
  EXPECT_TRUE(sameColor(at(65, 50), kRed));
  EXPECT_TRUE(sameColor(at(95, 50), kBlue));
  EXPECT_EQ(inkedColumns(50), 40);
}

TEST_F(SpriteRenderTest, DesignPointsAreScaledToTheFrame) {
  // Gives 160/80 = 2 and 100/50 = 2 pixels for each design point.
  engine().director().openGLView()->setDesignResolutionSize(80, 50, kw::ResolutionPolicy::ExactFit);
  auto l = layer();
  auto s = kw::Sprite::create("white.png");
  s->setPosition(40, 25);
  s->setScale(0.5f);  // 10 × 10 points = 20 × 20 pixels around (80, 50)
  l->addChild(s);
  show(l);
  render();
  EXPECT_TRUE(sameColor(at(71, 41), kWhitePixel));
  EXPECT_TRUE(sameColor(at(88, 58), kWhitePixel));
  EXPECT_TRUE(sameColor(at(69, 50), kBlackPixel));
  EXPECT_TRUE(sameColor(at(91, 50), kBlackPixel));
}

TEST_F(SpriteRenderTest, AFadeThroughAColourShowsThatColourAtItsMidpoint) {
  const kw::Size size{kWidth, kHeight};
  auto first = kw::Scene::create();
  first->addChild(kw::make<kw::LayerColor>(kw::Color3B{255, 0, 0}, 255, size));
  engine().director().runWithScene(first);
  // Puts the first scene on screen before it is replaced, so that the fade has something to start
  // from.
  runtime().frame();
  auto second = kw::Scene::create();
  second->addChild(kw::make<kw::LayerColor>(kw::Color3B{0, 0, 255}, 255, size));
  engine().director().replaceScene(second, kw::Fade{1.0f, {0, 255, 0}});
  runtime().frame();  // the fade starts at the end of this frame
  runtime().advance(0.25);
  render();
  // The fade of 1 s spends its first half going to green, so 0.25 s is the middle of that half:
  // red has dropped to about 128 and green has risen to about 127. The wider tolerance of 4 allows
  // for rounding in the blend.
  EXPECT_TRUE(sameColor(at(80, 50), {128, 127, 0, 255}, 4));  // half way to green
  runtime().advance(0.25);
  render();
  EXPECT_TRUE(sameColor(at(80, 50), kGreen));
  // Opposite corners, to show that the colour covers the whole frame and not just the middle.
  EXPECT_TRUE(sameColor(at(0, 0), kGreen));
  EXPECT_TRUE(sameColor(at(kWidth - 1, kHeight - 1), kGreen));
  // 0.25 + 0.25 + 0.6 = 1.1 s in all, past the end of the fade, so only the second scene is left.
  runtime().advance(0.6);
  render();
  EXPECT_TRUE(sameColor(at(80, 50), kBlue));
}

TEST_F(SpriteRenderTest, ClipRectanglesCutQuads) {
  kw::DrawList list;
  // Lower left corner and size, so x 20..50 and y 10..50 remain of a quad that fills the frame.
  // The clip has to be pushed before the quad is added, since it applies to what is added until
  // popClip().
  list.pushClip({{20, 10}, {30, 40}});
  kw::DrawQuad q;
  q.corners[0] = {0, 0};
  q.corners[1] = {kWidth, 0};
  q.corners[2] = {kWidth, kHeight};
  q.corners[3] = {0, kHeight};
  list.add(q);
  list.popClip();
  kw::sdl::OffscreenFrame frame(kWidth, kHeight);
  frame.draw(list, *engine().director().openGLView());
  // Turns the scene's upward y into the frame's row counted from the top.
  auto px = [&](int x, int y) { return frame.pixel(x, kHeight - 1 - y); };
  EXPECT_TRUE(sameColor(px(20, 10), kWhitePixel));
  EXPECT_TRUE(sameColor(px(49, 49), kWhitePixel));
  EXPECT_TRUE(sameColor(px(19, 30), kBlackPixel));
  EXPECT_TRUE(sameColor(px(50, 30), kBlackPixel));
  EXPECT_TRUE(sameColor(px(30, 9), kBlackPixel));
  EXPECT_TRUE(sameColor(px(30, 50), kBlackPixel));
}

TEST_F(SpriteRenderTest, EachTextureIsUploadedOnceAndFreedWithItsPicture) {
  auto l = layer();
  for (int i = 0; i < 3; ++i) {
    auto s = kw::Sprite::create("red.png");  // one texture, three sprites
    s->setPosition(20.0f + 30.0f * static_cast<float>(i), 50);
    l->addChild(s);
  }
  auto other = kw::Sprite::create("blue.png");
  other->setPosition(120, 50);
  l->addChild(other);
  show(l);
  kw::sdl::OffscreenFrame& frame = render();
  EXPECT_EQ(frame.renderer().lastFrame().uploads, 2u);
  // One copy for each sprite, even where three of them share a texture.
  EXPECT_EQ(frame.renderer().lastFrame().copies, 4u);
  render();
  // The counts are for the last frame alone: the second one finds both textures already uploaded,
  // while the total stays at 2.
  EXPECT_EQ(frame.renderer().lastFrame().uploads, 0u);
  EXPECT_EQ(frame.renderer().uploadsTotal(), 2u);
  EXPECT_EQ(frame.renderer().liveTextures(), 2u);

  other->removeFromParent();
  // The layer and this variable both hold the sprite, and the sprite holds the blue texture. Both
  // have to let go before removeUnused() can find the texture unused; the red one is still held by
  // three sprites.
  other.reset();
  engine().textures().removeUnused();
  EXPECT_EQ(frame.renderer().liveTextures(), 1u);
}

TEST_F(SpriteRenderTest, TwoRenderersCanDrawTheSameTexture) {
  auto l = layer();
  auto s = kw::Sprite::create("green.png");
  s->setPosition(80, 50);
  l->addChild(s);
  show(l);
  kw::DrawList list;
  engine().director().buildDrawList(list);
  // Held by pointer so that it can be destroyed in the middle of the test, while the second frame
  // goes on drawing.
  auto first = std::make_unique<kw::sdl::OffscreenFrame>(kWidth, kHeight);
  kw::sdl::OffscreenFrame second(kWidth, kHeight);
  first->draw(list, *engine().director().openGLView());
  second.draw(list, *engine().director().openGLView());
  // By default a renderer drops the decoded pixels once it has its own copy, so the second one had
  // to load the file again.
  EXPECT_EQ(s->texture()->image, nullptr) << "held once, by the renderer, not twice";
  EXPECT_TRUE(sameColor(second.pixel(80, 49), kGreen)) << "read again from the file for the second renderer";
  first.reset();  // its device copy goes; the other renderer's stays usable
  second.draw(list, *engine().director().openGLView());
  EXPECT_TRUE(sameColor(second.pixel(80, 49), kGreen));
  // Two draws but one upload: destroying the first frame did not make the second renderer lose its
  // copy.
  EXPECT_EQ(second.renderer().uploadsTotal(), 1u);
}

TEST_F(SpriteRenderTest, ARendererToldToKeepPixelsLeavesThemWithThePicture) {
  auto l = layer();
  auto s = kw::Sprite::create("green.png");
  s->setPosition(80, 50);
  l->addChild(s);
  show(l);
  kw::DrawList list;
  engine().director().buildDrawList(list);
  kw::sdl::OffscreenFrame frame(kWidth, kHeight);
  // Has to be set before the first draw, which would otherwise release the picture's pixels.
  frame.renderer().keepPixels(true);
  frame.draw(list, *engine().director().openGLView());
  EXPECT_TRUE(sameColor(frame.pixel(80, 49), kGreen));
  ASSERT_NE(s->texture()->image, nullptr);
  EXPECT_EQ(s->texture()->image->width, 20);
}

}  // namespace
}  // namespace kwtest
