#pragma once

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "kw/engine.h"
#include "kw/headless/headless_runtime.h"
#include "kw/scene.h"
#include "kw/sdl/draw_list_renderer.h"
#include "kw/sdl/offscreen_frame.h"

namespace kwtest {

// Colours are compared channel by channel; blending and rounding move a channel by at most this.
inline constexpr int kTolerance = 3;

inline ::testing::AssertionResult sameColor(kw::Color4B actual, kw::Color4B expected, int tolerance = kTolerance) {
  auto off = [tolerance](int a, int b) { return std::abs(a - b) > tolerance; };
  if (off(actual.r, expected.r) || off(actual.g, expected.g) || off(actual.b, expected.b))
    return ::testing::AssertionFailure() << "got (" << int(actual.r) << ", " << int(actual.g) << ", " << int(actual.b)
                                         << "), expected (" << int(expected.r) << ", " << int(expected.g) << ", "
                                         << int(expected.b) << ") within " << tolerance;
  return ::testing::AssertionSuccess();
}

inline constexpr kw::Color4B kRed{255, 0, 0, 255};
inline constexpr kw::Color4B kGreen{0, 255, 0, 255};
inline constexpr kw::Color4B kBlue{0, 0, 255, 255};
inline constexpr kw::Color4B kBlackPixel{0, 0, 0, 255};
inline constexpr kw::Color4B kWhitePixel{255, 255, 255, 255};

// A fresh engine on a small frame (one design point per pixel unless a test sets a design
// resolution), a temporary resource root whose "2x" folder the test fills with pictures made
// here, and the offscreen renderer.
class RenderTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 160;
  static constexpr int kHeight = 100;

  RenderTest() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kw-render-XXXXXX").string();
    root_ = mkdtemp(pattern.data());
    std::filesystem::create_directories(root_ / "2x");
    kw::headless::HeadlessOptions options;
    options.frame = {kWidth, kHeight};
    options.resourceRoot = root_;
    options.quietLog = true;
    runtime_ = std::make_unique<kw::headless::HeadlessRuntime>(options);
    kw::Engine& e = engine();
    e.director().setOpenGLView(e.views().createView("render test"));
    e.files().setSearchPaths({"2x"});
  }
  ~RenderTest() override {
    capture_.reset();
    runtime_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  kw::Engine& engine() { return runtime_->engine(); }
  kw::headless::HeadlessRuntime& runtime() { return *runtime_; }
  const std::filesystem::path& root() const { return root_; }

  // Writes a PNG of w × h into the asset folder; `paint` gives the colour of each pixel
  // (x from the left, y from the top).
  void writePicture(const std::string& name, int w, int h, const std::function<kw::Color4B(int, int)>& paint) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(s, nullptr) << SDL_GetError();
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const kw::Color4B c = paint(x, y);
        auto* p = static_cast<std::uint8_t*>(s->pixels) + y * s->pitch + x * 4;
        p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
      }
    const auto path = root_ / "2x" / name;
    std::filesystem::create_directories(path.parent_path());
    ASSERT_EQ(IMG_SavePNG(s, path.c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(s);
  }
  void writeSolid(const std::string& name, int w, int h, kw::Color4B c) {
    writePicture(name, w, h, [c](int, int) { return c; });
  }

  // Puts a scene holding `layer` on stage and runs one frame.
  std::shared_ptr<kw::Scene> show(std::shared_ptr<kw::Node> layer) {
    auto scene = kw::Scene::create();
    scene->addChild(std::move(layer));
    engine().director().runWithScene(scene);
    runtime_->frame();
    return scene;
  }
  std::shared_ptr<kw::Layer> layer() { return kw::make<kw::Layer>(); }

  // Renders the current frame offscreen.
  kw::sdl::OffscreenFrame& render() {
    if (!capture_) capture_ = std::make_unique<kw::sdl::FrameCapture>();
    kw::sdl::OffscreenFrame* frame = capture_->render(engine());
    EXPECT_NE(frame, nullptr);
    frame_ = frame;
    return *frame;
  }
  // The pixel whose centre is at design point (x + 0.5, y + 0.5) for one point per pixel:
  // column x from the left, row y from the bottom.
  kw::Color4B at(int x, int y) const { return frame_->pixel(x, kHeight - 1 - y); }

  // Columns in row y (from the bottom) whose pixel is not black.
  int inkedColumns(int y) const {
    int n = 0;
    for (int x = 0; x < kWidth; ++x) n += inked(at(x, y));
    return n;
  }
  // Rows in column x whose pixel is not black.
  int inkedRows(float x) const {
    int n = 0;
    for (int y = 0; y < kHeight; ++y) n += inked(at(static_cast<int>(x), y));
    return n;
  }
  static bool inked(kw::Color4B c) { return c.r + c.g + c.b > 3 * 24; }

 private:
  std::filesystem::path root_;
  std::unique_ptr<kw::headless::HeadlessRuntime> runtime_;
  std::unique_ptr<kw::sdl::FrameCapture> capture_;
  kw::sdl::OffscreenFrame* frame_ = nullptr;
};

}  // namespace kwtest
