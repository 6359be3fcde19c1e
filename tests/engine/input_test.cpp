/*
 * Drives touches and key presses through a headless runtime and checks which listeners hear them,
 * in what order and until when. The touch listeners append to a list held by the fixture, so a
 * test builds a scene, attaches named listeners, sends phases and compares the list with the
 * expected sequence. Began decides who takes part in a touch: the later phases go to the listeners
 * that claimed it. The expected order follows the drawing order of the nodes, not the order of
 * registration.
 */
#include <gtest/gtest.h>

#include "headless_fixture.h"
#include "kw/event_listeners.h"

using kwtest::box;

namespace {

class InputTest : public kwtest::HeadlessTest {
 protected:
  // A listener on `node` that writes its name into `heard` and claims every touch.
  std::shared_ptr<kw::TouchListener> listen(kw::Node* node, const std::string& name, bool swallow, bool claim = true) {
    auto l = kw::TouchListener::create();
    l->swallowTouches = swallow;
    // The return value is the claim: with `claim` false the listener hears Began and turns the
    // touch down. Name and claim are captured by value because the callbacks outlive this call.
    l->onTouchBegan = [this, name, claim](const kw::Touch&) {
      heard.push_back(name + ":began");
      return claim;
    };
    l->onTouchMoved = [this, name](const kw::Touch&) { heard.push_back(name + ":moved"); };
    l->onTouchEnded = [this, name](const kw::Touch&) { heard.push_back(name + ":ended"); };
    l->onTouchCancelled = [this, name](const kw::Touch&) { heard.push_back(name + ":cancelled"); };
    engine().events().addListener(l, node);
    return l;
  }
  // The position is fixed, and the handlers ignore it, so a test differs in phase, id and
  // listeners alone.
  void touch(kw::TouchPhase phase, int id = 0) { runtime->touch(phase, {10, 10}, id); }

  std::vector<std::string> heard;
};

TEST_F(InputTest, WhatIsDrawnOnTopHearsFirstAndSwallowingStopsTheRest) {
  auto layer = runLayer();
  auto low = box(0, 0, 10, 10), high = box(0, 0, 10, 10);
  // The higher z-order is added first but its listener is registered second, so neither order of
  // calls alone can explain the expected result.
  layer->addChild(high, 5);
  layer->addChild(low, 1);
  listen(low.get(), "low", false);
  listen(high.get(), "high", false);
  touch(kw::TouchPhase::Began);
  touch(kw::TouchPhase::Ended);
  EXPECT_EQ(heard, (std::vector<std::string>{"high:began", "low:began", "high:ended", "low:ended"}));

  // A swallowing listener above both: the other two hear none of the three phases, though they are
  // still attached.
  heard.clear();
  auto top = box(0, 0, 10, 10);
  layer->addChild(top, 9);
  listen(top.get(), "top", true);
  touch(kw::TouchPhase::Began);
  touch(kw::TouchPhase::Moved);
  touch(kw::TouchPhase::Ended);
  EXPECT_EQ(heard, (std::vector<std::string>{"top:began", "top:moved", "top:ended"}));
}

TEST_F(InputTest, OnlyAListenerThatClaimsGetsTheMovesAndTheEnd) {
  auto layer = runLayer();
  // This one asks to swallow but declines, so after Began the touch is lost to it.
  listen(layer.get(), "decliner", true, false);
  touch(kw::TouchPhase::Began);
  touch(kw::TouchPhase::Moved);
  touch(kw::TouchPhase::Ended);
  EXPECT_EQ(heard, std::vector<std::string>{"decliner:began"});
}

TEST_F(InputTest, PausingANodesListenersLeavesItsChildrenListening) {
  auto layer = runLayer();
  auto child = box(0, 0, 10, 10);
  layer->addChild(child);
  listen(layer.get(), "layer", false);
  listen(child.get(), "child", false);
  // False pauses the layer's own listeners and leaves the subtree alone; true, further down, takes
  // in the children too.
  engine().events().pauseListenersForNode(layer.get(), false);
  touch(kw::TouchPhase::Began);
  EXPECT_EQ(heard, std::vector<std::string>{"child:began"});

  heard.clear();
  // The child claimed the touch before the pause, so it still gets this end. The Began sent after
  // the pause adds nothing, which leaves one entry.
  touch(kw::TouchPhase::Ended);
  engine().events().pauseListenersForNode(layer.get(), true);
  touch(kw::TouchPhase::Began);
  EXPECT_EQ(heard, std::vector<std::string>{"child:ended"});
}

TEST_F(InputTest, EachTouchIdIsDispatchedOnItsOwn) {
  auto layer = runLayer();
  listen(layer.get(), "layer", true);
  touch(kw::TouchPhase::Began, 1);
  touch(kw::TouchPhase::Began, 2);
  // Touch 1 ends while touch 2 is still down; touch 2 must keep its claim and hear its own move
  // and end.
  touch(kw::TouchPhase::Ended, 1);
  touch(kw::TouchPhase::Moved, 2);
  touch(kw::TouchPhase::Ended, 2);
  touch(kw::TouchPhase::Ended, 3);  // never began: nobody hears it
  EXPECT_EQ(heard,
            (std::vector<std::string>{"layer:began", "layer:began", "layer:ended", "layer:moved", "layer:ended"}));
}

TEST_F(InputTest, AListenerDiesWithItsNodeAndIsSilentOutsideTheRunningScene) {
  auto layer = runLayer();
  auto outside = box(0, 0, 10, 10);
  listen(outside.get(), "outside", false);
  {
    auto child = box(0, 0, 10, 10);
    layer->addChild(child);
    listen(child.get(), "child", false);
    child->removeFromParent(true);
  }
  touch(kw::TouchPhase::Began);
  EXPECT_TRUE(heard.empty());
  // The node that was never added to the layer keeps its listener; it is silent because it is not
  // in the running scene.
  EXPECT_EQ(engine().events().listenerCount(outside.get()), 1u);
}

TEST_F(InputTest, AListenerRemovingItsNodeMidTouchIsSafe) {
  auto layer = runLayer();
  auto child = box(0, 0, 10, 10);
  layer->addChild(child);
  auto l = kw::TouchListener::create();
  kw::Node* raw = child.get();
  l->onTouchBegan = [raw](const kw::Touch&) { return true; };
  l->onTouchEnded = [raw](const kw::Touch&) { raw->removeFromParent(true); };
  engine().events().addListener(l, child.get());
  // Drops the test's own reference, so that the removal inside the handler may release the node
  // while its touch is still being dispatched.
  child.reset();
  touch(kw::TouchPhase::Began);
  touch(kw::TouchPhase::Ended);
  EXPECT_TRUE(layer->children().empty());
}

TEST_F(InputTest, EveryKeyListenerHearsEveryKeyTopmostFirst) {
  auto layer = runLayer();
  auto top = box(0, 0, 1, 1);
  layer->addChild(top, 4);
  std::vector<std::string> keys;
  auto under = kw::KeyboardListener::create();
  under->onKeyPressed = [&](int code) { keys.push_back("layer " + std::to_string(code)); };
  auto over = kw::KeyboardListener::create();
  over->onKeyPressed = [&](int code) { keys.push_back("top " + std::to_string(code)); };
  engine().events().addListener(under, layer.get());
  engine().events().addListener(over, top.get());
  runtime->key(kw::key::kBack);
  // Key handlers return nothing, so the upper one cannot keep the key from the lower one.
  EXPECT_EQ(keys, (std::vector<std::string>{"top 6", "layer 6"}));
}

}  // namespace
