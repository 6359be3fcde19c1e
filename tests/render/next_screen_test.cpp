// The next screen's pictures got ready while a fade still hides it: its first frame finds its
// scaled copies made and looks exactly as it would have without them.
#include <cstring>
#include <memory>
#include <string>

#include "kw/director.h"
#include "kw/sprite.h"
#include "render_fixture.h"

namespace kwtest {
namespace {

class NextScreenTest : public RenderTest {
 protected:
  static constexpr int kPictures = 4;

  void SetUp() override {
    writeSolid("old.png", 20, 20, kRed);
    for (int i = 0; i < kPictures; ++i)
      writePicture("picture" + std::to_string(i) + ".png", 16, 12, [i](int x, int y) {
        return kw::Color4B{static_cast<unsigned char>(x * 15), static_cast<unsigned char>(y * 20),
                           static_cast<unsigned char>(60 * i), static_cast<unsigned char>(x < 3 ? 128 : 255)};
      });
    auto old = layer();
    auto sprite = kw::Sprite::create("old.png");
    sprite->setPosition(80, 50);
    old->addChild(sprite);
    show(old);
    render();
  }

  // Pictures scaled to 40 × 30 each, wholly inside the frame: kept at their drawn size. Together
  // more than one frame's share of the work ahead.
  static std::shared_ptr<kw::Scene> nextScene() {
    auto scene = kw::Scene::create();
    auto l = kw::make<kw::Layer>();
    for (int i = 0; i < kPictures; ++i) {
      auto sprite = kw::Sprite::create("picture" + std::to_string(i) + ".png");
      sprite->setScale(2.5f);
      sprite->setPosition(25.0f + 37.0f * static_cast<float>(i), 30.0f + 12.0f * static_cast<float>(i % 2));
      l->addChild(sprite);
    }
    scene->addChild(l);
    return scene;
  }

  // Frames drawn every 1/60 s until the one after half way, the first whose cover lets the new
  // screen show through (at half way it is wholly covered).
  void renderUntilTheNewScreenShows() {
    for (int i = 0; i < 600 && engine().director().transitionProgress() < 0.52f; ++i) {
      runtime().frame();
      if (engine().director().transitionProgress() < 0.52f) render();
    }
    ASSERT_TRUE(engine().director().isTransitioning());
  }
};

TEST_F(NextScreenTest, TheFirstFrameOfTheNextScreenFindsItsScaledCopiesMadeAndLooksTheSame) {
  engine().director().replaceScene(nextScene(), kw::Fade{0.5f, kw::kBlack});
  runtime().frame();  // the fade starts at the end of this frame
  renderUntilTheNewScreenShows();
  kw::sdl::OffscreenFrame& frame = render();
  const kw::sdl::RenderStats& shown = frame.renderer().lastFrame();
  EXPECT_EQ(shown.scaledCopies, static_cast<std::size_t>(kPictures));
  EXPECT_EQ(shown.scaledCopiesMade, 0u) << "made while the old screen showed";

  // A renderer that never saw the fade makes them all in this frame, to the same pixels.
  kw::sdl::FrameCapture cold;
  kw::sdl::OffscreenFrame* fresh = cold.render(engine());
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->renderer().lastFrame().scaledCopiesMade, static_cast<std::size_t>(kPictures));
  const auto ours = frame.image(), theirs = fresh->image();
  ASSERT_EQ(ours->rgba.size(), theirs->rgba.size());
  EXPECT_EQ(std::memcmp(ours->rgba.data(), theirs->rgba.data(), ours->rgba.size()), 0);
}

}  // namespace
}  // namespace kwtest
