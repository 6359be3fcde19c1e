/*
 * Pins down how a kw::Value converts between types and when two values are equal. A table of rows
 * runs through one parameterised test, which asks a value for all four scalar forms; a plain test
 * covers containers and equality. Conversions never fail here: text that is no number reads as 0,
 * and numbers too large for an int are clamped.
 */
#include "kw/value.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

struct Conversion {
  const char* label;
  kw::Value value;
  int asInt;
  double asDouble;
  bool asBool;
  std::string asString;
  // GoogleTest finds this by name when it prints a parameter, so a failure shows the row's label
  // and not raw bytes.
  friend void PrintTo(const Conversion& c, std::ostream* out) { *out << c.label; }
};

class ValueConversion : public testing::TestWithParam<Conversion> {};

TEST_P(ValueConversion, IsLenientAsHandWrittenListsExpect) {
  const Conversion& c = GetParam();
  EXPECT_EQ(c.value.asInt(), c.asInt);
  EXPECT_DOUBLE_EQ(c.value.asDouble(), c.asDouble);
  EXPECT_EQ(c.value.asBool(), c.asBool);
  EXPECT_EQ(c.value.asString(), c.asString);
}

// The text rows show that leading spaces and trailing letters are tolerated: " 2.5px" gives 2 and
// 2.5. The last row is 2^53 + 1, which a double cannot hold, so asDouble gives the neighbour
// ending in 992 while asString keeps every digit. Labels become part of the test names, so they
// must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Value, ValueConversion,
                         testing::Values(Conversion{"none", kw::Value(), 0, 0, false, ""},
                                         Conversion{"numberText", kw::Value("3"), 3, 3, true, "3"},
                                         Conversion{"paddedRealText", kw::Value(" 2.5px"), 2, 2.5, true, " 2.5px"},
                                         Conversion{"wordText", kw::Value("abc"), 0, 0, false, "abc"},
                                         Conversion{"yesText", kw::Value("YES"), 0, 0, true, "YES"},
                                         Conversion{"falseText", kw::Value("false"), 0, 0, false, "false"},
                                         Conversion{"boolTrue", kw::Value(true), 1, 1, true, "true"},
                                         Conversion{"integer", kw::Value(-7), -7, -7, true, "-7"},
                                         Conversion{"real", kw::Value(2.75), 2, 2.75, true, "2.75"},
                                         Conversion{"hugeRealClamps", kw::Value(1e12), INT_MAX, 1e12, true, "1e+12"},
                                         Conversion{"exactBigInteger", kw::Value(std::int64_t{9007199254740993}),
                                                    INT_MAX, 9007199254740992.0, true, "9007199254740993"}),
                         [](const testing::TestParamInfo<Conversion>& row) { return std::string(row.param.label); });

TEST(Value, ContainersAreEmptyForOtherTypesAndEqualityIsByTypeAndContents) {
  EXPECT_TRUE(kw::Value("x").asVector().empty());
  EXPECT_TRUE(kw::Value(3).asMap().empty());

  const kw::Value nested(kw::ValueMap{{"list", kw::Value(kw::ValueVector{kw::Value(1), kw::Value("two")})}});
  ASSERT_EQ(nested.asMap().at("list").asVector().size(), 2u);
  // Compares two separately built trees, so equality has to go down through map and vector
  // contents.
  EXPECT_EQ(nested, kw::Value(kw::ValueMap{{"list", kw::Value(kw::ValueVector{kw::Value(1), kw::Value("two")})}}));
  // Equal numbers of different types are different values, even though both sides would convert to
  // the same int.
  EXPECT_NE(kw::Value(1), kw::Value(1.0));
  EXPECT_NE(kw::Value(1), kw::Value(true));
}

}  // namespace
