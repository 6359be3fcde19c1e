// Outside text shown back in a log line or a reply.
#include "kw/outside_text.h"

#include <gtest/gtest.h>

namespace {

TEST(OutsideText, ControlCharactersAndBrokenBytesAreSpelledOutAndEverythingElseKept) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"Missing picture: mainMenu/bn_play.png", "Missing picture: mainMenu/bn_play.png"},
      {"Grüße, été, 日本, 🎈 and a back\\slash", "Grüße, été, 日本, 🎈 and a back\\slash"},
      {"https://x.example/\nForged: line", "https://x.example/\\nForged: line"},
      {"a\rb\tc", "a\\rb\\tc"},
      {"title \x1b[31mred\x1b[0m", "title \\x1B[31mred\\x1B[0m"},
      {std::string("nul\0here", 8), "nul\\x00here"},
      {"del\x7f", "del\\x7F"},
      {"c1 \xc2\x9b"
       "31m and \xc2\x85",
       "c1 \\u009B31m and \\u0085"},
      {"\xc2\xa0no-break space stays", "\xc2\xa0no-break space stays"},
      {"stray \xff and \x9b bytes", "stray \\xFF and \\x9B bytes"},
      {"cut short \xe6\x97", "cut short \\xE6\\x97"},
      {"overlong \xc0\xaf", "overlong \\xC0\\xAF"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kw::printable(c.in), c.out) << c.in;
    EXPECT_EQ(kw::printable(c.out), c.out) << "escaping twice changes nothing more: " << c.out;
  }
}

TEST(OutsideText, ShortenedCutsAtACharacterBoundaryAndSaysSo) {
  EXPECT_EQ(kw::shortened("short", 200), "short");
  EXPECT_EQ(kw::shortened(std::string(200, 'a'), 200), std::string(200, 'a'));
  EXPECT_EQ(kw::shortened(std::string(201, 'a'), 200), std::string(200, 'a') + "...");
  // "é" is two bytes: it is kept whole or left out, never cut in half.
  EXPECT_EQ(kw::shortened("abcé", 4), "abc...");
  EXPECT_EQ(kw::shortened("abécd", 4), "abé...");
  EXPECT_EQ(kw::shortened(std::string(10000, 'x'), 200).size(), 203u);
}

}  // namespace
