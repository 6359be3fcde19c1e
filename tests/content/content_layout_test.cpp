// The screens place their pictures at fractions of the category background's size, so the
// generated pictures must have sizes that make those layouts work on a 1080 x 640 screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

struct Size {
  double w = 0, h = 0;
};

std::string assetDir() {
  const char* root = std::getenv("KINDERWINK_RESOURCES");
  return std::string(root != nullptr && *root != '\0' ? root : KW_RESOURCES_DIR) + "/2x/";
}

// Width and height from a PNG's header.
Size pngSize(const std::string& rel) {
  std::ifstream in(assetDir() + rel, std::ios::binary);
  unsigned char b[24] = {};
  in.read(reinterpret_cast<char*>(b), 24);
  if (!in) {
    ADD_FAILURE() << "cannot read " << rel;
    return {};
  }
  auto be = [&b](int i) {
    return static_cast<double>((static_cast<unsigned>(b[i]) << 24) | (static_cast<unsigned>(b[i + 1]) << 16) |
                               (static_cast<unsigned>(b[i + 2]) << 8) | static_cast<unsigned>(b[i + 3]));
  };
  return {be(16), be(20)};
}

// Width and height from a baseline or progressive JPEG's frame header.
Size jpegSize(const std::string& rel) {
  std::ifstream in(assetDir() + rel, std::ios::binary);
  in.seekg(0, std::ios::end);
  std::string d(static_cast<std::size_t>(std::max<std::streamoff>(0, in.tellg())), '\0');
  in.seekg(0);
  in.read(d.data(), static_cast<std::streamsize>(d.size()));
  auto u = [&d](std::size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(d[i])); };
  std::size_t i = 2;
  while (i + 9 < d.size()) {
    if (u(i) != 0xff) break;
    unsigned marker = u(i + 1);
    std::size_t len = (u(i + 2) << 8) | u(i + 3);
    if (marker == 0xc0 || marker == 0xc1 || marker == 0xc2)
      return {static_cast<double>((u(i + 7) << 8) | u(i + 8)), static_cast<double>((u(i + 5) << 8) | u(i + 6))};
    i += 2 + len;
  }
  ADD_FAILURE() << "no frame header in " << rel;
  return {};
}

struct Box {
  double x0, y0, x1, y1;
  static Box at(double cx, double cy, Size s, double scale) {
    return {cx - s.w * scale / 2, cy - s.h * scale / 2, cx + s.w * scale / 2, cy + s.h * scale / 2};
  }
  bool overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
  bool inside(double w, double h) const { return x0 >= 0 && y0 >= 0 && x1 <= w && y1 <= h; }
};

constexpr double W = 1080, H = 640;

class Layout : public ::testing::Test {
 protected:
  void SetUp() override {
    Size bg = pngSize("bg/bg_category_1.png");
    bgW = bg.w;
    bgH = bg.h;
    strip = pngSize("bg/bg_strip.png");
    headerY = H - strip.h / 2;
  }
  double bgW = 0, bgH = 0, headerY = 0;
  Size strip;
  Box stripBox() const { return Box::at(W / 2, headerY, strip, 1.0); }
};

TEST_F(Layout, CategoryBackgroundsFillTheScreens) {
  for (int c = 1; c <= 16; ++c) {
    Size s = pngSize("bg/bg_category_" + std::to_string(c) + ".png");
    EXPECT_EQ(s.w, bgW);
    EXPECT_EQ(s.h, bgH);
  }
  EXPECT_GE(bgW, W);
  EXPECT_GE(bgH, 768.0);
  EXPECT_GE(strip.w, W);
}

TEST_F(Layout, CardsOfBigSmallAndOddOneOutFitWithoutOverlap) {
  Size card = pngSize("common/bn_card_1.png");
  Size pic = pngSize("categories/category_1/category_1_1.png");
  const double xs[4] = {-0.141, -0.141, 0.141, 0.141}, ys[4] = {0.137, -0.227, 0.137, -0.227};
  for (int i = 0; i < 4; ++i) {
    Box a = Box::at(W / 2 + xs[i] * bgW, H / 2 + ys[i] * bgH, card, 1.0);
    EXPECT_TRUE(a.inside(W, H));
    EXPECT_FALSE(a.overlaps(stripBox())) << "card " << i + 1 << " under the header";
    for (int j = i + 1; j < 4; ++j)
      EXPECT_FALSE(a.overlaps(Box::at(W / 2 + xs[j] * bgW, H / 2 + ys[j] * bgH, card, 1.0)));
  }
  // A big picture (0.5) stays inside its card, its transparent margin included.
  EXPECT_LE(pic.w * 0.5, card.w);
  EXPECT_LE(pic.h * 0.5, card.h);
}

TEST_F(Layout, MatchCardsFitWithoutOverlap) {
  Size card = pngSize("common/bn_card_0.png");
  for (const char* face : {"common/bn_card_1new.png", "common/bn_card_2new.png", "common/bn_card_3new.png",
                           "common/card.png", "common/bn_card2_0.png"}) {
    Size f = pngSize(face);
    EXPECT_EQ(f.w, card.w) << face;
    EXPECT_EQ(f.h, card.h) << face;
  }
  for (int k = 0; k < 6; ++k) {
    double x = W / 2 + (k % 3 - 1) * 0.256 * bgW, y = H / 2 + (k < 3 ? 0.143 : -0.216) * bgH;
    Box a = Box::at(x, y, card, 0.8);
    EXPECT_TRUE(a.inside(W, H));
    EXPECT_FALSE(a.overlaps(stripBox()));
    for (int j = k + 1; j < 6; ++j) {
      double x2 = W / 2 + (j % 3 - 1) * 0.256 * bgW, y2 = H / 2 + (j < 3 ? 0.143 : -0.216) * bgH;
      EXPECT_FALSE(a.overlaps(Box::at(x2, y2, card, 0.8)));
    }
  }
}

