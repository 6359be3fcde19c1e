// Turning a draw list into the SDL calls that draw it: geometry only, nothing is drawn here.
#include "render_planner.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "kw/gl_view.h"
#include "kw/sdl/draw_list_renderer.h"
#include "kw/texture.h"
#include "projective_map.h"

namespace kw::sdl {

namespace {

constexpr double kPi = 3.14159265358979323846;

bool near(float a, float b, float tolerance) { return std::fabs(a - b) <= tolerance; }

// All four corners past the same edge of a width × height target, with a pixel to spare.
bool outside(const Vec2 (&corners)[4], int width, int height) {
  float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
  for (const Vec2& p : corners) {
    x0 = std::fmin(x0, p.x), x1 = std::fmax(x1, p.x);
    y0 = std::fmin(y0, p.y), y1 = std::fmax(y1, p.y);
  }
  return x1 < -1 || y1 < -1 || x0 > static_cast<float>(width) + 1 || y0 > static_cast<float>(height) + 1;
}

SDL_FPoint toSdl(Vec2 p) { return {p.x, p.y}; }

}  // namespace

void RenderPlanner::plan(const DrawList& list, const GLView& view, int width, int height, RenderPlan& out) {
  out.clear();
  stats_ = {};
  stats_.quads = list.quads.size();
  currentClip_ = -1;
  for (const DrawQuad& q : list.quads) {
    if (q.color.a == 0 || !planClip(list, view, q.clip, out)) {
      ++stats_.skipped;
      continue;
    }
    QuadCorners c;
    for (int i = 0; i < 4; ++i) c.p[i] = view.pointsToPixels(q.corners[i]);
    // Off the target: not planned, and its picture not uploaded until it comes into view (the
    // strip's sixteen pictures would otherwise all be uploaded in its first frame).
    if (width > 0 && height > 0 && outside(c.p, width, height)) {
      ++stats_.hidden;
      continue;
    }
    planQuad(q, c, out);
  }
  currentClip_ = -1;
}

bool RenderPlanner::planClip(const DrawList& list, const GLView& view, int clip, RenderPlan& out) {
  if (clip < 0 || static_cast<std::size_t>(clip) >= list.clips.size()) clip = -1;
  if (clip == currentClip_) return currentClip_ < 0 || clipVisible_;
  currentClip_ = clip;
  RenderCommand command;
  command.kind = RenderCommand::Kind::Clip;
  if (clip < 0) {
    command.noClip = true;
    out.commands.push_back(command);
    return true;
  }
  const Rect& r = list.clips[static_cast<std::size_t>(clip)];
  const Vec2 a = view.pointsToPixels(r.origin);
  const Vec2 b = view.pointsToPixels({r.maxX(), r.maxY()});
  const int x0 = static_cast<int>(std::lround(std::min(a.x, b.x)));
  const int x1 = static_cast<int>(std::lround(std::max(a.x, b.x)));
  const int y0 = static_cast<int>(std::lround(std::min(a.y, b.y)));
  const int y1 = static_cast<int>(std::lround(std::max(a.y, b.y)));
  clipVisible_ = x1 > x0 && y1 > y0;
  if (clipVisible_) {
    command.rect = {x0, y0, x1 - x0, y1 - y0};
    out.commands.push_back(command);
  }
  return clipVisible_;
}

void RenderPlanner::planQuad(const DrawQuad& q, const QuadCorners& corners, RenderPlan& out) {
  if (!q.texture) {
    planFill(q, corners, out);
    return;
  }
  SDL_Texture* texture = textures_.deviceTexture(*q.texture);
  if (!texture) {
    ++stats_.skipped;
    return;
  }
  // The upright picture's corners (u to the right, v up), flipped as asked, then looked up in
  // the sheet. A frame stored turned was packed a quarter turn clockwise, as texture-packing
  // tools do: the picture's bottom-left corner sits at the stored block's top left.
  QuadCorners c = corners;
  const Rect& s = q.source;
  static constexpr float kU[4] = {0, 1, 1, 0};
  static constexpr float kV[4] = {0, 0, 1, 1};
  for (int i = 0; i < 4; ++i) {
    const float u = q.flippedX ? 1 - kU[i] : kU[i];
    const float v = q.flippedY ? 1 - kV[i] : kV[i];
    if (q.sourceRotated) {
      c.t[i] = {s.origin.x + v * s.size.height, s.origin.y + u * s.size.width};
    } else {
      c.t[i] = {s.origin.x + u * s.size.width, s.origin.y + (1 - v) * s.size.height};
    }
  }
  RenderCommand command;
  command.texture = texture;
  command.picture = q.texture;
  command.color = q.color;
  // A turn seen nearly face on is a rectangle to within half a pixel: one copy draws it.
  if (planCopy(command, c, out)) return;
  if (!q.affine && bandsForTurns_ && planBands(command, c, out)) return;
  planTriangles(command, c, !q.affine, out);
}

void RenderPlanner::planFill(const DrawQuad& q, const QuadCorners& c, RenderPlan& out) {
  RenderCommand command;
  command.color = q.color;
  const Vec2* p = c.p;
  const bool rectangle = near(p[0].y, p[1].y, 0.01f) && near(p[3].y, p[2].y, 0.01f) && near(p[0].x, p[3].x, 0.01f) &&
                         near(p[1].x, p[2].x, 0.01f);
  if (!rectangle) {
    planTriangles(command, c, false, out);
    return;
  }
  const int x0 = static_cast<int>(std::lround(std::min(p[0].x, p[1].x)));
  const int x1 = static_cast<int>(std::lround(std::max(p[0].x, p[1].x)));
  const int y0 = static_cast<int>(std::lround(std::min(p[0].y, p[3].y)));
  const int y1 = static_cast<int>(std::lround(std::max(p[0].y, p[3].y)));
  if (x1 <= x0 || y1 <= y0) {
    ++stats_.skipped;
    return;
  }
  command.kind = RenderCommand::Kind::Fill;
  command.rect = {x0, y0, x1 - x0, y1 - y0};
  out.commands.push_back(command);
  ++stats_.fills;
}

// A quad that is a rectangle on screen becomes one copy: the destination rectangle, its turn
// about its centre and a mirror, read off the map from texture pixels to screen pixels.
bool RenderPlanner::planCopy(RenderCommand& command, const QuadCorners& c, RenderPlan& out) {
  const Vec2 dT1 = c.t[1] - c.t[0], dT2 = c.t[3] - c.t[0];
  const Vec2 dP1 = c.p[1] - c.p[0], dP2 = c.p[3] - c.p[0];
  const double det = static_cast<double>(dT1.x) * dT2.y - static_cast<double>(dT2.x) * dT1.y;
  if (std::fabs(det) < 1e-9) {
    ++stats_.skipped;
    return true;  // an empty source rectangle shows nothing
  }
  // A maps texture offsets to screen offsets: A·dT1 = dP1, A·dT2 = dP2.
  const double a00 = (dP1.x * dT2.y - dP2.x * dT1.y) / det, a01 = (dP2.x * dT1.x - dP1.x * dT2.x) / det;
  const double a10 = (dP1.y * dT2.y - dP2.y * dT1.y) / det, a11 = (dP2.y * dT1.x - dP1.y * dT2.x) / det;
  if (!near(c.p[2].x, c.p[1].x + c.p[3].x - c.p[0].x, 0.5f) || !near(c.p[2].y, c.p[1].y + c.p[3].y - c.p[0].y, 0.5f))
    return false;

  float minX = c.t[0].x, maxX = c.t[0].x, minY = c.t[0].y, maxY = c.t[0].y;
  for (const Vec2& t : c.t) {
    minX = std::min(minX, t.x);
    maxX = std::max(maxX, t.x);
    minY = std::min(minY, t.y);
    maxY = std::max(maxY, t.y);
  }
  const double rw = maxX - minX, rh = maxY - minY;
  const double ux = a00 * rw, uy = a10 * rw;  // the texture's x axis across the region, on screen
  const double vx = a01 * rh, vy = a11 * rh;  // its y axis (downwards in the texture)
  const double lenU = std::hypot(ux, uy), lenV = std::hypot(vx, vy);
  if (lenU < 1e-3 || lenV < 1e-3) {
    ++stats_.skipped;
    return true;
  }
  if (std::fabs(ux * vx + uy * vy) / (lenU * lenV) > 1e-3) return false;  // skewed: triangles

  int flip = SDL_FLIP_NONE;
  double xAxisX = ux, xAxisY = uy;
  if (ux * vy - uy * vx < 0) {  // mirrored on screen
    flip = SDL_FLIP_HORIZONTAL;
    xAxisX = -ux;
    xAxisY = -uy;
  }
  double angle = std::atan2(xAxisY, xAxisX) * 180.0 / kPi;
  const double quarter = std::round(angle / 90.0);
  if (std::fabs(angle - quarter * 90.0) < 0.01) angle = quarter * 90.0;
  if (std::fabs(std::fabs(angle) - 180.0) < 1e-9) {  // a half turn is a mirror both ways
    angle = 0;
    flip ^= SDL_FLIP_HORIZONTAL | SDL_FLIP_VERTICAL;
  }
  const double mx = (minX + maxX) / 2 - c.t[0].x, my = (minY + maxY) / 2 - c.t[0].y;
  const double cx = c.p[0].x + a00 * mx + a01 * my, cy = c.p[0].y + a10 * mx + a11 * my;

  command.rect = {static_cast<int>(std::lround(minX)), static_cast<int>(std::lround(minY)),
                  static_cast<int>(std::lround(rw)), static_cast<int>(std::lround(rh))};
  if (angle == 0) {
    // Whole pixels, edges rounded, so that neighbouring tiles neither overlap nor gap.
    const double x0 = std::round(cx - lenU / 2), x1 = std::round(cx + lenU / 2);
    const double y0 = std::round(cy - lenV / 2), y1 = std::round(cy + lenV / 2);
    if (x1 <= x0 || y1 <= y0) {
      ++stats_.skipped;
      return true;
    }
    command.target = {static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1 - x0),
                      static_cast<float>(y1 - y0)};
  } else {
    command.target = {static_cast<float>(cx - lenU / 2), static_cast<float>(cy - lenV / 2), static_cast<float>(lenU),
                      static_cast<float>(lenV)};
  }
  command.kind = RenderCommand::Kind::Copy;
  command.angle = angle;
  command.flip = static_cast<SDL_RendererFlip>(flip);
  out.commands.push_back(command);
  ++stats_.copies;
  return true;
}

