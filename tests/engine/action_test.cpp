#include <gtest/gtest.h>

#include "headless_fixture.h"
#include "kw/actions.h"
#include "kw/sprite.h"

using kwtest::box;

namespace {

class ActionTest : public kwtest::HeadlessTest {};

TEST_F(ActionTest, DelayThenCallRunsOnTheFrameTheDelayEnds) {
  auto layer = runLayer();
  double calledAt = -1;
  layer->runAction(kw::sequence({kw::delay(0.5f), kw::callFunc([&] { calledAt = director().elapsed(); })}));
  runtime->advance(29.0 / 60);
  EXPECT_EQ(calledAt, -1);
  runtime->frame();
  EXPECT_NEAR(calledAt, 0.5, 1e-9) << "30 frames of 1/60 s make the half second";
}

TEST_F(ActionTest, StoppingActionsCancelsEveryPendingStep) {
  auto layer = runLayer();
  int calls = 0;
  layer->runAction(
      kw::sequence({kw::delay(0.2f), kw::callFunc([&] { ++calls; }), kw::delay(0.2f), kw::callFunc([&] { ++calls; })}));
  runtime->advance(0.3);
  ASSERT_EQ(calls, 1);
  layer->stopAllActions();
  runtime->advance(1);
  EXPECT_EQ(calls, 1);
}

TEST_F(ActionTest, ACallbackThatStopsItsNodesActionsEndsTheRestOfItsSequenceAtOnce) {
  auto layer = runLayer();
  std::vector<int> order;
  // Both calls fall in one long frame; the second must not run once the first stopped everything.
  layer->runAction(kw::sequence({kw::callFunc([&] {
                                   order.push_back(1);
                                   layer->stopAllActions();
                                 }),
                                 kw::callFunc([&] { order.push_back(2); })}));
  runtime->frame();
  EXPECT_EQ(order, std::vector<int>{1});
}

TEST_F(ActionTest, ACallbackMayRemoveItsOwnNode) {
  auto layer = runLayer();
  auto weak = std::weak_ptr<kw::Node>();
  {
    auto child = kw::Node::create();
    weak = child;
    layer->addChild(child);
    kw::Node* raw = child.get();
    child->runAction(kw::sequence({kw::delay(0.1f), kw::callFunc([raw] { raw->removeFromParent(true); }),
                                   kw::callFunc([] { FAIL() << "ran after its node was removed"; })}));
  }
  runtime->advance(0.5);
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(engine().actions().totalCount(), 0u);
}

TEST_F(ActionTest, ACallbackMayReplaceTheScene) {
  auto layer = runLayer();
  auto next = kw::Scene::create();
  bool afterwards = false;
  layer->runAction(kw::sequence({kw::delay(0.1f), kw::callFunc([&] { director().replaceScene(next); }), kw::delay(0.1f),
                                 kw::callFunc([&] { afterwards = true; })}));
  runtime->advance(0.5);
  EXPECT_EQ(director().runningScene(), next.get());
  EXPECT_FALSE(afterwards) << "the old scene's actions stop with it";
}

TEST_F(ActionTest, ActionsWaitWhileTheNodeIsOutsideTheRunningScene) {
  auto layer = runLayer();
  auto n = box(0, 0, 10, 10);
  n->runAction(kw::moveBy(0.5f, {100, 0}));
  runtime->advance(1);
  EXPECT_EQ(n->position().x, 0);
  layer->addChild(n);
  runtime->advance(1);
  EXPECT_NEAR(n->position().x, 100, 1e-3);
}

TEST_F(ActionTest, TweensReachTheirTargets) {
  auto layer = runLayer();
  auto n = box(10, 10, 10, 10);
  layer->addChild(n);
  n->setOpacity(0);
  n->runAction(kw::spawn({kw::moveTo(0.5f, {110, 60}), kw::scaleTo(0.5f, 2), kw::rotateBy(0.5f, 90), kw::fadeIn(0.5f),
                          kw::rotateYBy(0.5f, 180), kw::tintTo(0.5f, {10, 20, 30})}));
  runtime->advance(0.25);
  EXPECT_NEAR(n->position().x, 60, 1);
  EXPECT_NEAR(n->opacity(), 127, 2);
  runtime->advance(0.25);
  EXPECT_EQ(n->position(), (kw::Vec2{110, 60}));
  EXPECT_FLOAT_EQ(n->scaleX(), 2);
  EXPECT_FLOAT_EQ(n->rotation(), 90);
  EXPECT_FLOAT_EQ(n->rotationY(), 180);
  EXPECT_EQ(n->opacity(), 255);
  EXPECT_EQ(n->color(), (kw::Color3B{10, 20, 30}));
}

TEST_F(ActionTest, EaseOutIsAheadOfLinearAndEndsAtTheSamePlace) {
  auto layer = runLayer();
  auto linear = box(0, 0, 1, 1), eased = box(0, 0, 1, 1);
  layer->addChild(linear);
  layer->addChild(eased);
  linear->runAction(kw::moveTo(1, {100, 0}));
  eased->runAction(kw::easeOut(kw::moveTo(1, {100, 0})));
  runtime->advance(0.5);
  EXPECT_GT(eased->position().x, linear->position().x + 10);
  runtime->advance(0.5);
  EXPECT_FLOAT_EQ(eased->position().x, 100);
}

TEST_F(ActionTest, MovesByOnOneNodeAddUpAndAShakeEndsWhereItStarted) {
  auto layer = runLayer();
  auto n = box(100, 100, 10, 10);
  layer->addChild(n);
  n->runAction(kw::sequence(
      {kw::moveBy(0.05f, {5, 0}), kw::moveBy(0.05f, {-5, 0}), kw::moveBy(0.05f, {-5, 0}), kw::moveBy(0.05f, {5, 0})}));
  runtime->advance(0.1);
  EXPECT_NEAR(n->position().x, 100, 1e-3);
  runtime->advance(0.1);
  EXPECT_NEAR(n->position().x, 100, 1e-3);
}

TEST_F(ActionTest, RepeatForeverPulsesUntilStopped) {
  auto layer = runLayer();
  auto n = box(0, 0, 10, 10);
  layer->addChild(n);
  n->runAction(kw::repeatForever(kw::sequence({kw::scaleTo(0.5f, 1.1f), kw::scaleTo(0.5f, 1.0f)})));
  runtime->advance(10.5);
  EXPECT_NEAR(n->scale(), 1.1f, 1e-3);
  runtime->advance(0.5);
  EXPECT_NEAR(n->scale(), 1.0f, 1e-3);
  EXPECT_EQ(n->numberOfRunningActions(), 1u);
  n->stopAllActions();
  EXPECT_EQ(n->numberOfRunningActions(), 0u);
}

TEST_F(ActionTest, RepeatCountsItsRounds) {
  auto layer = runLayer();
  int calls = 0;
  layer->runAction(kw::repeat(kw::sequence({kw::delay(0.1f), kw::callFunc([&] { ++calls; })}), 3));
  runtime->advance(1);
  EXPECT_EQ(calls, 3);
}

TEST_F(ActionTest, FrameAnimationShowsEachFrameInTurn) {
  auto layer = runLayer();
  auto sprite = kw::Sprite::create("first.png");
  layer->addChild(sprite);
  std::vector<std::shared_ptr<kw::SpriteFrame>> frames;
  for (int i = 0; i < 3; ++i) {
    auto f = std::make_shared<kw::SpriteFrame>();
    f->name = "frame_" + std::to_string(i);
    f->texture = kw::TextureCache::fromImage(f->name, kw::placeholderImage());
    f->rect = {{0, 0}, {64, 32}};
    f->originalSize = {64, 32};
    frames.push_back(f);
  }
  sprite->runAction(kw::animate(frames, 0.1f));
  runtime->frame();
  EXPECT_EQ(sprite->pictureName(), "frame_0");
  runtime->advance(0.1);
  EXPECT_EQ(sprite->pictureName(), "frame_1");
  runtime->advance(0.2);
  EXPECT_EQ(sprite->pictureName(), "frame_2");
  EXPECT_EQ(sprite->contentSize(), (kw::Size{64, 32}));
}

TEST_F(ActionTest, ScheduleOnceFiresOnceAfterItsDelay) {
  auto layer = runLayer();
  int calls = 0;
  layer->scheduleOnce([&](float) { ++calls; }, 1.0f, "start");
  runtime->advance(59.0 / 60);
  EXPECT_EQ(calls, 0);
  runtime->frame();
  EXPECT_EQ(calls, 1);
  runtime->advance(5);
  EXPECT_EQ(calls, 1);
}

}  // namespace
