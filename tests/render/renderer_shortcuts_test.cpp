// The renderer leaves work out (calls that cannot show, blending of opaque pictures, scaling the
// same picture again on the software renderer); the pixels must be exactly those of the plain
// SDL calls for the same frame, made one by one with blended textures and nothing skipped.
#include <cstdlib>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "kw/sdl/render_plan.h"
#include "kw/texture.h"
#include "plain_render_call.h"
#include "render_fixture.h"

namespace kwtest {
namespace {

using kw::Color4B;

// The frame's calls made plainly by SDL on a software renderer of its own.
class PlainCalls {
 public:
  PlainCalls(int w, int h) {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
  }
  ~PlainCalls() {
    for (auto& [image, texture] : textures_) SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
  }
  PlainCalls(const PlainCalls&) = delete;
  PlainCalls& operator=(const PlainCalls&) = delete;

  void draw(const kw::sdl::RenderPlan& plan) {
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    for (const kw::sdl::RenderCommand& c : plan.commands) make(c, plan);
    SDL_RenderFlush(renderer_);
  }
  std::uint32_t pixel(int x, int y) const {
    return static_cast<const std::uint32_t*>(surface_->pixels)[y * surface_->pitch / 4 + x];
  }

 private:
  SDL_Texture* textureOf(const kw::Texture* picture) {
    SDL_Texture*& t = textures_[picture];
    if (!t) {
      const std::shared_ptr<const kw::Image> pixels = picture->pixels();  // read again from the file
      const kw::Image& image = *pixels;
      t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, image.width, image.height);
      std::vector<std::uint32_t> argb(image.rgba.size() / 4);
      SDL_ConvertPixels(image.width, image.height, SDL_PIXELFORMAT_RGBA32, image.rgba.data(), image.width * 4,
                        SDL_PIXELFORMAT_ARGB8888, argb.data(), image.width * 4);
      SDL_UpdateTexture(t, nullptr, argb.data(), image.width * 4);
      SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    }
    return t;
  }
  void make(const kw::sdl::RenderCommand& c, const kw::sdl::RenderPlan& plan) {
    SDL_Texture* t = c.picture ? textureOf(c.picture) : nullptr;
    if (t) {
      SDL_SetTextureColorMod(t, c.color.r, c.color.g, c.color.b);
      SDL_SetTextureAlphaMod(t, c.color.a);
    }
    makePlainCall(renderer_, c, plan, t);
  }

  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::map<const kw::Texture*, SDL_Texture*> textures_;
};

class RendererShortcutsTest : public RenderTest {
 protected:
  void SetUp() override {
    // Gradients, so that any difference in scaling or blending shows in the low bits.
    writePicture("opaque.png", 50, 40, [](int x, int y) {
      return Color4B{static_cast<unsigned char>(x * 5), static_cast<unsigned char>(y * 6), 90, 255};
    });
    writePicture("soft.png", 24, 18, [](int x, int y) {
      return Color4B{200, static_cast<unsigned char>(x * 10), static_cast<unsigned char>(y * 13),
                     static_cast<unsigned char>(40 + x * 8)};
    });
    opaque_ = engine().textures().load("opaque.png");
    soft_ = engine().textures().load("soft.png");
  }

  // An upright quad of the whole picture, lower-left corner at (x, y), w × h points.
  static kw::DrawQuad quad(const kw::Texture* t, float x, float y, float w, float h, Color4B color = {}) {
    kw::DrawQuad q;
    q.texture = t;
    q.source = {{0, 0}, {static_cast<float>(t->width), static_cast<float>(t->height)}};
    q.corners[0] = {x, y};
    q.corners[1] = {x + w, y};
    q.corners[2] = {x + w, y + h};
    q.corners[3] = {x, y + h};
    q.color = color;
    return q;
  }
  static kw::DrawQuad fill(kw::Vec2 at, kw::Vec2 size, Color4B color) {
    kw::DrawQuad q;
    q.corners[0] = at;
    q.corners[1] = {at.x + size.x, at.y};
    q.corners[2] = {at.x + size.x, at.y + size.y};
    q.corners[3] = {at.x, at.y + size.y};
    q.color = color;
    return q;
  }
  // Seen from behind, as past a quarter turn.
  static kw::DrawQuad mirrored(kw::DrawQuad q) {
    std::swap(q.corners[0].x, q.corners[1].x);
    std::swap(q.corners[2].x, q.corners[3].x);
    return q;
  }
  static kw::DrawQuad turned(kw::DrawQuad q, float inward) {
    q.corners[1].y += inward;
    q.corners[2].y -= inward;
    q.affine = false;
    return q;
  }

