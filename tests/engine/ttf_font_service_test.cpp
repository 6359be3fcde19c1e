/*
 * Checks that the SDL text service measures and renders text consistently. The fixture gives a
 * test a fresh service wired to a log that records its lines, and requests built by one helper
 * pass through measure, render or the look-ahead pair expectText and prepareExpectedText. Most
 * expected sizes are compared with other measurements from the service rather than with fixed
 * pixel counts, so they do not hang on the font's exact metrics. The last test stays outside the
 * fixture because it names only missing fonts and so needs none installed.
 */
#include "kw/sdl/ttf_font_service.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "kw/log.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

struct RecordingLog final : kw::Log {
  std::vector<std::string> lines;
  void write(const std::string& line) override { lines.push_back(line); }
};

const std::string kFont = kw::sdl::kDefaultFallbackFont;

kw::TextRequest request(std::string text, float size = 20, float wrapWidth = 0,
                        kw::TextAlignment alignment = kw::TextAlignment::Left) {
  return {.fontPath = kFont, .size = size, .text = std::move(text), .wrapWidth = wrapWidth, .alignment = alignment};
}

// Columns that hold any ink in rows [top, bottom).
std::pair<int, int> inkColumns(const kw::Image& image, int top, int bottom) {
  // These starting values mean that a band without ink gives {width, -1}; callers can tell it by
  // first being greater than last.
  int first = image.width, last = -1;
  for (int y = top; y < bottom; ++y) {
    for (int x = 0; x < image.width; ++x) {
      // The fourth byte of a pixel is its alpha. Counting only values above 64 leaves out the
      // faint pixels at the edges of glyphs.
      if (image.rgba[static_cast<std::size_t>(y * image.width + x) * 4 + 3] > 64) {
        first = std::min(first, x);
        last = std::max(last, x);
      }
    }
  }
  return {first, last};
}

class TtfFontServiceTest : public testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp also keeps the test body from running, so a machine without the font
    // reports skips and not failures.
    if (!std::filesystem::exists(kFont)) GTEST_SKIP() << "needs the DejaVu fonts (fonts-dejavu-core)";
  }

  // Must stay above fonts_: members are built in the order they are declared, and the service is
  // constructed from this log.
  RecordingLog log_;
  kw::sdl::TtfFontService fonts_{log_};
};

TEST_F(TtfFontServiceTest, MeasuresLinesWrapsAtSpacesAndScalesWithSize) {
  const kw::Size one = fonts_.measure(request("Wink"));
  const kw::Size two = fonts_.measure(request("Wink\nWinkWink"));
  EXPECT_GT(one.width, 20);
  EXPECT_GT(one.height, 20);
  EXPECT_FLOAT_EQ(two.height, 2 * one.height);
  EXPECT_FLOAT_EQ(two.width, fonts_.measure(request("WinkWink")).width);
  const kw::Size big = fonts_.measure(request("Wink", 40));
  EXPECT_NEAR(big.width / one.width, 2.0, 0.1);

  const float pair = fonts_.measure(request("cat dog")).width;
  // One point more than "cat dog" needs holds two words but not a third, so the four words break
  // into two lines.
  const kw::Size wrapped = fonts_.measure(request("cat dog cat dog", 20, pair + 1));
  EXPECT_FLOAT_EQ(wrapped.width, pair + 1) << "a wrapped box is as wide as asked";
  EXPECT_FLOAT_EQ(wrapped.height, 2 * one.height);
  EXPECT_FLOAT_EQ(fonts_.measure(request("elephant", 20, 5)).height, one.height) << "long words are not cut";

  const kw::Size empty = fonts_.measure(request(""));
  EXPECT_EQ(empty.width, 0);
  EXPECT_FLOAT_EQ(empty.height, one.height);
  EXPECT_THAT(log_.lines, IsEmpty());
}

