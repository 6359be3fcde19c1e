/*
 * Turns cairo drawings into PNG and JPEG files and supplies the text, SVG and path helpers used to
 * make them. A Canvas owns a surface and its context; callers draw through the context, and both
 * save methods first convert the premultiplied pixels to straight RGBA, encode them in memory and
 * only then write the file. Text goes through useFace, which takes its font from one process-wide,
 * mutex-guarded store. The font paths must therefore be set before the first text is measured or
 * drawn.
 */
#include "image.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include FT_FREETYPE_H
#include <jpeglib.h>
#include <librsvg/rsvg.h>
#include <png.h>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace at {

// Drops one leading '#', then needs exactly six characters. "#ff8000" is read as 0xff8000 and
// split by shifts into 255, 128 and 0, which bytes() scales to the range 0 to 1.
Rgb Rgb::hex(std::string_view s) {
  if (!s.empty() && s[0] == '#') s.remove_prefix(1);
  if (s.size() != 6) throw std::runtime_error("bad colour: " + std::string(s));
  auto v = std::stoul(std::string(s), nullptr, 16);
  return bytes(static_cast<int>((v >> 16) & 0xff), static_cast<int>((v >> 8) & 0xff), static_cast<int>(v & 0xff));
}

// A new cairo image surface starts fully transparent, so whatever is not painted keeps alpha 0.
Canvas::Canvas(int w, int h) : w_(w), h_(h) {
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cr_ = cairo_create(surface_);
  cairo_set_antialias(cr_, CAIRO_ANTIALIAS_BEST);
}

// The context holds its own reference to the surface, so it goes first and the second call then
// drops the canvas's reference.
Canvas::~Canvas() {
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

namespace {

// Straight (not premultiplied) RGBA rows of a surface.
std::vector<unsigned char> straightRgba(cairo_surface_t* s, int w, int h, bool& opaque) {
  // Pending drawing must reach the pixel memory before it is read directly.
  cairo_surface_flush(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  // Cairo may pad its rows, so source rows are found by stride, while the output is packed at
  // exactly w * 4 bytes per row.
  int stride = cairo_image_surface_get_stride(s);
  std::vector<unsigned char> out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  opaque = true;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      std::uint32_t px;
      // ARGB32 pixels are native-endian 32-bit words with alpha in the top byte; reading a whole
      // word keeps the shifts below right on either byte order.
      std::memcpy(&px, data + y * stride + x * 4, 4);
      unsigned a = (px >> 24) & 0xff;
      unsigned r = (px >> 16) & 0xff;
      unsigned g = (px >> 8) & 0xff;
      unsigned b = px & 0xff;
      // Undoes the premultiplication, with a / 2 added to round to nearest: a = 128 and r = 64
      // give (16320 + 64) / 128 = 128. Alpha 255 needs no change, and alpha 0 would divide by
      // zero.
      if (a != 0 && a != 255) {
        r = (r * 255 + a / 2) / a;
        g = (g * 255 + a / 2) / a;
        b = (b * 255 + a / 2) / a;
      }
      // Fully transparent pixels carry no colour, so they are all stored as black.
      if (a == 0) r = g = b = 0;
      if (a != 255) opaque = false;
      unsigned char* o =
          out.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4;
      // Division by a small alpha can give more than 255 if a channel exceeds its alpha, so the
      // value is capped before narrowing.
      o[0] = static_cast<unsigned char>(r > 255 ? 255 : r);
      o[1] = static_cast<unsigned char>(g > 255 ? 255 : g);
      o[2] = static_cast<unsigned char>(b > 255 ? 255 : b);
      o[3] = static_cast<unsigned char>(a);
    }
  }
  return out;
}

struct PngBuffer {
  std::string data;
};

// libpng calls this with each chunk of encoded bytes; the buffer is the pointer handed to
// png_set_write_fn.
void pngWrite(png_structp png, png_bytep bytes, png_size_t n) {
  auto* buf = static_cast<PngBuffer*>(png_get_io_ptr(png));
  buf->data.append(reinterpret_cast<const char*>(bytes), n);
}

// Nothing to do, since the bytes already sit in memory.
void pngFlush(png_structp) {}

}  // namespace

