#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kw {

// Text from outside the program (file and folder names, addresses, titles, command input) made
// fit to be shown back in a reply or a log line.

// `text` cut to at most `maxBytes` bytes at a character boundary, with "..." after a cut; text
// that fits comes back unchanged.
std::string shortened(std::string_view text, std::size_t maxBytes = 200);

// `text` on one line that cannot drive a terminal: control characters (C0, DEL and C1) are
// written as escapes (\n, \r, \t, \xHH, \u0080 to \u009F), and so are bytes that are not part
// of UTF-8 text. Anything else, backslashes included, comes back byte for byte, so ordinary
// text is unchanged and escaping twice changes nothing more.
std::string printable(std::string_view text);

}  // namespace kw