TEST_F(Layout, QuestionPictureOptionsAndCharacter) {
  Size pic = pngSize("categories/category_1/category_1_1.png");
  Size option = pngSize("common/bn_categories_1.png");
  Size border = pngSize("common/bn_categories_border.png");
  EXPECT_EQ(border.w, option.w);
  EXPECT_EQ(border.h, option.h);
  Box picture = Box::at(W / 2 - 0.195 * bgW, H / 2 - 0.047 * bgH, pic, 0.9);
  EXPECT_TRUE(picture.inside(W, H));
  const double ys[3] = {0.126, -0.045, -0.218};
  Box top{};
  for (int i = 0; i < 3; ++i) {
    Box o = Box::at(W / 2 + 0.206 * bgW, H / 2 + ys[i] * bgH, option, 1.0);
    if (i == 0) top = o;
    EXPECT_TRUE(o.inside(W, H));
    EXPECT_FALSE(o.overlaps(picture));
    EXPECT_FALSE(o.overlaps(stripBox()));
    for (int j = i + 1; j < 3; ++j)
      EXPECT_FALSE(o.overlaps(Box::at(W / 2 + 0.206 * bgW, H / 2 + ys[j] * bgH, option, 1.0)));
  }
  // The character rises to stand on the bottom edge, below the right answer at the top place.
  for (const char* sheet : {"common/lulu.png", "common/6_remy1.png", "common/pepper.png"}) (void)pngSize(sheet);
  const double characterHeight = 330;
  EXPECT_LT(characterHeight * 1.02, top.y0);
}

TEST_F(Layout, JigsawPiecesFormTheWholePicture) {
  Size pic = pngSize("categories/category_1/category_1_1.png");
  const double sx[4] = {0.092, 0.074, -0.092, -0.075}, sy[4] = {0.070, -0.178, -0.151, 0.095};
  // Piece k covers one quarter of the picture shown at 0.84, plus its tab; its centre on the
  // shadow must be where that quarter (with the tab) lies in the finished picture.
  const double cx = W / 2, cy = H / 2 - 0.041 * bgH, d = pic.w * 0.84;
  const double left[4] = {0, 0, -1, -1}, right[4] = {1, 1, 0, 0};  // quarter extents in units of d/2
  const double bottom[4] = {0, -1, -1, 0}, top[4] = {1, 0, 0, 1};
  for (int k = 0; k < 4; ++k) {
    Size piece = pngSize("jigsaw/category_1/1_1_" + std::to_string(k + 1) + ".png");
    Size shadow = pngSize("jigsaw/0_shadows/shadow_" + std::to_string(k + 1) + ".png");
    EXPECT_EQ(piece.w, shadow.w);
    EXPECT_EQ(piece.h, shadow.h);
    double tabX = piece.w - d / 2, tabY = piece.h - d / 2;  // one of them is the tab, the other 0
    // The tab of pieces 1 and 3 points down and up, of 2 and 4 left and right.
    double qx0 = cx + left[k] * d / 2, qx1 = cx + right[k] * d / 2;
    double qy0 = cy + bottom[k] * d / 2, qy1 = cy + top[k] * d / 2;
    if (k == 0) qy0 -= tabY;
    if (k == 1) qx0 -= tabX;
    if (k == 2) qy1 += tabY;
    if (k == 3) qx1 += tabX;
    EXPECT_NEAR((qx0 + qx1) / 2, W / 2 + sx[k] * bgW, 2.0) << "piece " << k + 1;
    EXPECT_NEAR((qy0 + qy1) / 2, H / 2 + sy[k] * bgH, 2.0) << "piece " << k + 1;
    EXPECT_NEAR(qx1 - qx0, piece.w, 0.5);
    EXPECT_NEAR(qy1 - qy0, piece.h, 0.5);
  }
}

TEST_F(Layout, SelectionStripCentresTheCurrentCategory) {
  Size button = pngSize("selection/bn_category_1.png");
  Size background = jpegSize("selection/bg_selection.jpg");
  EXPECT_GE(background.w, W);
  const double inner = 9.68 * background.w;
  const double range = inner - W;
  const double targets[14] = {5.55,  12.36, 19.2,  26.08, 32.9, 39.75, 46.55,
                              53.38, 60.24, 67.04, 73.86, 80.7, 87.54, 94.43};
  const double gap = 0.01 * button.w;
  for (int i = 1; i <= 14; ++i) {
    double x = button.w / 2 + 6 * gap + i * (button.w + gap);
    double offset = targets[i - 1] / 100 * range;
    EXPECT_NEAR(x - offset, W / 2, 0.05 * W) << "strip position " << i + 1;
  }
  double last = button.w / 2 + 6 * gap + 15 * (button.w + gap) + button.w / 2;
  EXPECT_LE(last, inner);
}

}  // namespace
