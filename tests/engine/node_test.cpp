#include <gtest/gtest.h>

#include "headless_fixture.h"
#include "kw/draw_list.h"
#include "kw/sprite.h"

using kwtest::box;

namespace {

class NodeTest : public kwtest::HeadlessTest {};

void expectRect(const kw::Rect& r, float x, float y, float w, float h) {
  EXPECT_NEAR(r.origin.x, x, 0.01f);
  EXPECT_NEAR(r.origin.y, y, 0.01f);
  EXPECT_NEAR(r.size.width, w, 0.01f);
  EXPECT_NEAR(r.size.height, h, 0.01f);
}

TEST_F(NodeTest, BoundingBoxFollowsAnchorScaleAndRotation) {
  auto n = box(100, 50, 40, 20);
  expectRect(n->boundingBox(), 80, 40, 40, 20);

  n->setScale(2.0f, 0.5f);
  expectRect(n->boundingBox(), 60, 45, 80, 10);

  n->setScale(1);
  n->setRotation(90);  // clockwise: the wide box stands up
  expectRect(n->boundingBox(), 90, 30, 20, 40);

  auto corner = box(10, 10, 40, 20, {0, 0});
  expectRect(corner->boundingBox(), 10, 10, 40, 20);
}

TEST_F(NodeTest, ChildPositionsAreRelativeToTheParentOrigin) {
  auto parent = box(500, 300, 100, 100);  // origin at (450, 250)
  auto child = box(10, 20, 10, 10);
  parent->addChild(child);
  expectRect(child->worldBoundingBox(), 455, 265, 10, 10);
  parent->setScale(2);
  expectRect(child->worldBoundingBox(), 410, 230, 20, 20);
}

TEST_F(NodeTest, PositiveRotationTurnsClockwise) {
  auto n = box(0, 0, 10, 10, {0, 0});
  n->setRotation(90);
  const kw::Vec2 p = n->convertToWorldSpace({10, 0});  // the right end swings down
  EXPECT_NEAR(p.x, 0, 1e-4);
  EXPECT_NEAR(p.y, -10, 1e-4);
}

TEST_F(NodeTest, TurnAboutTheVerticalAxisNarrowsAndMirrors) {
  auto card = box(200, 200, 100, 150);
  card->setRotationY(90);
  EXPECT_LT(card->boundingBox().size.width, 1.0f);
  EXPECT_NEAR(card->boundingBox().midX(), 200, 0.5f);

  card->setRotationY(180);
  expectRect(card->boundingBox(), 150, 125, 100, 150);
  kw::Vec2 corners[4];
  card->worldCorners(corners);
  EXPECT_GT(corners[0].x, corners[1].x) << "past 90 degrees the left edge is drawn on the right";

  card->setRotationY(45);
  const kw::Rect turned = card->boundingBox();
  EXPECT_GT(turned.size.width, 60);
  EXPECT_LT(turned.size.width, 100);
  EXPECT_GT(turned.size.height, 150) << "the near edge looks taller in perspective";
}

TEST_F(NodeTest, DrawOrderIsZThenInsertionWithNegativeZBehindTheParent) {
  auto layer = runLayer();
  auto parent = kw::Sprite::create("p.png");
  auto a = kw::Sprite::create("a.png");
  auto b = kw::Sprite::create("b.png");
  auto c = kw::Sprite::create("c.png");
  auto below = kw::Sprite::create("below.png");
  parent->addChild(a, 2);
  parent->addChild(b, 1);
  parent->addChild(c, 1);
  parent->addChild(below, -1);
  layer->addChild(parent);

  kw::DrawList list;
  director().buildDrawList(list);
  std::vector<std::string> names;
  for (const auto& q : list.quads) names.push_back(q.texture->name);
  EXPECT_EQ(names, (std::vector<std::string>{"below.png", "p.png", "b.png", "c.png", "a.png"}));

  b->setLocalZOrder(3);
  director().buildDrawList(list);
  EXPECT_EQ(list.quads.back().texture->name, "b.png");
}

TEST_F(NodeTest, InvisibleNodesDrawNothingWithTheirChildren) {
  auto layer = runLayer();
  auto parent = kw::Sprite::create("p.png");
  parent->addChild(kw::Sprite::create("child.png"));
  layer->addChild(parent);
  parent->setVisible(false);
  kw::DrawList list;
  director().buildDrawList(list);
  EXPECT_TRUE(list.quads.empty());
}

TEST_F(NodeTest, OpacityAndColourPassToChildrenOnlyWhenCascading) {
  auto parent = box(0, 0, 10, 10);
  auto child = box(0, 0, 10, 10);
  parent->addChild(child);
  parent->setOpacity(127);
  parent->setColor({255, 0, 0});
  child->setOpacity(200);
  EXPECT_EQ(child->displayedOpacity(), 200) << "cascading is off by default";
  EXPECT_EQ(child->displayedColor(), kw::kWhite);

  parent->setCascadeOpacityEnabled(true);
  parent->setCascadeColorEnabled(true);
  EXPECT_EQ(child->displayedOpacity(), 100);  // 200 × 127 / 255
  EXPECT_EQ(child->displayedColor(), (kw::Color3B{255, 0, 0}));

  // What is drawn uses the same values.
  auto layer = runLayer();
  auto sprite = kw::Sprite::create("s.png");
  auto holder = kw::Node::create();
  holder->setOpacity(0);
  holder->setCascadeOpacityEnabled(true);
  holder->addChild(sprite);
  layer->addChild(holder);
  kw::DrawList list;
  director().buildDrawList(list);
  EXPECT_TRUE(list.quads.empty()) << "a fully transparent cascade draws nothing";
}

TEST_F(NodeTest, TagsAndNamesFindChildrenAndTheTypeTestConfirms) {
  auto parent = kw::Node::create();
  auto sprite = kw::Sprite::create("x.png");
  parent->addChild(sprite, 0, 7);
  sprite->setName("star");
  EXPECT_EQ(parent->getChildByTag(7), sprite.get());
  EXPECT_EQ(parent->getChildByName("star"), sprite.get());
  EXPECT_EQ(parent->getChildByTag(8), nullptr);
  EXPECT_NE(kw::nodeAs<kw::Sprite>(parent->getChildByTag(7)), nullptr);
  EXPECT_EQ(kw::nodeAs<kw::Layer>(parent->getChildByTag(7)), nullptr);
}

TEST_F(NodeTest, AddChildRefusesNullSelfAndAncestorsAndLogsWhy) {
  auto grandparent = kw::Node::create();
  auto parent = kw::Node::create();
  auto node = kw::Node::create();
  node->setName("holder");
  grandparent->addChild(parent);
  parent->addChild(node);
  take("log");

  struct Case {
    std::shared_ptr<kw::Node> child;
    const char* reason;
  };
  const Case cases[] = {{nullptr, "null"}, {node, "the node itself"}, {parent, "ancestor"}, {grandparent, "ancestor"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    node->addChild(c.child, 3, 9);
    EXPECT_TRUE(node->children().empty());
    EXPECT_EQ(node->parent(), parent.get());
    EXPECT_EQ(parent->parent(), grandparent.get());
    EXPECT_EQ(grandparent->parent(), nullptr);
    const auto lines = take("log");
    ASSERT_EQ(lines.size(), 1u);
    const std::string line = lines[0]["line"];
    EXPECT_NE(line.find("addChild refused on Node \"holder\""), std::string::npos) << line;
    EXPECT_NE(line.find(c.reason), std::string::npos) << line;
  }
  // A child that is none of those is still taken, with no line.
  node->addChild(kw::Node::create());
  EXPECT_EQ(node->children().size(), 1u);
  EXPECT_TRUE(take("log").empty());
}

TEST_F(NodeTest, MissingPictureShowsAPlaceholderAndLogsOnce) {
  auto a = kw::Sprite::create("nowhere/missing.png");
  auto b = kw::Sprite::create("nowhere/missing.png");
  EXPECT_TRUE(a->texture()->placeholder);
  EXPECT_EQ(a->contentSize(), (kw::Size{128, 128}));
  EXPECT_EQ(a->pictureName(), "nowhere/missing.png");
  int lines = 0;
  for (auto& e : take("log"))
    if (e["line"].get<std::string>().find("nowhere/missing.png") != std::string::npos) ++lines;
  EXPECT_EQ(lines, 1);
}

TEST_F(NodeTest, RemovingWithCleanupStopsTheSubtree) {
  auto layer = runLayer();
  auto parent = kw::Node::create();
  auto child = kw::Node::create();
  parent->addChild(child);
  layer->addChild(parent);
  int calls = 0;
  child->scheduleOnce([&](float) { ++calls; }, 0.1f, "tick");
  parent->removeFromParent(true);
  layer->addChild(parent);  // back in the scene: nothing of the old schedule is left
  runtime->advance(0.5);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(engine().scheduler().count(child.get()), 0u);
}

}  // namespace