void Canvas::savePng(const fs::path& p, const std::string& title) const {
  bool opaque = false;
  auto rgba = straightRgba(surface_, w_, h_, opaque);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  PngBuffer buf;
  // libpng reports errors by jumping back here, so this must be set up before the encoding calls.
  // The structures are released and the error goes on as an exception.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("PNG encoding failed: " + p.string());
  }
  png_set_write_fn(png, &buf, pngWrite, pngFlush);
  png_set_compression_level(png, 9);
  // A picture without any transparency is stored as plain RGB, which drops the alpha channel; the
  // row loop below must pack its bytes to match.
  png_set_IHDR(png, info, static_cast<png_uint_32>(w_), static_cast<png_uint_32>(h_), 8,
               opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::string key = "Title", text = title;
  png_text record{};
  // The text has to be attached before png_write_info, which writes it ahead of the image data. An
  // empty title leaves no record.
  if (!title.empty()) {
    record.compression = PNG_TEXT_COMPRESSION_NONE;
    record.key = key.data();
    record.text = text.data();
    record.text_length = text.size();
    png_set_text(png, info, &record, 1);
  }
  png_write_info(png, info);
  // Sized for four bytes per pixel, which also holds the three-byte rows of an opaque picture.
  std::vector<unsigned char> row(static_cast<std::size_t>(w_) * 4);
  for (int y = 0; y < h_; ++y) {
    const unsigned char* src = rgba.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w_) * 4;
    if (opaque) {
      for (int x = 0; x < w_; ++x) {
        row[static_cast<std::size_t>(x) * 3 + 0] = src[x * 4 + 0];
        row[static_cast<std::size_t>(x) * 3 + 1] = src[x * 4 + 1];
        row[static_cast<std::size_t>(x) * 3 + 2] = src[x * 4 + 2];
      }
    } else {
      std::memcpy(row.data(), src, static_cast<std::size_t>(w_) * 4);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  // The destination is touched only once encoding has succeeded, so an encoding error leaves any
  // earlier file as it was.
  writeFileAtomic(p, buf.data);
}

void Canvas::saveJpeg(const fs::path& p, int quality) const {
  bool opaque = false;
  auto rgba = straightRgba(surface_, w_, h_, opaque);
  jpeg_compress_struct cinfo;
  jpeg_error_mgr jerr;
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  // Given a null buffer, libjpeg allocates and grows its own, and the caller must free it.
  unsigned char* mem = nullptr;
  unsigned long memSize = 0;
  jpeg_mem_dest(&cinfo, &mem, &memSize);
  cinfo.image_width = static_cast<JDIMENSION>(w_);
  cinfo.image_height = static_cast<JDIMENSION>(h_);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // The defaults depend on the input colour space, so that is set first; the quality comes
  // afterwards because the defaults would overwrite it.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<unsigned char> row(static_cast<std::size_t>(w_) * 3);
  // jpeg_write_scanlines advances next_scanline, which is what ends this loop.
  while (cinfo.next_scanline < cinfo.image_height) {
    const unsigned char* src =
        rgba.data() + static_cast<std::size_t>(cinfo.next_scanline) * static_cast<std::size_t>(w_) * 4;
    for (int x = 0; x < w_; ++x) {
      unsigned a = src[x * 4 + 3];
      for (int c = 0; c < 3; ++c) {
        // Blends with white, rounding to nearest: black at alpha 128 gives (0 + 32385 + 127) / 255
        // = 127. Alpha 255 keeps the colour and alpha 0 gives 255.
        unsigned v = (src[x * 4 + c] * a + 255 * (255 - a) + 127) / 255;
        row[static_cast<std::size_t>(x) * 3 + static_cast<std::size_t>(c)] = static_cast<unsigned char>(v);
      }
    }
    JSAMPROW rp = row.data();
    jpeg_write_scanlines(&cinfo, &rp, 1);
  }
  jpeg_finish_compress(&cinfo);
  // The pointer and size are final only after jpeg_finish_compress. Destroying the compressor does
  // not free this buffer, hence the separate free.
  std::string data(reinterpret_cast<const char*>(mem), memSize);
  jpeg_destroy_compress(&cinfo);
  std::free(mem);
  writeFileAtomic(p, data);
}

// Paints this whole canvas onto dst with its top-left corner at (dx, dy), blended by dst's current
// operator and subject to its transform and clip. The save and restore keep dst's own source
// colour.
void Canvas::blitTo(Canvas& dst, double dx, double dy) const {
  cairo_save(dst.cr());
  cairo_set_source_surface(dst.cr(), surface_, dx, dy);
  cairo_paint(dst.cr());
  cairo_restore(dst.cr());
}

void renderSvg(cairo_t* cr, const std::string& svgText, double x, double y, double w, double h) {
  GError* err = nullptr;
  RsvgHandle* handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svgText.data()), svgText.size(), &err);
  if (handle == nullptr) {
    std::string msg = err != nullptr ? err->message : "unknown error";
    if (err != nullptr) g_error_free(err);
    throw std::runtime_error("SVG parse failed: " + msg);
  }
  RsvgRectangle viewport{x, y, w, h};
  gboolean ok = rsvg_handle_render_document(handle, cr, &viewport, &err);
  // Released before the result is checked, so the failure path does not leak the handle.
  g_object_unref(handle);
  if (!ok) {
    std::string msg = err != nullptr ? err->message : "unknown error";
    if (err != nullptr) g_error_free(err);
    throw std::runtime_error("SVG render failed: " + msg);
  }
}