  // Draws the list with the plain calls and with the renderer; the number of pixels that differ
  // by more than `levels` in a colour channel (and in the alpha too, `withAlpha`).
  int differences(const kw::DrawList& list, kw::sdl::OffscreenFrame& frame, PlainCalls& plain, int levels = 0,
                  bool withAlpha = false) {
    const kw::GLView& view = *engine().director().openGLView();
    kw::sdl::RenderPlan plan;
    kw::sdl::planFrame(frame.renderer(), list, view, plan);
    plain.draw(plan);
    frame.draw(list, view);  // last, so that the frame's statistics are the drawing's
    int n = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const Color4B a = frame.pixel(x, y);
        const std::uint32_t b = plain.pixel(x, y);
        const auto off = [levels](int mine, std::uint32_t plainChannel) {
          return std::abs(mine - static_cast<int>(plainChannel & 0xff)) > levels;
        };
        n += off(a.r, b >> 16) || off(a.g, b >> 8) || off(a.b, b) || (withAlpha && off(a.a, b >> 24));
      }
    return n;
  }

  std::shared_ptr<kw::Texture> opaque_, soft_;
};

TEST_F(RendererShortcutsTest, APictureCoveringTheFrameHidesWhatIsUnderItAndTheClear) {
  kw::DrawList list;
  list.add(quad(soft_.get(), 10, 10, 40, 30));
  list.add(quad(opaque_.get(), -20, -15, 200, 130));  // past every edge
  list.add(quad(soft_.get(), 30, 20, 50, 40));
  kw::sdl::OffscreenFrame frame(kWidth, kHeight);
  PlainCalls plain(kWidth, kHeight);
  EXPECT_EQ(differences(list, frame, plain), 0);
  EXPECT_EQ(frame.renderer().lastFrame().hidden, 1u);

  // At less than full strength it covers nothing (and it is modulated before it is blended,
  // which SDL rounds a level or two differently).
  list.quads[1].color.a = 254;
  EXPECT_EQ(differences(list, frame, plain, 2), 0);
  EXPECT_EQ(frame.renderer().lastFrame().hidden, 0u);
}

TEST_F(RendererShortcutsTest, ScaledCopiesKeptBetweenFramesGiveThePlainCallsPixels) {
  kw::DrawList list;
  list.add(quad(opaque_.get(), 5, 5, 150, 90));  // opaque, inside
  list.add(quad(soft_.get(), 20, 30, 37, 29));   // translucent, inside
  list.add(quad(soft_.get(), 130, 60, 45, 33));  // past the right edge
  list.pushClip({{40, 20}, {70, 50}});
  list.add(quad(soft_.get(), 50, 30, 30, 22));  // inside the clip
  list.add(quad(soft_.get(), 95, 55, 30, 22));  // cut by the clip: scaled afresh
  list.add(quad(opaque_.get(), 30, 10, 33, 27));
  list.popClip();
  list.add(mirrored(quad(soft_.get(), 100, 8, 24, 18)));  // mirrored at its own size
  list.add(mirrored(quad(soft_.get(), 60, 62, 44, 30)));  // mirrored and scaled
  kw::sdl::OffscreenFrame frame(kWidth, kHeight);
  PlainCalls plain(kWidth, kHeight);
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_EQ(differences(list, frame, plain, 0, true), 0) << "pass " << pass;
    EXPECT_EQ(frame.renderer().lastFrame().scaledCopies, 6u) << "pass " << pass;
    // The translucent ones kept, blended into the frame by the renderer with SDL's arithmetic.
    EXPECT_EQ(frame.renderer().lastFrame().blendedHere, 5u) << "pass " << pass;
  }
}