TEST_F(TtfFontServiceTest, RendersWhiteInkAtTheScaledSizeWithAlignment) {
  const float scale = 2;
  for (const auto alignment : {kw::TextAlignment::Left, kw::TextAlignment::Center, kw::TextAlignment::Right}) {
    const kw::TextRequest text = request("i\nWWWWWW", 20, 0, alignment);
    const kw::Size box = fonts_.measure(text);
    const auto image = fonts_.render(text, scale);
    ASSERT_EQ(image->width, static_cast<int>(std::ceil(box.width * scale)));
    ASSERT_EQ(image->height, static_cast<int>(std::ceil(box.height * scale)));
    // Colour must be white even where a pixel is transparent; only alpha may vary between ink and
    // background.
    for (std::size_t i = 0; i < image->rgba.size(); i += 4) {
      ASSERT_EQ(image->rgba[i], 255);
      ASSERT_EQ(image->rgba[i + 1], 255);
      ASSERT_EQ(image->rgba[i + 2], 255);
    }
    const auto [first, last] = inkColumns(*image, 0, image->height / 2);
    ASSERT_LE(first, last) << "the first line has ink";
    const double middle = (first + last) / 2.0;
    // The box is as wide as "WWWWWW", so the narrow "i" sits near 3%, 50% or 97% of it. In an
    // image 200 pixels wide that is 6, 100 or 194, each give or take 12.
    const double expected = alignment == kw::TextAlignment::Left     ? image->width * 0.03
                            : alignment == kw::TextAlignment::Center ? image->width / 2.0
                                                                     : image->width * 0.97;
    EXPECT_NEAR(middle, expected, image->width * 0.06) << static_cast<int>(alignment);
  }
  // Empty text measures 0 wide, yet rendering it must still give a real image: a single
  // transparent pixel.
  const auto blank = fonts_.render(request(""), scale);
  EXPECT_EQ(blank->width, 1);
  EXPECT_EQ(blank->height, 1);
  EXPECT_EQ(blank->rgba[3], 0);
}

TEST_F(TtfFontServiceTest, AMissingFontFallsBackAndIsReportedOnce) {
  kw::TextRequest missing = request("Wink");
  missing.fontPath = "/nowhere/fonts/Missing.ttf";
  EXPECT_EQ(fonts_.measure(missing), fonts_.measure(request("Wink")));
  EXPECT_EQ(fonts_.render(missing, 1)->rgba, fonts_.render(request("Wink"), 1)->rgba);
  // The missing path was used twice, once to measure and once to render, and ElementsAre accepts
  // exactly one line.
  EXPECT_THAT(log_.lines, ElementsAre(HasSubstr("/nowhere/fonts/Missing.ttf")));
}

// Text named ahead is measured one request a call, the later list in place of the first, and
// measuring it afterwards gives what it gives without (a missing font is still reported once).
TEST_F(TtfFontServiceTest, ExpectedTextIsMeasuredOneRequestACallAndChangesNothing) {
  const kw::Size plain = fonts_.measure(request("Wink", 33));
  kw::sdl::TtfFontService ahead{log_};
  ahead.expectText({request("Lost", 20)});
  ahead.expectText({request("Wink", 33), {.fontPath = "/no/such/font.ttf", .size = 20, .text = "Wink"}});
  EXPECT_TRUE(ahead.prepareExpectedText());
  EXPECT_TRUE(ahead.prepareExpectedText());
  // Had the two lists been joined, three requests would have waited and this third call would
  // still return true.
  EXPECT_FALSE(ahead.prepareExpectedText());
  EXPECT_EQ(ahead.measure(request("Wink", 33)), plain);
  ahead.measure({.fontPath = "/no/such/font.ttf", .size = 20, .text = "Wink"});
  EXPECT_EQ(std::count_if(log_.lines.begin(), log_.lines.end(),
                          [](const std::string& l) { return l.find("/no/such/font.ttf") != std::string::npos; }),
            1);
}

TEST(TtfFontService, WithoutAnyFontTextIsEstimatedAndBlank) {
  RecordingLog log;
  kw::sdl::TtfFontService fonts(log, "/nowhere/Fallback.ttf");
  kw::TextRequest text{.fontPath = "/nowhere/Missing.ttf", .size = 10, .text = "héllo\nab"};
  // "héllo" has 5 characters, so 5 × 0.6 × 10 = 30 wide, and two lines of 10 make 20. Counting
  // UTF-8 bytes would give 36, as é takes two.
  EXPECT_EQ(fonts.measure(text), (kw::Size{30, 20})) << "0.6 × size per character, size per line";
  const auto image = fonts.render(text, 2);
  EXPECT_EQ(image->width, 60);
  EXPECT_EQ(image->height, 40);
  for (std::size_t i = 3; i < image->rgba.size(); i += 4) ASSERT_EQ(image->rgba[i], 0);
  // The order shows that the requested font is tried before the fallback, and that rendering after
  // measuring reports neither again.
  EXPECT_THAT(log.lines, ElementsAre(HasSubstr("Missing.ttf"), HasSubstr("Fallback.ttf")));
}

}  // namespace