namespace {

// Slot 0 of both arrays is Face::Display and slot 1 is Face::Sans. The mutex guards every member,
// since canvases may be drawn on several threads.
struct Fonts {
  std::mutex mutex;
  FT_Library lib = nullptr;
  cairo_font_face_t* faces[2] = {nullptr, nullptr};
  fs::path files[2];
};

Fonts& fonts() {
  static Fonts f;
  return f;
}

// Opens a face on first use and keeps it from then on. If opening fails the slot stays null, so a
// later call tries again.
cairo_font_face_t* faceFor(Face face) {
  Fonts& f = fonts();
  std::lock_guard<std::mutex> lock(f.mutex);
  int i = face == Face::Display ? 0 : 1;
  if (f.faces[i] == nullptr) {
    if (f.lib == nullptr && FT_Init_FreeType(&f.lib) != 0) throw std::runtime_error("FreeType init failed");
    FT_Face ft = nullptr;
    if (f.files[i].empty() || FT_New_Face(f.lib, f.files[i].c_str(), 0, &ft) != 0)
      throw std::runtime_error("cannot open font " + f.files[i].string());
    // The cairo face uses the FreeType face without owning it, so ft must outlive it; neither is
    // released here.
    f.faces[i] = cairo_ft_font_face_create_for_ft_face(ft, 0);
  }
  return f.faces[i];
}

}  // namespace

// Affects only faces that have not been opened yet; a face already cached keeps its old file.
void setFontFiles(const fs::path& display, const fs::path& sans) {
  Fonts& f = fonts();
  std::lock_guard<std::mutex> lock(f.mutex);
  f.files[0] = display;
  f.files[1] = sans;
}

