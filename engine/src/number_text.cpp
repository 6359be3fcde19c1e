#include "kw/number_text.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace kw {

#if defined(__cpp_lib_to_chars) && !defined(KW_NUMBER_TEXT_PORTABLE)

RealReading readReal(const char* begin, const char* end) {
  RealReading r;
  const auto result = std::from_chars(begin, end, r.value);
  r.ok = result.ec == std::errc();
  r.end = r.ok ? result.ptr : begin;
  if (!r.ok) r.value = 0;
  return r;
}

std::string formatReal(double value) {
  std::array<char, 32> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return std::string(buffer.data(), result.ptr);
}

#else

// strtod reads more than from_chars does (spaces, '+', hex) and needs a terminated string; the
// extra forms are refused first. The C library here has the "C" locale's decimal point only.
RealReading readReal(const char* begin, const char* end) {
  RealReading r;
  r.end = begin;
  if (begin == end || *begin == ' ' || *begin == '\t' || *begin == '\n' || *begin == '\r' || *begin == '\f' ||
      *begin == '\v' || *begin == '+')
    return r;
  std::string text(begin, end);
  const std::size_t sign = text[0] == '-' ? 1 : 0;
  if (text.size() > sign + 1 && text[sign] == '0' && (text[sign + 1] == 'x' || text[sign + 1] == 'X'))
    text.resize(sign + 1);  // from_chars reads the "0" and stops at the x
  if (text.size() > sign && (text[sign] == ' ' || text[sign] == '+' || text[sign] == '-')) return r;
  errno = 0;
  char* stop = nullptr;
  const double v = std::strtod(text.c_str(), &stop);
  if (stop == text.c_str()) return r;
  if (errno == ERANGE) return r;
  r.value = v;
  r.end = begin + (stop - text.c_str());
  r.ok = true;
  return r;
}

std::string formatReal(double value) {
  std::array<char, 40> buffer{};
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(buffer.data(), buffer.size(), "%.*g", digits, value);
    if (std::strtod(buffer.data(), nullptr) == value) break;
  }
  return buffer.data();
}

#endif

}  // namespace kw
