#include <gtest/gtest.h>

#include <set>

#include "kw/services.h"

namespace {

std::vector<std::uint32_t> draw(kw::RandomSource& source, int count) {
  std::vector<std::uint32_t> values;
  for (int i = 0; i < count; ++i) values.push_back(source.next());
  return values;
}

// The published output of the PCG32 reference demo (seed 42, stream 54): a seed must give the
// same values on every machine, or recorded sessions stop replaying.
TEST(Random, SeededSourceIsThePortablePcg32Sequence) {
  const auto source = kw::makeSeededRandom(42);
  EXPECT_EQ(draw(*source, 6),
            (std::vector<std::uint32_t>{0xa15c02b7, 0x7b47f409, 0xba1d3330, 0x83d2f293, 0xbfa4784b, 0xcbed606e}));
  EXPECT_NE(draw(*kw::makeSeededRandom(1), 6), draw(*kw::makeSeededRandom(2), 6));
}

TEST(Random, ScriptedValuesComeFirstThenTheFallbackCarriesOn) {
  kw::ScriptedRandom scripted(kw::makeSeededRandom(7));
  scripted.push(5);
  scripted.push(0xffffffff);
  scripted.push(9);
  EXPECT_EQ(draw(scripted, 2), (std::vector<std::uint32_t>{5, 0xffffffff}));
  scripted.clear();
  EXPECT_EQ(draw(scripted, 4), draw(*kw::makeSeededRandom(7), 4));

  kw::ScriptedRandom withoutFallback(nullptr);
  EXPECT_EQ(withoutFallback.next(), 0u);
}

TEST(Random, SystemSourceVaries) {
  const auto source = kw::makeSystemRandom();
  const std::vector<std::uint32_t> values = draw(*source, 64);
  EXPECT_GT(std::set<std::uint32_t>(values.begin(), values.end()).size(), 60u);
}

}  // namespace