void useFace(cairo_t* cr, Face face, double size) {
  cairo_set_font_face(cr, faceFor(face));
  cairo_set_font_size(cr, size);
  cairo_font_options_t* opts = cairo_font_options_create();
  // With hinting of shapes and metrics off, widths grow in proportion to the size, which
  // fitTextSize relies on.
  cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(opts, CAIRO_ANTIALIAS_GRAY);
  cairo_set_font_options(cr, opts);
  cairo_font_options_destroy(opts);
}

// Leaves the face and size selected on cr. The text is copied because cairo needs a terminating
// zero, which a string_view does not promise.
double textWidth(cairo_t* cr, std::string_view text, Face face, double size) {
  useFace(cr, face, size);
  std::string t(text);
  cairo_text_extents_t ext;
  cairo_text_extents(cr, t.c_str(), &ext);
  return ext.x_advance;
}

// Scales by proportion: a width of 200 at size 40 with maxWidth 150 gives size 30. Text without
// width keeps the requested size and avoids a division by zero.
double fitTextSize(cairo_t* cr, std::string_view text, Face face, double size, double maxWidth) {
  double w = textWidth(cr, text, face, size);
  if (w <= maxWidth || w <= 0) return size;
  return size * maxWidth / w;
}

double drawTextCentred(cairo_t* cr, std::string_view text, double cx, double cy, Face face, double size,
                       const Rgb& fill, double outline, const Rgb& outlineColour) {
  useFace(cr, face, size);
  std::string t(text);
  cairo_text_extents_t ext;
  cairo_text_extents(cr, t.c_str(), &ext);
  cairo_text_extents_t cap;
  // Measuring a fixed capital keeps the baseline the same whatever letters the text has, so labels
  // with and without descenders line up.
  cairo_text_extents(cr, "H", &cap);
  double x = cx - ext.x_advance / 2.0;
  double y = cy - (cap.y_bearing / 2.0);  // y_bearing is negative: half the cap height below the centre
  cairo_save(cr);
  cairo_new_path(cr);
  cairo_move_to(cr, x, y);
  cairo_text_path(cr, t.c_str());
  if (outline > 0) {
    setSource(cr, outlineColour);
    // A stroke lies half inside the path and the fill then covers that half, so an outline of 3 is
    // stroked 6 wide to show 3. The path is preserved for the fill.
    cairo_set_line_width(cr, outline * 2);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
  }
  setSource(cr, fill);
  cairo_fill(cr);
  cairo_restore(cr);
  return ext.x_advance;
}

// Only adds to the path; the caller fills or strokes it. The radius is capped at half the shorter
// side, so a 100 by 20 box with r = 15 gets 10. Cairo joins successive arcs with the straight
// edges.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  if (r > w / 2) r = w / 2;
  if (r > h / 2) r = h / 2;
  // Without a new sub-path, the first arc would be joined by a line to the current point of an
  // earlier shape.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

void starPath(cairo_t* cr, double cx, double cy, double rOuter, double rInner, int points, double rotation) {
  cairo_new_sub_path(cr);
  for (int i = 0; i < points * 2; ++i) {
    double r = (i % 2 == 0) ? rOuter : rInner;
    // Steps half a point at a time, starting straight up when rotation is 0: five points give ten
    // corners, 36 degrees apart, alternating outer and inner radius.
    double a = rotation - M_PI / 2 + i * M_PI / points;
    double px = cx + r * std::cos(a);
    double py = cy + r * std::sin(a);
    if (i == 0)
      cairo_move_to(cr, px, py);
    else
      cairo_line_to(cr, px, py);
  }
  cairo_close_path(cr);
}

void setSource(cairo_t* cr, const Rgb& c, double a) { cairo_set_source_rgba(cr, c.r, c.g, c.b, a); }

void setVerticalGradient(cairo_t* cr, double y0, double y1, const Rgb& top, const Rgb& bottom) {
  cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
  cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
  cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
  cairo_set_source(cr, p);
  // The context keeps its own reference to the pattern, so the local one can go.
  cairo_pattern_destroy(p);
}

}  // namespace at