// Triangles for what a copy cannot draw. A perspective turn is cut into strips so that the
// picture follows the projection instead of bending along one diagonal.
void RenderPlanner::planTriangles(RenderCommand command, const QuadCorners& c, bool perspective, RenderPlan& out) {
  const Projective map(c.p);
  if (!map.valid) {
    ++stats_.skipped;
    return;
  }
  int columns = 1, rows = 1;
  if (perspective && map.perspective()) {
    const float width = std::max((c.p[1] - c.p[0]).length(), (c.p[2] - c.p[3]).length());
    const float height = std::max((c.p[3] - c.p[0]).length(), (c.p[2] - c.p[1]).length());
    columns = std::clamp(static_cast<int>(std::ceil(width / 16.0f)), 2, 24);
    if (std::fabs(map.h) > 1e-6) rows = std::clamp(static_cast<int>(std::ceil(height / 16.0f)), 2, 24);
  }
  int tw = 1, th = 1;
  if (command.texture) SDL_QueryTexture(command.texture, nullptr, nullptr, &tw, &th);
  const SDL_Color color{command.color.r, command.color.g, command.color.b, command.color.a};
  command.kind = RenderCommand::Kind::Geometry;
  command.firstVertex = static_cast<int>(out.vertices.size());
  command.firstIndex = static_cast<int>(out.indices.size());
  for (int j = 0; j <= rows; ++j) {
    const double v = static_cast<double>(j) / rows;
    for (int i = 0; i <= columns; ++i) {
      const double u = static_cast<double>(i) / columns;
      const Vec2 at = map.at(u, v);
      const Vec2 t = c.t[0] + (c.t[1] - c.t[0]) * static_cast<float>(u) + (c.t[3] - c.t[0]) * static_cast<float>(v);
      out.vertices.push_back({toSdl(at), color, {t.x / static_cast<float>(tw), t.y / static_cast<float>(th)}});
    }
  }
  for (int j = 0; j < rows; ++j) {
    for (int i = 0; i < columns; ++i) {
      const int k = j * (columns + 1) + i;
      const int up = k + columns + 1;
      out.indices.insert(out.indices.end(), {k, k + 1, up + 1, k, up + 1, up});
    }
  }
  command.vertexCount = static_cast<int>(out.vertices.size()) - command.firstVertex;
  command.indexCount = static_cast<int>(out.indices.size()) - command.firstIndex;
  out.commands.push_back(command);
  ++stats_.geometry;
}

}  // namespace kw::sdl