// A background past every edge is drawn around the opaque middle of the largest card drawn over
// it later: nothing of it (nor of a picture drawn in between) could show there, and what the
// frame held before does not either.
TEST_F(RendererShortcutsTest, ABackgroundIsLeftOutOnlyWhereALaterCardHidesItWhatever) {
  // Clear corners, a translucent shadow along the bottom, an opaque gradient in the middle.
  writePicture("card.png", 40, 28, [](int x, int y) {
    const bool corner = (x < 3 || x >= 37) && (y < 3 || y >= 25);
    const auto a = static_cast<unsigned char>(corner ? 0 : y >= 25 ? 110 : 255);
    return Color4B{static_cast<unsigned char>(x * 6), 180, static_cast<unsigned char>(y * 9), a};
  });
  const auto card = engine().textures().load("card.png");
  kw::DrawList list;
  list.add(quad(opaque_.get(), -20, -15, 200, 130));  // the background
  list.add(quad(soft_.get(), 95, 30, 30, 22));        // between, under the middle of the larger card
  list.add(quad(card.get(), 10, 20, 60, 42));         // scaled half as large again
  list.add(quad(card.get(), 85, 15, 66, 50));
  list.add(quad(soft_.get(), 100, 40, 30, 22));  // after, over the larger card
  kw::DrawList other;                            // what the frame held before: nothing like it
  other.add(fill({0, 0}, {kWidth, kHeight}, {250, 20, 200, 255}));
  kw::sdl::OffscreenFrame frame(kWidth, kHeight);
  PlainCalls plain(kWidth, kHeight);
  for (int pass = 0; pass < 3; ++pass) {
    frame.draw(other, *engine().director().openGLView());
    EXPECT_EQ(differences(list, frame, plain, 0, true), 0) << "pass " << pass;
  }
  // The larger card's middle: its rows but the corners' and the shadow's, short of blurred edges.
  const std::size_t hole = frame.renderer().lastFrame().coverHole;
  EXPECT_GE(hole, 60u * 38u);
  EXPECT_LE(hole, 66u * 50u);
}

// Tinted and fading pictures are modulated by the renderer and blended plainly, and translucent
// fills are blended in as a texture of their colour, SDL's own modulation and fills being several
// times slower: SDL rounds that blending a level or two differently.
TEST_F(RendererShortcutsTest, ModulatedCopiesAndTranslucentFillsComeOutAsSdlsOwnButForRounding) {
  kw::DrawList list;
  list.add(quad(opaque_.get(), 5, 5, 150, 90, {255, 255, 255, 128}));            // a fading cover, scaled
  list.add(quad(soft_.get(), 20, 30, 24, 18, {255, 255, 255, 77}));              // fading, at its own size
  list.add(quad(soft_.get(), 130, 60, 45, 33, {255, 128, 60, 200}));             // tinted, past the right edge
  list.add(mirrored(quad(soft_.get(), 60, 62, 44, 30, {90, 255, 255, 180})));    // mirrored, scaled, tinted
  list.add(turned(quad(soft_.get(), 70, 10, 60, 45, {255, 128, 60, 200}), -5));  // turning, tinted
  list.pushClip({{40, 20}, {70, 50}});
  list.add(quad(soft_.get(), 95, 55, 24, 18, {255, 255, 255, 150}));  // fading, cut by the clip
  list.add(quad(soft_.get(), 60, 60, 24, 18, {200, 255, 255, 150}));  // tinted, cut by the clip
  list.add(fill({30, 20}, {100, 70}, {40, 200, 90, 100}));            // cut by the clip too
  list.popClip();
  list.add(fill({-10, -10}, {kWidth + 20.f, kHeight + 20.f}, {0, 0, 0, 77}));  // a fade through black
  list.add(quad(soft_.get(), 150, 5, 24, 18, {255, 255, 255, 200}));           // fading, past the right edge
  kw::sdl::OffscreenFrame frame(kWidth, kHeight);
  PlainCalls plain(kWidth, kHeight);
  EXPECT_EQ(differences(list, frame, plain, 2), 0);
  EXPECT_EQ(frame.renderer().lastFrame().fills, 2u);
  EXPECT_EQ(frame.renderer().lastFrame().modulatedHere, 8u);
  EXPECT_EQ(frame.renderer().lastFrame().strips, 1u);

  // Fading pictures blended straight into the frame come out exactly as through SDL.
  kw::sdl::OffscreenFrame throughSdl(kWidth, kHeight);
  throughSdl.renderer().drawsInto(nullptr);
  throughSdl.draw(list, *engine().director().openGLView());
  int unlike = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) unlike += !sameColor(frame.pixel(x, y), throughSdl.pixel(x, y), 0);
  EXPECT_EQ(unlike, 0);
}

// The bands of a turning picture are put together first and blended in at once: SDL's blending
// at the same size rounds a little differently from its blending of scaled copies. (Bands of a
// picture seen from behind are cut from a mirrored copy; the sprite tests check those.)
TEST_F(RendererShortcutsTest, ATurningPictureComesOutAsItsBandsBlendedOneByOne) {
  kw::DrawList list;
  list.add(quad(opaque_.get(), 5, 5, 150, 90));
  list.add(turned(quad(soft_.get(), 20, 10, 40, 30), 6));
  list.add(turned(quad(soft_.get(), 70, 10, 60, 45, {255, 128, 60, 200}), -5));  // tinted, the other way
  list.add(turned(quad(opaque_.get(), 140, 50, 30, 30), 4));                     // past the right edge
  kw::sdl::OffscreenFrame frame(kWidth, kHeight);
  PlainCalls plain(kWidth, kHeight);
  EXPECT_EQ(differences(list, frame, plain, 2), 0);
  EXPECT_EQ(frame.renderer().lastFrame().strips, 3u);
  EXPECT_EQ(frame.renderer().lastFrame().geometry, 0u);
}

