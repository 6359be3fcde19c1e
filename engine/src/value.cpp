#include "kw/value.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

#include "kw/number_text.h"

namespace kw {
namespace {

std::string_view trimmed(std::string_view text) {
  const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

// The leading number of a hand-written string ("3", " 2.5px", "+4"); 0 when there is none.
// Read in the "C" locale, whatever the process locale.
double leadingNumber(std::string_view text) {
  text = trimmed(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const RealReading r = readReal(text.data(), text.data() + text.size());
  return r.ok ? r.value : 0.0;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

int clampToInt(double value) {
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (value <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

int clampToInt(std::int64_t value) {
  if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

std::string formatted(double value) { return formatReal(value); }

std::string formatted(std::int64_t value) {
  std::array<char, 32> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return std::string(buffer.data(), result.ptr);
}

}  // namespace

bool Value::asBool() const {
  switch (type_) {
    case Type::Bool:
    case Type::Real: return number_ != 0;
    case Type::Integer: return integer_ != 0;
    case Type::String: {
      const std::string_view text = trimmed(string_);
      return equalsIgnoringCase(text, "true") || equalsIgnoringCase(text, "yes") || leadingNumber(text) != 0;
    }
    default: return false;
  }
}

int Value::asInt() const {
  switch (type_) {
    case Type::Integer: return clampToInt(integer_);
    case Type::Bool:
    case Type::Real: return clampToInt(number_);
    case Type::String: {
      // Whole numbers are read exactly; anything else goes through the real-number reading.
      const std::string_view text = trimmed(string_);
      std::int64_t whole = 0;
      const auto result = std::from_chars(text.data(), text.data() + text.size(), whole);
      if (result.ec == std::errc() && result.ptr == text.data() + text.size()) return clampToInt(whole);
      return clampToInt(leadingNumber(text));
    }
    default: return 0;
  }
}

double Value::asDouble() const {
  switch (type_) {
    case Type::Integer: return static_cast<double>(integer_);
    case Type::Bool:
    case Type::Real: return number_;
    case Type::String: return leadingNumber(string_);
    default: return 0;
  }
}

std::string Value::asString() const {
  switch (type_) {
    case Type::String: return string_;
    case Type::Bool: return number_ != 0 ? "true" : "false";
    case Type::Integer: return formatted(integer_);
    case Type::Real: return formatted(number_);
    default: return {};
  }
}

const ValueVector& Value::asVector() const {
  static const ValueVector empty;
  return type_ == Type::Vector ? vector_ : empty;
}

const ValueMap& Value::asMap() const {
  static const ValueMap empty;
  return type_ == Type::Map ? map_ : empty;
}

}  // namespace kw
