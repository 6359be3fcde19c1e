// A card turning about its vertical axis, drawn by SDL's software renderer. Every column of the
// picture stays a vertical line on screen; only its place and height change. The software
// renderer fills triangles pixel by pixel through a scratch surface of each triangle's bounds,
// so a card face of a few hundred pixels drawn as the strips of triangles a perspective needs
// costs tens of milliseconds. Drawn as one scaled copy per band of columns a few pixels wide
// (narrower bands would follow the slanted edges more closely, but each copy has a fixed cost of
// its own), and blended in once for all its bands (see the plan's execution), it costs about a
// twentieth of that.
#include <algorithm>
#include <cmath>

#include "kw/sdl/draw_list_renderer.h"
#include "kw/sdl/render_plan.h"
#include "projective_map.h"
#include "render_planner.h"

namespace kw::sdl {

namespace {

constexpr double kBandPixels = 4;

bool near(float a, float b) { return std::fabs(a - b) <= 0.25f; }

}  // namespace

bool RenderPlanner::planBands(RenderCommand command, const QuadCorners& c, RenderPlan& out) {
  const Projective map(c.p);
  if (!map.valid || !map.perspective()) return false;
  // Columns of the picture stand upright on screen: its left, middle and right ones.
  const auto x = [&map](double u) { return map.at(u, 0).x; };
  if (!near(c.p[0].x, c.p[3].x) || !near(c.p[1].x, c.p[2].x) || !near(x(0.5), map.at(0.5, 1).x)) return false;
  // The picture's x axis runs along u and its y axis against v (sheet frames stored turned and
  // pictures mirrored top to bottom are left to the triangles).
  const Vec2* t = c.t;
  if (!near(t[0].x, t[3].x) || !near(t[1].x, t[2].x) || !near(t[0].y, t[1].y) || !near(t[3].y, t[2].y) ||
      t[3].y >= t[0].y)
    return false;

  const float from = t[0].x, to = t[1].x;  // texel columns at u = 0 and u = 1 (mirrored: from > to)
  const int first = static_cast<int>(std::lround(std::min(from, to)));
  const int last = static_cast<int>(std::lround(std::max(from, to)));
  const double onScreen = std::fabs(x(1) - x(0));
  if (last <= first || onScreen < 0.5) {
    ++stats_.skipped;  // edge on: nothing to see
    return true;
  }
  // Bands of whole texel columns, about kBandPixels wide on screen. Where the turn mirrors the
  // picture each band is mirrored too (the execution cuts them from a mirrored copy).
  const bool mirrored = (x(1) < x(0)) != (to < from);
  const int step = std::max(1, static_cast<int>(std::lround(kBandPixels * (last - first) / onScreen)));
  const int top = static_cast<int>(std::lround(t[3].y));
  const int rows = static_cast<int>(std::lround(t[0].y)) - top;
  command.kind = RenderCommand::Kind::Copy;
  command.strip = true;
  command.flip = mirrored ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE;
  command.stripPicture = {first, top, last - first, rows};
  const std::size_t firstBand = out.commands.size();
  for (int k = first; k < last; k += step) {
    const int end = std::min(last, k + step);
    const double uA = (k - from) / (to - from), uB = (end - from) / (to - from);
    const double xA = std::round(x(uA)), xB = std::round(x(uB));
    const double uMiddle = (uA + uB) / 2;
    const double yA = std::round(map.at(uMiddle, 1).y), yB = std::round(map.at(uMiddle, 0).y);
    if (xA == xB || yA == yB) continue;
    command.rect = {k, top, end - k, rows};
    command.target = {static_cast<float>(std::min(xA, xB)), static_cast<float>(std::min(yA, yB)),
                      static_cast<float>(std::fabs(xB - xA)), static_cast<float>(std::fabs(yB - yA))};
    out.commands.push_back(command);
    ++stats_.copies;
  }
  if (out.commands.size() == firstBand) {
    ++stats_.skipped;
    return true;
  }
  out.commands[firstBand].bands = static_cast<int>(out.commands.size() - firstBand);
  ++stats_.strips;
  return true;
}

}  // namespace kw::sdl
