#pragma once

#include <cmath>

#include "kw/geometry.h"

namespace kw::sdl {

// The quad's corners in pixels (origin top left) and the texture pixel each corner shows.
struct QuadCorners {
  Vec2 p[4];  // bottom left, bottom right, top right, top left of the quad
  Vec2 t[4];
};

// Square-to-quad projective map: (u, v) in the unit square, (0, 0) at the bottom-left corner
// and (1, 1) at the top right, to pixels. Exact for any convex or mirrored quad.
struct Projective {
  double a = 0, b = 0, c = 0, d = 0, e = 0, f = 0, g = 0, h = 0;
  bool valid = false;

  explicit Projective(const Vec2 (&p)[4]) {
    const double x0 = p[0].x, y0 = p[0].y, x1 = p[1].x, y1 = p[1].y;
    const double x2 = p[2].x, y2 = p[2].y, x3 = p[3].x, y3 = p[3].y;
    const double sx = x0 - x1 + x2 - x3, sy = y0 - y1 + y2 - y3;
    if (std::fabs(sx) > 1e-6 || std::fabs(sy) > 1e-6) {
      const double dx1 = x1 - x2, dx2 = x3 - x2, dy1 = y1 - y2, dy2 = y3 - y2;
      const double den = dx1 * dy2 - dx2 * dy1;
      if (std::fabs(den) < 1e-9) return;  // the quad has collapsed into a line
      g = (sx * dy2 - dx2 * sy) / den;
      h = (dx1 * sy - sx * dy1) / den;
    }
    a = x1 - x0 + g * x1;
    b = x3 - x0 + h * x3;
    c = x0;
    d = y1 - y0 + g * y1;
    e = y3 - y0 + h * y3;
    f = y0;
    valid = true;
  }
  Vec2 at(double u, double v) const {
    const double w = g * u + h * v + 1;
    return {static_cast<float>((a * u + b * v + c) / w), static_cast<float>((d * u + e * v + f) / w)};
  }
  bool perspective() const { return std::fabs(g) > 1e-7 || std::fabs(h) > 1e-7; }
};

}  // namespace kw::sdl
