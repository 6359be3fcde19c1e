#pragma once

#include <string>

namespace kw {

// Real numbers to and from text in the "C" locale, whatever the process locale: the reading
// and the shortest round-trip printing of std::from_chars / std::to_chars, also on standard
// libraries that have them for integers only.
struct RealReading {
  double value = 0;
  const char* end = nullptr;  // one past the last character read
  bool ok = false;            // false: no number at the start, or out of range
};

// Reads like std::from_chars(begin, end, double&): no leading spaces or '+', no hex.
RealReading readReal(const char* begin, const char* end);
// The shortest text that reads back as the same double (std::to_chars' choice of form).
std::string formatReal(double value);

}  // namespace kw
