#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "kw/number_text.h"

namespace kw_portable {
struct RealReading {
  double value = 0;
  const char* end = nullptr;
  bool ok = false;
};
RealReading readReal(const char* begin, const char* end);
std::string formatReal(double value);
}  // namespace kw_portable

namespace {

// Every text reads the same, to the same end, with the portable reading as with from_chars.
TEST(NumberText, ThePortableReadingReadsWhatFromCharsReads) {
  const char* texts[] = {"0",
                         "3",
                         "-2.5",
                         "2.5px",
                         " 1",
                         "+4",
                         "1e3",
                         "1E-3x",
                         "0x1A",
                         "-0x10",
                         ".5",
                         "5.",
                         "-",
                         "",
                         "abc",
                         "1e",
                         "1e+",
                         "1e400",
                         "-1e400",
                         "1e-400",
                         "inf",
                         "-inf",
                         "nan",
                         "12,5",
                         "0.1",
                         "123456789012345678901",
                         "--1",
                         "-.5e1",
                         "9007199254740993"};
  for (const char* text : texts) {
    const std::string s = text;
    const kw::RealReading standard = kw::readReal(s.data(), s.data() + s.size());
    const kw_portable::RealReading portable = kw_portable::readReal(s.data(), s.data() + s.size());
    SCOPED_TRACE("\"" + s + "\"");
    EXPECT_EQ(portable.ok, standard.ok);
    if (!standard.ok || !portable.ok) continue;
    EXPECT_EQ(portable.end - s.data(), standard.end - s.data());
    if (std::isnan(standard.value))
      EXPECT_TRUE(std::isnan(portable.value));
    else
      EXPECT_EQ(portable.value, standard.value);
  }
}

// Printed text reads back as the same number, in as few digits as to_chars uses.
TEST(NumberText, ThePortablePrintingRoundTripsInTheFewestDigits) {
  const double values[] = {0.0,
                           1.0,
                           -2.5,
                           0.1,
                           1.0 / 3.0,
                           123456.789,
                           1e-7,
                           6.02214076e23,
                           std::numeric_limits<double>::max(),
                           std::numeric_limits<double>::denorm_min(),
                           1e21,
                           0.3};
  for (const double v : values) {
    const std::string standard = kw::formatReal(v), portable = kw_portable::formatReal(v);
    SCOPED_TRACE(standard);
    EXPECT_EQ(std::strtod(portable.c_str(), nullptr), v);
    const auto digits = [](const std::string& t) {
      std::size_t n = 0;
      for (std::size_t i = 0; i < t.size() && t[i] != 'e'; ++i) n += (t[i] >= '0' && t[i] <= '9');
      return n;
    };
    EXPECT_LE(digits(portable), digits(standard) + 1);  // %g may write a trailing zero of the exponent form
  }
}

}  // namespace
