#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>

namespace kw::headless {

// Reads the next line of `in` (up to a newline, which is not kept, or the end of the input) and
// keeps at most `keep` bytes of it in `line`: the rest of a longer line is read and dropped, so
// a line of any length costs no more memory than that. False at the end of the input.
bool readLineKeeping(std::istream& in, std::size_t keep, std::string& line);

}  // namespace kw::headless