// An open card lies still at its turn: its bands are put together in its second frame and kept.
TEST_F(RendererShortcutsTest, APictureLyingStillAtATurnIsPutTogetherOnce) {
  kw::DrawList list;
  list.add(quad(opaque_.get(), 5, 5, 150, 90));
  list.add(turned(quad(soft_.get(), 70, 10, 60, 45, {255, 128, 60, 200}), -5));
  kw::sdl::OffscreenFrame frame(kWidth, kHeight);
  PlainCalls plain(kWidth, kHeight);
  std::vector<std::size_t> kept;
  for (int f = 0; f < 3; ++f) {
    EXPECT_EQ(differences(list, frame, plain, 2), 0) << "frame " << f;
    kept.push_back(frame.renderer().lastFrame().keptTurns);
  }
  EXPECT_EQ(kept, (std::vector<std::size_t>{0, 1, 1}));
  // Turning, it is a new shape every frame: nothing is kept.
  for (int f = 0; f < 3; ++f) {
    list.quads[1] = turned(quad(soft_.get(), 70, 10, 60, 45), -4.f + static_cast<float>(f));
    EXPECT_EQ(differences(list, frame, plain, 2), 0) << "turning, frame " << f;
    EXPECT_EQ(frame.renderer().lastFrame().keptTurns, 0u) << "turning, frame " << f;
    EXPECT_EQ(frame.renderer().lastFrame().strips, 1u);
  }
}

TEST_F(RendererShortcutsTest, CallsOutsideTheFrameOrItsClipAreLeftOut) {
  kw::DrawList list;
  list.add(quad(soft_.get(), -60, 20, 40, 30));  // left of the frame
  list.add(quad(soft_.get(), 20, 20, 40, 30));
  list.pushClip({{100, 0}, {60, 100}});
  list.add(quad(soft_.get(), 20, 60, 40, 30));  // outside the clip
  list.add(quad(soft_.get(), 90, 60, 40, 30));  // partly inside it
  list.popClip();
  list.add(quad(opaque_.get(), 20, -80, 40, 30));  // below the frame
  kw::sdl::OffscreenFrame frame(kWidth, kHeight);
  PlainCalls plain(kWidth, kHeight);
  EXPECT_EQ(differences(list, frame, plain), 0);
  EXPECT_EQ(frame.renderer().lastFrame().hidden, 3u);
  EXPECT_EQ(frame.renderer().lastFrame().copies, 3u);
  // A picture off the frame is not uploaded until it comes into view.
  EXPECT_EQ(frame.renderer().uploadsTotal(), 1u);
  list.quads.back().corners[0].y = list.quads.back().corners[1].y = 60;
  list.quads.back().corners[2].y = list.quads.back().corners[3].y = 90;
  EXPECT_EQ(differences(list, frame, plain), 0);
  EXPECT_EQ(frame.renderer().uploadsTotal(), 2u);
}

TEST_F(RendererShortcutsTest, KeptCopiesGoWithTheirPicture) {
  kw::DrawList list;
  list.add(quad(soft_.get(), 20, 30, 37, 29));
  kw::sdl::OffscreenFrame frame(kWidth, kHeight);
  frame.draw(list, *engine().director().openGLView());
  EXPECT_EQ(frame.renderer().lastFrame().scaledCopies, 1u);
  EXPECT_EQ(frame.renderer().liveTextures(), 1u);
  list.quads.clear();
  soft_.reset();
  engine().textures().removeUnused();
  EXPECT_EQ(frame.renderer().liveTextures(), 0u);
  // A new picture drawn where the old one was takes nothing of it.
  writeSolid("green.png", 24, 18, kGreen);
  auto green = engine().textures().load("green.png");
  list.add(quad(green.get(), 20, 30, 37, 29));
  frame.draw(list, *engine().director().openGLView());
  EXPECT_TRUE(sameColor(frame.pixel(38, kHeight - 1 - 44), kGreen, 0));
}

}  // namespace
}  // namespace kwtest
