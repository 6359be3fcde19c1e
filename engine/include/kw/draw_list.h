#pragma once

#include <vector>

#include "kw/geometry.h"

namespace kw {

struct Texture;

struct Color4B {
  unsigned char r = 255, g = 255, b = 255, a = 255;
};

// One textured (or plain, when texture is null), tinted quad in design points.
struct DrawQuad {
  const Texture* texture = nullptr;
  Rect source;                 // texture pixels, origin top left
  bool sourceRotated = false;  // sheet frames stored a quarter turn counter-clockwise
  Vec2 corners[4];             // bottom left, bottom right, top right, top left
  Color4B color;
  bool flippedX = false;
  bool flippedY = false;
  bool affine = true;  // false when a perspective turn bent the quad
  int clip = -1;       // index into DrawList::clips, -1 for none
};

// What a frame draws, in order; the renderer turns it into pixels.
class DrawList {
 public:
  void clear() {
    quads.clear();
    clips.clear();
    clipStack_.clear();
  }
  void add(DrawQuad quad) {
    quad.clip = clipStack_.empty() ? -1 : clipStack_.back();
    quads.push_back(quad);
  }
  // A plain rectangle of one colour (overlays, placeholders, hints).
  void addRect(const Rect& r, Color4B color) {
    DrawQuad q;
    q.corners[0] = {r.minX(), r.minY()};
    q.corners[1] = {r.maxX(), r.minY()};
    q.corners[2] = {r.maxX(), r.maxY()};
    q.corners[3] = {r.minX(), r.maxY()};
    q.color = color;
    add(q);
  }
  // Clipping rectangles in design points, nested by intersection.
  void pushClip(Rect rect);
  void popClip() {
    if (!clipStack_.empty()) clipStack_.pop_back();
  }

  std::vector<DrawQuad> quads;
  std::vector<Rect> clips;

 private:
  std::vector<int> clipStack_;
};

}  // namespace kw
