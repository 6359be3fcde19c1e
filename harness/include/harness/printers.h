#pragma once

#include <ostream>

#include "kw/geometry.h"

namespace kw {
// Readable failure messages for the engine's small value types (found by GoogleTest's printer).
inline void PrintTo(Size s, std::ostream* os) { *os << s.width << "x" << s.height; }
inline void PrintTo(Vec2 v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ")"; }
inline void PrintTo(Color3B c, std::ostream* os) {
  *os << "rgb(" << int{c.r} << ", " << int{c.g} << ", " << int{c.b} << ")";
}
}  // namespace kw
