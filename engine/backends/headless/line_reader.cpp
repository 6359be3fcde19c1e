#include "kw/headless/line_reader.h"

#include <istream>
#include <streambuf>

namespace kw::headless {

bool readLineKeeping(std::istream& in, std::size_t keep, std::string& line) {
  line.clear();
  std::istream::sentry ready(in, true);
  if (!ready) return false;
  std::streambuf& source = *in.rdbuf();
  using Traits = std::streambuf::traits_type;
  bool readAny = false;
  for (;;) {
    const Traits::int_type c = source.sbumpc();
    if (Traits::eq_int_type(c, Traits::eof())) {
      in.setstate(std::ios::eofbit);
      return readAny;
    }
    readAny = true;
    if (Traits::to_char_type(c) == '\n') return true;
    if (line.size() < keep) line.push_back(Traits::to_char_type(c));
  }
}

}  // namespace kw::headless
