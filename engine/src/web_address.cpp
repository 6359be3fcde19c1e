#include "kw/web_address.h"

#include <cstddef>

namespace kw {

namespace {

constexpr std::size_t kMaxLength = 4096;

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Printable ASCII that may stand anywhere in an address we open.
bool isAllowedCharacter(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (u < 0x21 || u > 0x7e) return false;  // controls, space, DEL, non-ASCII
  switch (c) {
    case '"':
    case '<':
    case '>':
    case '\\':
    case '^':
    case '`':
    case '{':
    case '|':
    case '}':
    case '$':
    case ';':
    case '\'':
    case '(':
    case ')':
    case '!':
    case '*': return false;
    default: return true;
  }
}

// A host name of letters, digits, dots and hyphens, or a bracketed IPv6 literal.
bool isValidHost(std::string_view host) {
  if (host.empty()) return false;
  if (host.front() == '[') {
    if (host.size() < 3 || host.back() != ']') return false;
    for (char c : host.substr(1, host.size() - 2))
      if (!isHex(c) && c != ':' && c != '.') return false;
    return true;
  }
  if (host.front() == '.' || host.front() == '-') return false;
  for (char c : host)
    if (!isAlpha(c) && !isDigit(c) && c != '.' && c != '-') return false;
  return true;
}

bool isValidPort(std::string_view port) {
  if (port.empty() || port.size() > 5) return false;
  unsigned value = 0;
  for (char c : port) {
    if (!isDigit(c)) return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value >= 1 && value <= 65535;
}

bool refuse(std::string& why, std::string reason) {
  why = std::move(reason);
  return false;
}

}  // namespace

bool isOpenableWebAddress(std::string_view url, std::string& why) {
  if (url.empty()) return refuse(why, "the address is empty");
  if (url.size() > kMaxLength) return refuse(why, "the address is longer than 4096 characters");
  for (std::size_t i = 0; i < url.size(); ++i) {
    if (!isAllowedCharacter(url[i]))
      return refuse(why, "the address holds a character that is not allowed at position " + std::to_string(i));
    if (url[i] == '%' && (i + 2 >= url.size() || !isHex(url[i + 1]) || !isHex(url[i + 2])))
      return refuse(why, "a '%' at position " + std::to_string(i) + " is not followed by two hex digits");
  }

  const std::size_t colon = url.find(':');
  if (colon == std::string_view::npos) return refuse(why, "the address has no scheme");
  const std::string_view scheme = url.substr(0, colon);
  if (!equalsIgnoringCase(scheme, "http") && !equalsIgnoringCase(scheme, "https"))
    return refuse(why, "only http and https addresses are opened");
  if (url.substr(colon, 3) != "://") return refuse(why, "the scheme is not followed by \"//\" and a host");

  const std::string_view rest = url.substr(colon + 3);
  const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  if (authority.find('@') != std::string_view::npos) return refuse(why, "the address names a user before its host");
  std::string_view host = authority;
  std::string_view port;
  const std::size_t portColon = authority.rfind(':');
  if (portColon != std::string_view::npos && (authority.front() != '[' || portColon > authority.rfind(']'))) {
    host = authority.substr(0, portColon);
    port = authority.substr(portColon + 1);
    if (!isValidPort(port)) return refuse(why, "the address has a malformed port");
  }
  if (!isValidHost(host)) return refuse(why, "the address has no valid host");
  why.clear();
  return true;
}

}  // namespace kw
