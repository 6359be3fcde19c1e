// Which frames the window draws: a frame's signature changes with anything it draws, and only
// a changed one (or one after the window lost its contents) is drawn again.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "kw/sdl/frame_presentation.h"
#include "kw/texture.h"

namespace {

using kw::sdl::FramePresentation;

// Fingerprints a small two-quad scene, then compares altered copies of it with that base value; a
// second test walks one presentation through its states. The signature is a static function of the
// scene list, the overlay list and the frame size, so the first test needs no presentation object.
// The second passes plain numbers as signatures, which keeps it apart from how they are computed.
// There needsDrawing only asks, presented records what is now in the window, and invalidate makes
// even that signature due again.
kw::DrawQuad quadOf(const kw::Texture* texture) {
  kw::DrawQuad q;
  q.texture = texture;
  // The corners span 74 - 10 = 64 by 42 - 10 = 32, the size of the source, so the quad is unscaled
  // and upright until a change alters it.
  q.source = {{0, 0}, {64, 32}};
  q.corners[0] = {10, 10};
  q.corners[1] = {74, 10};
  q.corners[2] = {74, 42};
  q.corners[3] = {10, 42};
  return q;
}

TEST(FramePresentation, AnythingAFrameDrawsChangesItsSignature) {
  // The quads keep bare pointers to these textures, so both must live until the last signature is
  // taken.
  auto picture = std::make_shared<kw::Texture>();
  auto other = std::make_shared<kw::Texture>();
  other->name = picture->name;  // the same name and size, but another picture
  kw::DrawList scene;
  scene.add(quadOf(picture.get()));
  scene.add(quadOf(nullptr));  // a fill
  const kw::DrawList noOverlay;
  const kw::Size frame{1280, 720};
  const std::uint64_t base = FramePresentation::signature(scene, noOverlay, frame);

  // A separate list with equal contents must match, so the signature cannot depend on where a list
  // is stored.
  kw::DrawList same;
  same.add(quadOf(picture.get()));
  same.add(quadOf(nullptr));
  EXPECT_EQ(FramePresentation::signature(same, noOverlay, frame), base);

  struct Change {
    const char* what;
    std::function<void(kw::DrawList&)> apply;
  };
  const Change changes[] = {
      {"another picture", [&](kw::DrawList& l) { l.quads[0].texture = other.get(); }},
      {"a quarter pixel over", [](kw::DrawList& l) { l.quads[0].corners[2].x += 0.25f; }},
      {"another sheet frame", [](kw::DrawList& l) { l.quads[0].source.origin.x = 64; }},
      {"one level more transparent", [](kw::DrawList& l) { l.quads[0].color.a = 254; }},
      {"tinted", [](kw::DrawList& l) { l.quads[1].color.g = 0; }},
      {"mirrored", [](kw::DrawList& l) { l.quads[0].flippedX = true; }},
      {"stored turned", [](kw::DrawList& l) { l.quads[0].sourceRotated = true; }},
      {"in perspective", [](kw::DrawList& l) { l.quads[0].affine = false; }},
      {"clipped",
       [](kw::DrawList& l) {
         // The quad was added before this clip was pushed, so it is given the clip by hand: 0, the
         // first one in the list.
         l.pushClip({{0, 0}, {50, 50}});
         l.quads[0].clip = 0;
       }},
      {"a quad more", [&](kw::DrawList& l) { l.add(quadOf(picture.get())); }},
      {"drawn in another order", [](kw::DrawList& l) { std::swap(l.quads[0], l.quads[1]); }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    // Each change starts from a fresh copy; otherwise one difference would carry over and hide a
    // later change that the signature misses.
    kw::DrawList changed = scene;
    c.apply(changed);
    EXPECT_NE(FramePresentation::signature(changed, noOverlay, frame), base);
  }
  kw::DrawList overlay;
  overlay.add(quadOf(nullptr));
  EXPECT_NE(FramePresentation::signature(scene, overlay, frame), base) << "the overlay counts";
  EXPECT_NE(FramePresentation::signature(scene, noOverlay, {1920, 1080}), base) << "the window was resized";
}

TEST(FramePresentation, OnlyAChangedFrameOrOneAfterTheWindowLostItsContentsIsDrawn) {
  FramePresentation presentation;
  EXPECT_TRUE(presentation.needsDrawing(1)) << "the first frame";
  presentation.presented(1);
  EXPECT_FALSE(presentation.needsDrawing(1));
  EXPECT_TRUE(presentation.needsDrawing(2));
  presentation.presented(2);
  EXPECT_FALSE(presentation.needsDrawing(2));
  // Signature 2 was presented just above and is unchanged, so only the invalidation can make it
  // due again.
  presentation.invalidate();
  EXPECT_TRUE(presentation.needsDrawing(2)) << "exposed or back from the background";
}

}  // namespace
