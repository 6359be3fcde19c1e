// Raster pictures: cairo surfaces, PNG and JPEG files, SVG rendering and text.
#pragma once

#include <cairo.h>

#include <string>
#include <string_view>

#include "util.h"

namespace at {

struct Rgb {
  double r = 0, g = 0, b = 0;
  static Rgb bytes(int r, int g, int b) { return {r / 255.0, g / 255.0, b / 255.0}; }
  static Rgb hex(std::string_view s);  // "rrggbb" or "#rrggbb"
  Rgb mix(const Rgb& o, double t) const { return {r + (o.r - r) * t, g + (o.g - g) * t, b + (o.b - b) * t}; }
  Rgb lighter(double t) const { return mix({1, 1, 1}, t); }
  Rgb darker(double t) const { return mix({0, 0, 0}, t); }
};

// An ARGB32 cairo image with its drawing context.
class Canvas {
 public:
  Canvas(int w, int h);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  cairo_t* cr() const { return cr_; }
  cairo_surface_t* surface() const { return surface_; }
  int width() const { return w_; }
  int height() const { return h_; }

  // `title`, when given, is kept in the file as its "Title" text record: the name a picture of
  // an app was drawn for, which the game's tests hold against the name the game reports.
  void savePng(const fs::path& p, const std::string& title = "") const;
  void saveJpeg(const fs::path& p, int quality) const;  // composited on white
  // Copies the rectangle (x, y, w, h) into a new canvas.
  void blitTo(Canvas& dst, double dx, double dy) const;

 private:
  int w_, h_;
  cairo_surface_t* surface_;
  cairo_t* cr_;
};

// Renders an SVG document into the box (x, y, w, h) of `cr`, keeping its aspect ratio, centred.
void renderSvg(cairo_t* cr, const std::string& svgText, double x, double y, double w, double h);

// Fonts the pictures use for their lettering (the same files that ship as the game's fonts).
enum class Face { Display, Sans };
void setFontFiles(const fs::path& display, const fs::path& sans);
// Selects the face on `cr` (a per-thread FreeType face is kept).
void useFace(cairo_t* cr, Face face, double size);
// Draws text centred on (cx, cy) (the middle of the capital height); returns its advance width.
double drawTextCentred(cairo_t* cr, std::string_view text, double cx, double cy, Face face, double size,
                       const Rgb& fill, double outline = 0.0, const Rgb& outlineColour = {1, 1, 1});
double textWidth(cairo_t* cr, std::string_view text, Face face, double size);
// Largest size not above `size` at which `text` fits in `maxWidth`.
double fitTextSize(cairo_t* cr, std::string_view text, Face face, double size, double maxWidth);

// Path helpers.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
void starPath(cairo_t* cr, double cx, double cy, double rOuter, double rInner, int points, double rotation);
void setSource(cairo_t* cr, const Rgb& c, double a = 1.0);
// Vertical linear gradient from top colour to bottom colour over (y0, y1).
void setVerticalGradient(cairo_t* cr, double y0, double y1, const Rgb& top, const Rgb& bottom);

}  // namespace at
