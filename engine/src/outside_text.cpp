#include "kw/outside_text.h"

#include <cstdint>

namespace kw {

namespace {

// The length of the UTF-8 sequence starting at `i`, or 0 when the bytes there are not one
// (stray continuation bytes, overlong forms, surrogates, code points beyond U+10FFFF).
std::size_t sequenceLength(std::string_view s, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
  const std::uint8_t lead = byte(i);
  if (lead < 0x80) return 1;
  std::size_t n = 0;
  std::uint8_t low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF)
    n = 2;
  else if (lead == 0xE0)
    n = 3, low = 0xA0;
  else if (lead >= 0xE1 && lead <= 0xEC)
    n = 3;
  else if (lead == 0xED)
    n = 3, high = 0x9F;
  else if (lead >= 0xEE && lead <= 0xEF)
    n = 3;
  else if (lead == 0xF0)
    n = 4, low = 0x90;
  else if (lead >= 0xF1 && lead <= 0xF3)
    n = 4;
  else if (lead == 0xF4)
    n = 4, high = 0x8F;
  else
    return 0;
  if (i + n > s.size()) return 0;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (std::size_t k = 2; k < n; ++k)
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  return n;
}

// `prefix` and then `value` in `digits` upper-case hex digits.
void appendEscape(std::string& out, const char* prefix, unsigned value, int digits) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += prefix;
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kHex[(value >> shift) & 0xF];
}

}  // namespace

std::string shortened(std::string_view text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return std::string(text);
  std::size_t end = 0;
  for (std::size_t i = 0; i < maxBytes;) {
    const std::size_t n = sequenceLength(text, i);
    const std::size_t step = n == 0 ? 1 : n;
    if (i + step > maxBytes) break;
    i += step;
    end = i;
  }
  return std::string(text.substr(0, end)) + "...";
}

std::string printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<std::uint8_t>(text[i]);
    const std::size_t n = sequenceLength(text, i);
    if (n == 0 || c < 0x20 || c == 0x7F) {
      if (c == '\n')
        out += "\\n";
      else if (c == '\r')
        out += "\\r";
      else if (c == '\t')
        out += "\\t";
      else
        appendEscape(out, "\\x", c, 2);
      i += 1;
    } else if (c == 0xC2 && static_cast<std::uint8_t>(text[i + 1]) < 0xA0) {
      // U+0080 to U+009F: a terminal may take these for control sequences too.
      appendEscape(out, "\\u", static_cast<std::uint8_t>(text[i + 1]), 4);
      i += 2;
    } else {
      out.append(text.substr(i, n));
      i += n;
    }
  }
  return out;
}

}  // namespace kw
