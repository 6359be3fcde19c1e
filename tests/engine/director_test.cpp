#include <gtest/gtest.h>

#include "headless_fixture.h"
#include "kw/actions.h"
#include "kw/draw_list.h"
#include "kw/event_listeners.h"
#include "kw/sprite.h"

namespace {

class DirectorTest : public kwtest::HeadlessTest {
 protected:
  // A scene whose layer carries a class name tools can see.
  class NamedLayer : public kw::Layer {
   public:
    explicit NamedLayer(std::string n) : name_(std::move(n)) {}
    std::string typeName() const override { return name_; }

   private:
    std::string name_;
  };
  std::shared_ptr<kw::Scene> sceneWith(const std::string& layerName) {
    auto scene = kw::Scene::create();
    scene->addChild(kw::make<NamedLayer>(layerName));
    return scene;
  }
};

TEST_F(DirectorTest, SceneChangesWaitForTheEndOfTheFrameAndAreRecorded) {
  director().runWithScene(sceneWith("First"));
  auto second = sceneWith("Second");
  director().replaceScene(second, {0.5f, {233, 209, 70}});
  EXPECT_NE(director().runningScene(), second.get());
  runtime->frame();
  EXPECT_EQ(director().runningScene(), second.get());
  const auto scenes = take("scene");
  ASSERT_EQ(scenes.size(), 2u);
  EXPECT_EQ(scenes[0]["op"], "run");
  EXPECT_EQ(scenes[0]["layer"], "First");
  EXPECT_EQ(scenes[1]["op"], "replace");
  EXPECT_EQ(scenes[1]["layer"], "Second");
  EXPECT_EQ(scenes[1]["transition"], "fade");
  EXPECT_FLOAT_EQ(scenes[1]["duration"].get<float>(), 0.5f);
  EXPECT_EQ(scenes[1]["color"], nlohmann::json({233, 209, 70}));
}

TEST_F(DirectorTest, OfTwoReplacementsInOneFrameTheLastWinsAndTheOtherNeverRuns) {
  director().runWithScene(sceneWith("First"));
  auto discarded = sceneWith("Discarded");
  auto kept = sceneWith("Kept");
  bool discardedRan = false;
  discarded->runAction(kw::callFunc([&] { discardedRan = true; }));
  discarded->children().front()->scheduleOnce([&](float) { discardedRan = true; }, 0, "x");
  director().replaceScene(discarded, {1, kw::kBlack});
  director().replaceScene(kept, {0.5f, kw::kWhite});
  runtime->advance(2);
  EXPECT_EQ(director().runningScene(), kept.get());
  EXPECT_FALSE(discardedRan);
  EXPECT_EQ(engine().actions().count(discarded.get()), 0u);
  const auto scenes = take("scene");
  ASSERT_EQ(scenes.size(), 2u);
  EXPECT_EQ(scenes[1]["layer"], "Kept");
}

TEST_F(DirectorTest, AFadeShowsItsColourAtTheMidpointAndIgnoresTouches) {
  auto first = sceneWith("First");
  first->children().front()->addChild(kw::Sprite::create("old.png"));
  director().runWithScene(first);
  auto second = sceneWith("Second");
  second->children().front()->addChild(kw::Sprite::create("new.png"));
  int touches = 0;
  auto listener = kw::TouchListener::create();
  listener->onTouchBegan = [&](const kw::Touch&) {
    ++touches;
    return true;
  };
  engine().events().addListener(listener, second->children().front().get());
  director().replaceScene(second, {1.0f, {32, 199, 100}});
  runtime->frame();  // the fade starts

  runtime->advance(0.25);
  kw::DrawList list;
  director().buildDrawList(list);
  ASSERT_EQ(list.quads.size(), 2u);
  EXPECT_EQ(list.quads[0].texture->name, "old.png") << "the old scene shows in the first half";
  runtime->tap({540, 320});
  EXPECT_EQ(touches, 0);

  runtime->advance(0.25);
  director().buildDrawList(list);
  const kw::DrawQuad& overlay = list.quads.back();
  EXPECT_EQ(overlay.texture, nullptr);
  EXPECT_EQ(overlay.color.r, 32);
  EXPECT_EQ(overlay.color.g, 199);
  EXPECT_EQ(overlay.color.b, 100);
  EXPECT_GE(overlay.color.a, 245) << "the colour covers everything at the midpoint";

  runtime->advance(0.3);
  director().buildDrawList(list);
  EXPECT_EQ(list.quads[0].texture->name, "new.png");
  EXPECT_TRUE(director().isTransitioning());
  runtime->advance(0.3);
  EXPECT_FALSE(director().isTransitioning());
  runtime->tap({540, 320});
  EXPECT_EQ(touches, 1);
}

TEST_F(DirectorTest, TheNewSceneRunsFromTheStartOfItsFade) {
  director().runWithScene(sceneWith("First"));
  auto second = sceneWith("Second");
  double at = -1;
  second->children().front()->runAction(
      kw::sequence({kw::delay(0.5f), kw::callFunc([&] { at = director().elapsed(); })}));
  director().replaceScene(second, {1.0f, kw::kBlack});
  runtime->frame();
  const double start = director().elapsed();
  runtime->advance(1);
  EXPECT_NEAR(at - start, 0.5, 1.0 / 60 + 1e-9);
}

TEST_F(DirectorTest, EndFlushesTheStoreAndStopsTheFrames) {
  director().runWithScene(sceneWith("First"));
  engine().store().setIntegerForKey("rateCounter", 2);
  take("store");
  director().end();
  EXPECT_TRUE(director().hasEnded());
  const auto stores = take("store");
  ASSERT_EQ(stores.size(), 1u);
  EXPECT_EQ(stores[0]["op"], "flush");
  const unsigned long frames = director().frames();
  runtime->advance(1);
  EXPECT_EQ(director().frames(), frames);
}

TEST_F(DirectorTest, AStoppedFrameLoopRunsNothingUntilStartedAgain) {
  auto layer = runLayer();
  int calls = 0;
  layer->runAction(kw::sequence({kw::delay(0.1f), kw::callFunc([&] { ++calls; })}));
  director().stopAnimation();
  runtime->advance(1);
  EXPECT_EQ(calls, 0);
  director().startAnimation();
  runtime->advance(0.2);
  EXPECT_EQ(calls, 1);
}

struct PolicyCase {
  kw::Size frame;
  kw::Size design;
  kw::ResolutionPolicy policy;
  kw::Size visible;
};

class DesignResolutionTest : public ::testing::TestWithParam<PolicyCase> {};

TEST_P(DesignResolutionTest, VisibleSizeAndPointMapping) {
  const PolicyCase c = GetParam();
  kw::GLView view("v", c.frame);
  view.setDesignResolutionSize(c.design.width, c.design.height, c.policy);
  EXPECT_NEAR(view.visibleSize().width, c.visible.width, 0.01);
  EXPECT_NEAR(view.visibleSize().height, c.visible.height, 0.01);
  EXPECT_EQ(view.visibleOrigin(), (kw::Vec2{0, 0}));
  // The frame's bottom-left pixel is the design origin; its top-right is the visible corner.
  const kw::Vec2 origin = view.pixelsToPoints({0, c.frame.height});
  const kw::Vec2 corner = view.pixelsToPoints({c.frame.width, 0});
  EXPECT_NEAR(origin.x, 0, 0.01);
  EXPECT_NEAR(origin.y, 0, 0.01);
  EXPECT_NEAR(corner.x, c.visible.width, 0.01);
  EXPECT_NEAR(corner.y, c.visible.height, 0.01);
}

INSTANTIATE_TEST_SUITE_P(
    Policies, DesignResolutionTest,
    ::testing::Values(PolicyCase{{1280, 720}, {1080, 640}, kw::ResolutionPolicy::ExactFit, {1080, 640}},
                      PolicyCase{{2048, 1152}, {1024, 768}, kw::ResolutionPolicy::NoBorder, {1024, 576}},
                      PolicyCase{{960, 500}, {960, 640}, kw::ResolutionPolicy::NoBorder, {960, 500}}));

}  // namespace
