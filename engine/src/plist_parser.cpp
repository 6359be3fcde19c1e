// Reads XML property lists (the format written by Apple's tools and by texture packers) into
// Values. Only the structure the game needs is kept: dict, array, string, integer, real,
// true and false; date and data are kept as their text.

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <string_view>

#include "kw/file_utils.h"
#include "kw/number_text.h"

namespace kw {
namespace {

// Deeper nesting than this is not a real property list; refusing it keeps the recursion safe.
constexpr int kMaxDepth = 200;

struct ParseError {
  std::string message;
};

std::string_view trimmed(std::string_view text) {
  const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

// pugixml reports byte offsets; people want line numbers.
int lineAt(const std::string& xml, std::ptrdiff_t offset) {
  if (offset < 0) return 0;
  const auto end = xml.begin() + std::min<std::ptrdiff_t>(offset, static_cast<std::ptrdiff_t>(xml.size()));
  return 1 + static_cast<int>(std::count(xml.begin(), end, '\n'));
}

class PlistReader {
 public:
  explicit PlistReader(const std::string& xml) : xml_(xml) {}

  Value read(const pugi::xml_node& node, int depth) {
    if (depth > kMaxDepth) fail(node, "nesting is deeper than " + std::to_string(kMaxDepth) + " levels");
    const std::string_view kind = node.name();
    if (kind == "dict") return readDict(node, depth);
    if (kind == "array") return readArray(node, depth);
    if (kind == "string" || kind == "date" || kind == "data") return Value(textOf(node));
    if (kind == "integer") return readInteger(node);
    if (kind == "real") return readReal(node);
    if (kind == "true") return Value(true);
    if (kind == "false") return Value(false);
    fail(node, "unknown element <" + std::string(kind) + ">");
  }

 private:
  [[noreturn]] void fail(const pugi::xml_node& node, const std::string& what) const {
    throw ParseError{"line " + std::to_string(lineAt(xml_, node.offset_debug())) + ": " + what};
  }

  // Text and CDATA pieces together; comments and processing instructions are not text.
  static std::string textOf(const pugi::xml_node& node) {
    std::string text;
    for (const pugi::xml_node& child : node.children()) {
      if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) text += child.value();
    }
    return text;
  }

  Value readDict(const pugi::xml_node& node, int depth) {
    ValueMap map;
    pugi::xml_node child = node.first_child();
    for (; child; child = child.next_sibling()) {
      if (child.type() != pugi::node_element) continue;
      if (std::string_view(child.name()) != "key") {
        fail(child, "<dict> holds <" + std::string(child.name()) + "> where a <key> belongs");
      }
      pugi::xml_node value = child.next_sibling();
      while (value && value.type() != pugi::node_element) value = value.next_sibling();
      if (!value) fail(child, "key \"" + textOf(child) + "\" has no value");
      map.insert_or_assign(textOf(child), read(value, depth + 1));
      child = value;
    }
    return Value(std::move(map));
  }

  Value readArray(const pugi::xml_node& node, int depth) {
    ValueVector items;
    for (const pugi::xml_node& child : node.children()) {
      if (child.type() == pugi::node_element) items.push_back(read(child, depth + 1));
    }
    return Value(std::move(items));
  }

  Value readInteger(const pugi::xml_node& node) const {
    const std::string text = textOf(node);
    std::string_view digits = trimmed(text);
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    std::int64_t value = 0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || result.ec != std::errc() || result.ptr != digits.data() + digits.size()) {
      fail(node, "<integer> holds \"" + text + "\", not a whole number in range");
    }
    return Value(value);
  }

  Value readReal(const pugi::xml_node& node) const {
    const std::string text = textOf(node);
    std::string_view digits = trimmed(text);
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    const RealReading r = kw::readReal(digits.data(), digits.data() + digits.size());
    if (digits.empty() || !r.ok || r.end != digits.data() + digits.size()) {
      fail(node, "<real> holds \"" + text + "\", not a number");
    }
    return Value(r.value);
  }

  const std::string& xml_;
};

}  // namespace

std::optional<Value> parsePlist(const std::string& xml, std::string* error) {
  const auto failWith = [error](std::string message) -> std::optional<Value> {
    if (error) *error = std::move(message);
    return std::nullopt;
  };
  pugi::xml_document document;
  // A lone whitespace text is kept so that <string> </string> stays a space.
  const pugi::xml_parse_result parsed =
      document.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata_single);
  if (!parsed) {
    return failWith("invalid XML at line " + std::to_string(lineAt(xml, parsed.offset)) + ": " + parsed.description());
  }
  const pugi::xml_node root = document.document_element();
  if (!root) return failWith("no root element");
  if (std::string_view(root.name()) != "plist") {
    return failWith("root element is <" + std::string(root.name()) + ">, not <plist>");
  }
  pugi::xml_node content = root.first_child();
  while (content && content.type() != pugi::node_element) content = content.next_sibling();
  if (!content) return failWith("<plist> is empty");
  try {
    return PlistReader(xml).read(content, 0);
  } catch (const ParseError& problem) {
    return failWith(problem.message);
  }
}

}  // namespace kw
