// Draws the program's icon (a winking sun on a sky-blue tile) as PNG files, one per size, and
// as a scalable SVG for the word "svg":
//   kinderwink_icon OUTDIR SIZE|svg...   writes OUTDIR/kinderwink-SIZE.png, OUTDIR/kinderwink.svg
#include <cairo-svg.h>
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void roundedSquare(cairo_t* cr, double x, double y, double side, double radius) {
  const double pi = 3.14159265358979;
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + side - radius, y + radius, radius, -pi / 2, 0);
  cairo_arc(cr, x + side - radius, y + side - radius, radius, 0, pi / 2);
  cairo_arc(cr, x + radius, y + side - radius, radius, pi / 2, pi);
  cairo_arc(cr, x + radius, y + radius, radius, pi, 3 * pi / 2);
  cairo_close_path(cr);
}

// Drawn on a 256-unit canvas, scaled to the size asked for.
void drawIcon(cairo_t* cr, int size) {
  const double pi = 3.14159265358979;
  cairo_scale(cr, size / 256.0, size / 256.0);
  roundedSquare(cr, 8, 8, 240, 48);
  cairo_pattern_t* sky = cairo_pattern_create_linear(0, 8, 0, 248);
  cairo_pattern_add_color_stop_rgb(sky, 0, 0.33, 0.76, 0.97);
  cairo_pattern_add_color_stop_rgb(sky, 1, 0.16, 0.52, 0.89);
  cairo_set_source(cr, sky);
  cairo_fill(cr);
  cairo_pattern_destroy(sky);

  // Rays, then the face.
  cairo_set_source_rgb(cr, 1.0, 0.78, 0.15);
  for (int i = 0; i < 12; ++i) {
    const double a = i * pi / 6;
    cairo_move_to(cr, 128 + 70 * std::cos(a - 0.13), 128 + 70 * std::sin(a - 0.13));
    cairo_line_to(cr, 128 + 104 * std::cos(a), 128 + 104 * std::sin(a));
    cairo_line_to(cr, 128 + 70 * std::cos(a + 0.13), 128 + 70 * std::sin(a + 0.13));
    cairo_close_path(cr);
  }
  cairo_fill(cr);
  cairo_arc(cr, 128, 128, 72, 0, 2 * pi);
  cairo_set_source_rgb(cr, 1.0, 0.86, 0.25);
  cairo_fill_preserve(cr);
  cairo_set_source_rgb(cr, 0.93, 0.55, 0.1);
  cairo_set_line_width(cr, 5);
  cairo_stroke(cr);

  cairo_set_source_rgb(cr, 0.25, 0.16, 0.1);
  cairo_arc(cr, 104, 112, 10, 0, 2 * pi);  // the open eye
  cairo_fill(cr);
  cairo_set_line_width(cr, 8);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_arc(cr, 152, 116, 13, pi * 1.1, pi * 1.9);  // the wink
  cairo_stroke(cr);
  cairo_arc(cr, 128, 138, 36, pi * 0.15, pi * 0.85);  // the smile
  cairo_stroke(cr);
  cairo_set_source_rgba(cr, 0.98, 0.45, 0.45, 0.6);  // cheeks
  cairo_arc(cr, 86, 146, 11, 0, 2 * pi);
  cairo_fill(cr);
  cairo_arc(cr, 170, 146, 11, 0, 2 * pi);
  cairo_fill(cr);
}

// The same drawing as vectors, on its 256-unit canvas.
bool writeSvg(const std::string& path) {
  cairo_surface_t* surface = cairo_svg_surface_create(path.c_str(), 256, 256);
  cairo_t* cr = cairo_create(surface);
  drawIcon(cr, 256);
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  const bool written = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s OUTDIR SIZE|svg...\n", argv[0]);
    return 2;
  }
  int status = 0;
  for (int i = 2; i < argc; ++i) {
    if (std::string(argv[i]) == "svg") {
      const std::string path = std::string(argv[1]) + "/kinderwink.svg";
      if (!writeSvg(path)) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], path.c_str());
        status = 1;
      }
      continue;
    }
    const int size = std::atoi(argv[i]);
    if (size < 16 || size > 1024) {
      std::fprintf(stderr, "%s: a size from 16 to 1024, not '%s'\n", argv[0], argv[i]);
      return 2;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(surface);
    drawIcon(cr, size);
    cairo_destroy(cr);
    const std::string path = std::string(argv[1]) + "/kinderwink-" + std::to_string(size) + ".png";
    if (cairo_surface_write_to_png(surface, path.c_str()) != CAIRO_STATUS_SUCCESS) {
      std::fprintf(stderr, "%s: cannot write %s\n", argv[0], path.c_str());
      status = 1;
    }
    cairo_surface_destroy(surface);
  }
  cairo_debug_reset_static_data();
  return status;
}
