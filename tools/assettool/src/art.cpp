// Backgrounds, buttons, cards, the parent lock and the parents' corner.
#include <cmath>

#include "draw.h"

namespace at {

namespace {

constexpr const char* kArtVersion = "art-7";

// Sizes, in points (the pictures are drawn at 1 pixel per point). The category background is
// 1140 x 768 so that the layouts measured from it fit 1080 x 640, 960 x 640 and 1024 x 768 screens.
constexpr int kBgW = 1140, kBgH = 768;
constexpr int kSelectionW = 1214, kSelectionH = 768;  // 9.68 x 1214 is the strip's width
constexpr int kCategoryButtonW = 722, kCategoryButtonH = 470;
constexpr int kStripH = 88;

std::string fontKey(const Context& ctx) {
  static const std::string key = [&ctx]() {
    Hasher h;
    for (const auto& f : ctx.content.fonts) h.addFile(f.source);
    return h.hex();
  }();
  return key;
}

void add(const Context& ctx, Jobs& jobs, const std::string& rel, const std::string& extraKey,
         std::function<void(const fs::path&)> draw) {
  Job j;
  j.id = "art/" + rel;
  j.outputs = {ctx.out(rel)};
  j.key = Hasher().add(kArtVersion).add(rel).add(extraKey).add(fontKey(ctx)).hex();
  fs::path out = j.outputs[0];
  j.run = [draw, out]() { draw(out); };
  jobs.push_back(std::move(j));
}

std::string colourKey(const Rgb& c) { return format("%.4f,%.4f,%.4f", c.r, c.g, c.b); }

// Faint motifs scattered over a background, avoiding nothing in particular: they stay light.
void confettiMotifs(cairo_t* cr, double w, double h, const Rgb& c, std::uint64_t seed, double alpha) {
  Random rnd(seed);
  for (int i = 0; i < 46; ++i) {
    double x = rnd.range(0, w), y = rnd.range(0, h), r = rnd.range(10, 34);
    int kind = static_cast<int>(rnd.range(0, 3));
    cairo_save(cr);
    setSource(cr, (i % 2 == 0) ? c.lighter(0.55) : c.darker(0.08), alpha);
    if (kind == 0) {
      cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    } else if (kind == 1) {
      starPath(cr, x, y, r, r * 0.45, 5, rnd.range(0, 1));
    } else {
      roundedRect(cr, x - r, y - r * 0.7, 2 * r, 1.4 * r, r * 0.4);
    }
    cairo_fill(cr);
    cairo_restore(cr);
  }
}

void categoryBackground(const Category& cat, const fs::path& out) {
  Canvas c(kBgW, kBgH);
  cairo_t* cr = c.cr();
  Rgb base = cat.colour;
  // Radial glow: light in the middle where the game is played, the category colour at the edges.
  cairo_pattern_t* p = cairo_pattern_create_radial(kBgW / 2.0, kBgH / 2.0, 80, kBgW / 2.0, kBgH / 2.0, kBgW * 0.65);
  Rgb mid = base.lighter(0.55);
  Rgb edge = base.lighter(0.05);
  cairo_pattern_add_color_stop_rgb(p, 0, mid.r, mid.g, mid.b);
  cairo_pattern_add_color_stop_rgb(p, 1, edge.r, edge.g, edge.b);
  cairo_set_source(cr, p);
  cairo_paint(cr);
  cairo_pattern_destroy(p);
  confettiMotifs(cr, kBgW, kBgH, base, static_cast<std::uint64_t>(cat.number) * 7919, 0.35);
  // Grass band at the bottom.
  cairo_move_to(cr, 0, kBgH * 0.9);
  cairo_curve_to(cr, kBgW * 0.3, kBgH * 0.86, kBgW * 0.7, kBgH * 0.94, kBgW, kBgH * 0.88);
  cairo_line_to(cr, kBgW, kBgH);
  cairo_line_to(cr, 0, kBgH);
  cairo_close_path(cr);
  setSource(cr, base.darker(0.12), 0.45);
  cairo_fill(cr);
  c.savePng(out);
}

void strip(const fs::path& out) {
  Canvas c(kBgW, kStripH);
  cairo_t* cr = c.cr();
  cairo_rectangle(cr, 0, 0, kBgW, kStripH - 8);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.82);
  cairo_fill(cr);
  cairo_rectangle(cr, 0, kStripH - 8, kBgW, 8);
  cairo_pattern_t* p = cairo_pattern_create_linear(0, kStripH - 8, 0, kStripH);
  cairo_pattern_add_color_stop_rgba(p, 0, 0, 0, 0, 0.16);
  cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, 0);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  // A thin rainbow ribbon along the lower edge.
  static const char* const kColours[] = {"DD2E44", "F4900C", "FFCC4D", "77B255", "3B88C3", "9266CC"};
  for (int i = 0; i < 6; ++i) {
    cairo_rectangle(cr, i * kBgW / 6.0, kStripH - 13, kBgW / 6.0 + 1, 5);
    setSource(cr, Rgb::hex(kColours[i]), 0.9);
    cairo_fill(cr);
  }
  c.savePng(out);
}

void selectionBackground(const fs::path& out) {
  Canvas c(kSelectionW, kSelectionH);
  landscape(c.cr(), kSelectionW, kSelectionH, Rgb::hex("7CC8F2"), Rgb::hex("8CCB5E"));
  c.saveJpeg(out, 90);
}

void categoryButton(const Context& ctx, const Category& cat, const fs::path& out) {
  Canvas c(kCategoryButtonW, kCategoryButtonH);
  cairo_t* cr = c.cr();
  const double w = kCategoryButtonW, h = kCategoryButtonH;
  panel(cr, 8, 6, w - 16, h - 8, 46, cat.colour.lighter(0.35), {1, 1, 1}, 14);
  // Name plate at the bottom.
  roundedRect(cr, 40, h - 130, w - 80, 92, 40);
  setSource(cr, cat.colour.darker(0.3));
  cairo_fill(cr);
  double size = fitTextSize(cr, cat.name, Face::Display, 64, w - 140);
  drawTextCentred(cr, cat.name, w / 2, h - 86, Face::Display, size, {1, 1, 1}, 3.5, cat.colour.darker(0.6));
  // Three of its pictures.
  const double box = 236;
  const double xs[3] = {w / 2 - 220, w / 2, w / 2 + 220};
  const double ys[3] = {58, 30, 58};
  for (int i = 0; i < 3 && i < static_cast<int>(cat.buttonObjects.size()); ++i) {
    const Object& o = ctx.content.object(cat.number, cat.buttonObjects[static_cast<std::size_t>(i)]);
    drawObject(ctx, cr, o, xs[i] - box / 2, ys[i], box);
  }
  c.savePng(out);
}

// A round icon button of the given diameter with an icon drawn by `icon` around (0, 0).
void iconButton(const fs::path& out, int size, const Rgb& colour, bool pressed,
                const std::function<void(cairo_t*, double)>& icon) {
  Canvas c(size, size);
  cairo_t* cr = c.cr();
  double r = size / 2.0 - 2;
  roundButton(cr, size / 2.0, size / 2.0 - 2, r, colour, pressed);
  cairo_save(cr);
  cairo_translate(cr, size / 2.0, size / 2.0 - 2 + (pressed ? r * 0.04 : 0));
  icon(cr, r * 0.5);
  cairo_restore(cr);
  c.savePng(out);
}

void arrowIcon(cairo_t* cr, double s) {
  cairo_move_to(cr, -0.9 * s, 0);
  cairo_line_to(cr, 0.05 * s, -0.85 * s);
  cairo_line_to(cr, 0.05 * s, -0.35 * s);
  cairo_line_to(cr, 0.85 * s, -0.35 * s);
  cairo_line_to(cr, 0.85 * s, 0.35 * s);
  cairo_line_to(cr, 0.05 * s, 0.35 * s);
  cairo_line_to(cr, 0.05 * s, 0.85 * s);
  cairo_close_path(cr);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_width(cr, 0.18 * s);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_stroke_preserve(cr);
  cairo_fill(cr);
}

void speakerIcon(cairo_t* cr, double s) {
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_move_to(cr, -0.85 * s, -0.3 * s);
  cairo_line_to(cr, -0.45 * s, -0.3 * s);
  cairo_line_to(cr, 0.05 * s, -0.75 * s);
  cairo_line_to(cr, 0.05 * s, 0.75 * s);
  cairo_line_to(cr, -0.45 * s, 0.3 * s);
  cairo_line_to(cr, -0.85 * s, 0.3 * s);
  cairo_close_path(cr);
  cairo_fill(cr);
  cairo_set_line_width(cr, 0.16 * s);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_arc(cr, 0.1 * s, 0, 0.4 * s, -0.9, 0.9);
  cairo_stroke(cr);
  cairo_arc(cr, 0.1 * s, 0, 0.72 * s, -0.85, 0.85);
  cairo_stroke(cr);
}

void crossIcon(cairo_t* cr, double s) {
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_set_line_width(cr, 0.32 * s);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_move_to(cr, -0.55 * s, -0.55 * s);
  cairo_line_to(cr, 0.55 * s, 0.55 * s);
  cairo_move_to(cr, 0.55 * s, -0.55 * s);
  cairo_line_to(cr, -0.55 * s, 0.55 * s);
  cairo_stroke(cr);
}

void infoIcon(cairo_t* cr, double s) {
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_arc(cr, 0, -0.6 * s, 0.18 * s, 0, 2 * M_PI);
  cairo_fill(cr);
  roundedRect(cr, -0.16 * s, -0.25 * s, 0.32 * s, 1.0 * s, 0.12 * s);
  cairo_fill(cr);
}

void playIcon(cairo_t* cr, double s) {
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_move_to(cr, -0.5 * s, -0.8 * s);
  cairo_line_to(cr, 0.85 * s, 0);
  cairo_line_to(cr, -0.5 * s, 0.8 * s);
  cairo_close_path(cr);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_width(cr, 0.25 * s);
  cairo_stroke_preserve(cr);
  cairo_fill(cr);
}

void shieldIcon(cairo_t* cr, double s) {
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_move_to(cr, 0, -0.9 * s);
  cairo_curve_to(cr, 0.4 * s, -0.7 * s, 0.7 * s, -0.7 * s, 0.8 * s, -0.65 * s);
  cairo_curve_to(cr, 0.8 * s, 0.1 * s, 0.5 * s, 0.6 * s, 0, 0.92 * s);
  cairo_curve_to(cr, -0.5 * s, 0.6 * s, -0.8 * s, 0.1 * s, -0.8 * s, -0.65 * s);
  cairo_curve_to(cr, -0.7 * s, -0.7 * s, -0.4 * s, -0.7 * s, 0, -0.9 * s);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0.3, 0.55, 0.35);
  cairo_set_line_width(cr, 0.16 * s);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_move_to(cr, -0.35 * s, 0.02 * s);
  cairo_line_to(cr, -0.05 * s, 0.3 * s);
  cairo_line_to(cr, 0.4 * s, -0.25 * s);
  cairo_stroke(cr);
}

void appsIcon(cairo_t* cr, double s) {
  cairo_set_source_rgb(cr, 1, 1, 1);
  for (int i = 0; i < 4; ++i) {
    double x = (i % 2 == 0 ? -0.75 : 0.08) * s, y = (i < 2 ? -0.75 : 0.08) * s;
    roundedRect(cr, x, y, 0.67 * s, 0.67 * s, 0.16 * s);
    cairo_fill(cr);
  }
}

// A card of the card games: a rounded rectangle with a border.
void card(const fs::path& out, int w, int h, const Rgb& fill, const Rgb& border, double borderWidth, bool glow) {
  Canvas c(w, h);
  cairo_t* cr = c.cr();
  if (glow) {
    for (int i = 6; i >= 1; --i) {
      roundedRect(cr, 6 - i, 6 - i, w - 12 + 2 * i, h - 12 + 2 * i, 30 + i);
      setSource(cr, border, 0.07);
      cairo_fill(cr);
    }
  }
  panel(cr, 6, 6, w - 12, h - 10, 28, fill, border, borderWidth);
  c.savePng(out);
}

void cardBack(const fs::path& out, int w, int h, const Rgb& colour, std::uint64_t seed) {
  Canvas c(w, h);
  cairo_t* cr = c.cr();
  panel(cr, 6, 6, w - 12, h - 10, 28, colour, {1, 1, 1}, 10);
  cairo_save(cr);
  roundedRect(cr, 16, 16, w - 32, h - 30, 20);
  cairo_clip(cr);
  Random rnd(seed);
  for (int i = 0; i < 26; ++i) {
    starPath(cr, rnd.range(16, w - 16), rnd.range(16, h - 16), rnd.range(8, 20), rnd.range(4, 8), 5, rnd.range(0, 1));
    setSource(cr, colour.lighter(0.35), 0.7);
    cairo_fill(cr);
  }
  cairo_restore(cr);
  // A big friendly question mark, symmetric enough to read when the card turns.
  cairo_arc(cr, w / 2.0, h / 2.0, 62, 0, 2 * M_PI);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.92);
  cairo_fill(cr);
  drawTextCentred(cr, "?", w / 2.0, h / 2.0, Face::Display, 100, colour.darker(0.15));
  c.savePng(out);
}

void pill(const fs::path& out, int w, int h, const Rgb& fill, const Rgb& border, const std::string& label, Face face,
          const Rgb& text) {
  Canvas c(w, h);
  cairo_t* cr = c.cr();
  panel(cr, 3, 3, w - 6, h - 4, (h - 8) / 2.0, fill, border, 5);
  if (!label.empty()) {
    double size = fitTextSize(cr, label, face, h * 0.34, w - 40);
    drawTextCentred(cr, label, w / 2.0, (h - 4) / 2.0, face, size, text);
  }
  c.savePng(out);
}

// The option frame of the question game: a white ring that the game tints with the option colour.
void optionBorder(const fs::path& out, int w, int h) {
  Canvas c(w, h);
  cairo_t* cr = c.cr();
  roundedRect(cr, 2, 2, w - 4, h - 4, (h - 4) / 2.0);
  roundedRect(cr, 10, 10, w - 20, h - 20, (h - 20) / 2.0);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_fill(cr);
  c.savePng(out);
}

void mainMenuBackground(const fs::path& out, bool splash) {
  Canvas c(kBgW, kBgH);
  cairo_t* cr = c.cr();
  landscape(cr, kBgW, kBgH, Rgb::hex("8FD3F5"), Rgb::hex("9BD26A"));
  confettiMotifs(cr, kBgW, kBgH * 0.6, Rgb::hex("FFFFFF"), splash ? 11 : 17, 0.25);
  // The title sits in the upper middle of the area every screen shape shows.
  double y = splash ? kBgH / 2.0 : kBgH / 2.0 - 120;
  titleLettering(cr, kBgW / 2.0, y, splash ? 150 : 130);
  if (splash) {
    drawTextCentred(cr, "pictures  *  puzzles  *  words", kBgW / 2.0, y + 110, Face::Display, 36, Rgb::hex("3B5E7A"));
  }
  c.savePng(out);
}

void showcase(const Context& ctx, int n, const fs::path& out) {
  const App& app = ctx.content.app(n);
  Canvas c(250, 180);
  cairo_t* cr = c.cr();
  panel(cr, 4, 4, 242, 172, 26, app.colour.lighter(0.2), {1, 1, 1}, 6);
  drawObject(ctx, cr, ctx.content.object(app.iconCategory, app.iconObject), 75, 16, 100);
  double size = fitTextSize(cr, app.title, Face::Display, 30, 220);
  drawTextCentred(cr, app.title, 125, 140, Face::Display, size, {1, 1, 1}, 2.5, app.colour.darker(0.4));
  c.savePng(out, app.title);
}

void holder(const fs::path& out) {
  Canvas c(270, 200);
  cairo_t* cr = c.cr();
  panel(cr, 2, 2, 266, 196, 32, Rgb::hex("FFF6D8"), Rgb::hex("F4900C"), 7);
  c.savePng(out);
}

void digitButton(int digit, bool pressed, const fs::path& out) {
  const int s = 84;
  Canvas c(s, s);
  cairo_t* cr = c.cr();
  Rgb blue = Rgb::hex("2E86DE");
  roundedRect(cr, 2, 6, s - 4, s - 8, 18);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.2);
  cairo_fill(cr);
  double dy = pressed ? 3 : 0;
  roundedRect(cr, 2, 2 + dy, s - 4, s - 8, 18);
  setVerticalGradient(cr, 2, s - 6, pressed ? blue.darker(0.15) : blue.lighter(0.2),
                      pressed ? blue.darker(0.35) : blue.darker(0.1));
  cairo_fill(cr);
  if (digit > 0) drawTextCentred(cr, std::to_string(digit), s / 2.0, s / 2.0 - 2 + dy, Face::Sans, 46, {1, 1, 1});
  c.savePng(out);
}

void entryBox(const fs::path& out) {
  const int s = 84;
  Canvas c(s, s);
  cairo_t* cr = c.cr();
  roundedRect(cr, 3, 3, s - 6, s - 8, 16);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_fill_preserve(cr);
  cairo_set_line_width(cr, 4);
  setSource(cr, Rgb::hex("2E86DE"));
  cairo_stroke(cr);
  c.savePng(out);
}

void lockPanel(const fs::path& out) {
  const int w = 480, h = 610;
  Canvas c(w, h);
  cairo_t* cr = c.cr();
  panel(cr, 4, 4, w - 8, h - 6, 36, Rgb::hex("F3F8FE"), Rgb::hex("2E86DE"), 10);
  drawTextCentred(cr, "FOR GROWN-UPS", w / 2.0, 44, Face::Sans, 26, Rgb::hex("2E86DE"));
  c.savePng(out);
}

void focusBackground(int k, const fs::path& out) {
  static const char* const kTitles[6] = {"Fun and engagement",    "Language skills", "Cognitive skills",
                                         "Hand-eye coordination", "Concentration",   "Active learners"};
  static const char* const kLines[6][2] = {
      {"Bright pictures, friendly voices and", "happy celebrations keep play joyful."},
      {"Every object and instruction is spoken,", "building words from the very first tap."},
      {"Sorting, matching and spotting differences", "train memory and reasoning."},
      {"Dragging jigsaw pieces and tapping cards", "strengthen fine motor control."},
      {"Short games with one clear goal help", "children focus for longer."},
      {"Children explore at their own pace and", "learn by doing, not by watching."}};
  static const char* const kColours[6] = {"F4900C", "3B88C3", "9266CC", "77B255", "E75480", "1CA5A5"};
  Canvas c(kBgW, kBgH);
  cairo_t* cr = c.cr();
  Rgb col = Rgb::hex(kColours[k - 1]);
  setVerticalGradient(cr, 0, kBgH, col.lighter(0.75), col.lighter(0.45));
  cairo_paint(cr);
  confettiMotifs(cr, kBgW, kBgH, col, static_cast<std::uint64_t>(k) * 31, 0.18);
  // The middle card; the six area buttons sit around it.
  const double cw = 430, ch = 270;
  panel(cr, kBgW / 2.0 - cw / 2, kBgH / 2.0 - ch / 2 - 10, cw, ch, 30, {1, 1, 1}, col, 6);
  drawTextCentred(cr, kTitles[k - 1], kBgW / 2.0, kBgH / 2.0 - 70, Face::Sans, 30, col.darker(0.25));
  for (int i = 0; i < 2; ++i)
    drawTextCentred(cr, kLines[k - 1][i], kBgW / 2.0, kBgH / 2.0 - 12 + i * 34, Face::Sans,
                    fitTextSize(cr, kLines[k - 1][i], Face::Sans, 19, cw - 40), Rgb::hex("555555"));
  c.savePng(out);
}

void focusButton(int k, bool selected, const fs::path& out) {
  static const char* const kLabels[6] = {"FUN", "LANGUAGE", "THINKING", "HAND-EYE", "FOCUS", "ACTIVE"};
  static const char* const kColours[6] = {"F4900C", "3B88C3", "9266CC", "77B255", "E75480", "1CA5A5"};
  Rgb col = Rgb::hex(kColours[k - 1]);
  if (selected)
    pill(out, 210, 86, col, {1, 1, 1}, kLabels[k - 1], Face::Sans, {1, 1, 1});
  else
    pill(out, 210, 86, {1, 1, 1}, col, kLabels[k - 1], Face::Sans, col.darker(0.1));
}

void moreAppsBackground(const fs::path& out) {
  Canvas c(kBgW, kBgH);
  cairo_t* cr = c.cr();
  setVerticalGradient(cr, 0, kBgH, Rgb::hex("CFEAFB"), Rgb::hex("8FCDF2"));
  cairo_paint(cr);
  confettiMotifs(cr, kBgW, kBgH, Rgb::hex("3B88C3"), 97, 0.12);
  c.savePng(out);
}

void banner(const Context& ctx, int n, const fs::path& out) {
  const App& app = ctx.content.app(n);
  const int w = 680, h = 150;
  Canvas c(w, h);
  cairo_t* cr = c.cr();
  panel(cr, 3, 3, w - 6, h - 4, 26, {1, 1, 1}, app.colour, 5);
  roundedRect(cr, 18, 16, 112, 112, 24);
  setSource(cr, app.colour.lighter(0.3));
  cairo_fill(cr);
  drawObject(ctx, cr, ctx.content.object(app.iconCategory, app.iconObject), 26, 24, 96);
  useFace(cr, Face::Sans, 34);
  drawTextCentred(cr, app.title, 150 + textWidth(cr, app.title, Face::Sans, 34) / 2, 52, Face::Sans, 34,
                  app.colour.darker(0.3));
  drawTextCentred(cr, app.tagline, 150 + textWidth(cr, app.tagline, Face::Sans, 22) / 2, 92, Face::Sans, 22,
                  Rgb::hex("666666"));
  for (int i = 0; i < 5; ++i) {
    starPath(cr, 162 + i * 26, 122, 10, 4.5, 5, 0);
    setSource(cr, Rgb::hex("FFB000"));
    cairo_fill(cr);
  }
  c.savePng(out, app.title);
}

void downloadButton(const fs::path& out) {
  pill(out, 150, 58, Rgb::hex("43A047"), {1, 1, 1}, "GET", Face::Sans, {1, 1, 1});
}

}  // namespace

void addArtJobs(const Context& ctx, Jobs& jobs) {
  for (const auto& cat : ctx.content.categories) {
    const Category* cp = &cat;
    add(ctx, jobs, format("bg/bg_category_%d.png", cat.number), colourKey(cat.colour),
        [cp](const fs::path& out) { categoryBackground(*cp, out); });
    Hasher h;
    h.add(cat.name).add(colourKey(cat.colour));
    for (int o : cat.buttonObjects) pictureSvg(ctx, ctx.content.object(cat.number, o).picture, &h, nullptr);
    add(ctx, jobs, format("selection/bn_category_%d.png", cat.number), h.hex(),
        [&ctx, cp](const fs::path& out) { categoryButton(ctx, *cp, out); });
  }
  add(ctx, jobs, "bg/bg_strip.png", "", strip);
  add(ctx, jobs, "selection/bg_selection.jpg", "", selectionBackground);

  Rgb orange = Rgb::hex("F4900C"), green = Rgb::hex("43A047"), blue = Rgb::hex("2E86DE"), red = Rgb::hex("E53935");
  add(ctx, jobs, "common/bn_back_1.png", "",
      [orange](const fs::path& o) { iconButton(o, 90, orange, false, arrowIcon); });
  add(ctx, jobs, "common/bn_back_2.png", "",
      [orange](const fs::path& o) { iconButton(o, 90, orange, true, arrowIcon); });
  add(ctx, jobs, "common/bn_repeat_1.png", "",
      [green](const fs::path& o) { iconButton(o, 90, green, false, speakerIcon); });

  // Big-or-small and odd-one-out cards (300 x 236), match-the-pairs cards (340 x 300).
  add(ctx, jobs, "common/bn_card_1.png", "252", [](const fs::path& o) {
    card(o, 300, 252, {1, 1, 1}, Rgb::hex("F6C445"), 7, false);
  });
  add(ctx, jobs, "common/bn_card_2.png", "252",
      [](const fs::path& o) { card(o, 300, 252, Rgb::hex("E8F8E0"), Rgb::hex("43A047"), 10, true); });
  add(ctx, jobs, "common/bn_card_3.png", "252",
      [](const fs::path& o) { card(o, 300, 252, Rgb::hex("FDE4E4"), Rgb::hex("E53935"), 10, false); });
  add(ctx, jobs, "common/bn_card_0.png", "", [](const fs::path& o) { cardBack(o, 340, 300, Rgb::hex("3B88C3"), 5); });
  add(ctx, jobs, "common/bn_card2_0.png", "", [](const fs::path& o) { cardBack(o, 340, 300, Rgb::hex("9266CC"), 9); });
  add(ctx, jobs, "common/bn_card_1new.png", "", [](const fs::path& o) {
    card(o, 340, 300, {1, 1, 1}, Rgb::hex("F6C445"), 8, false);
  });
  add(ctx, jobs, "common/bn_card_2new.png", "",
      [](const fs::path& o) { card(o, 340, 300, Rgb::hex("E8F8E0"), Rgb::hex("43A047"), 10, false); });
  add(ctx, jobs, "common/bn_card_3new.png", "",
      [](const fs::path& o) { card(o, 340, 300, Rgb::hex("FDE4E4"), Rgb::hex("E53935"), 10, false); });
  add(ctx, jobs, "common/card.png", "",
      [](const fs::path& o) { card(o, 340, 300, Rgb::hex("FFF9E6"), Rgb::hex("43A047"), 8, false); });
  add(ctx, jobs, "common/bn_categories_1.png", "", [](const fs::path& o) {
    pill(o, 440, 100, {1, 1, 1}, Rgb::hex("E1E8ED"), "", Face::Display, {0, 0, 0});
  });
  add(ctx, jobs, "common/bn_categories_border.png", "", [](const fs::path& o) { optionBorder(o, 440, 100); });

  // Splash and main menu.
  add(ctx, jobs, "mainMenu/bg_splash.png", "", [](const fs::path& o) { mainMenuBackground(o, true); });
  add(ctx, jobs, "mainMenu/bg_mainMenu.png", "", [](const fs::path& o) { mainMenuBackground(o, false); });
  // The menu stands the play button 1.2 of its heights below the middle; at 140 it stays whole,
  // pulsing to 1.1, on the shortest screens (500 points high).
  constexpr int kPlaySize = 140;
  add(ctx, jobs, "mainMenu/bn_play.png", std::to_string(kPlaySize),
      [green](const fs::path& o) { iconButton(o, kPlaySize, green, false, playIcon); });
  add(ctx, jobs, "mainMenu/bn_info.png", "", [blue](const fs::path& o) { iconButton(o, 90, blue, false, infoIcon); });
  add(ctx, jobs, "mainMenu/holder.png", "", holder);
  add(ctx, jobs, "mainMenu/luluRemy.png", "", [](const fs::path& o) {
    Canvas c(400, 340);
    drawCharacter(c.cr(), Character::Remy, 120, 330, 300, 0.25, 0.6);
    drawCharacter(c.cr(), Character::Lulu, 285, 332, 310, 0.75, 0.6);
    c.savePng(o);
  });
  // One table of the ten apps draws both their banners and their showcase pictures.
  for (const App& app : ctx.content.apps) {
    const int n = app.row;
    Hasher h;
    h.add(app.title).add(app.tagline).add(colourKey(app.colour));
    pictureSvg(ctx, ctx.content.object(app.iconCategory, app.iconObject).picture, &h, nullptr);
    add(ctx, jobs, format("mainMenu/appShowcase/appShowcase_%d.png", n), h.hex(),
        [&ctx, n](const fs::path& o) { showcase(ctx, n, o); });
    add(ctx, jobs, format("0_moreSection/apps/ma_%d.png", n), h.hex(),
        [&ctx, n](const fs::path& o) { banner(ctx, n, o); });
    add(ctx, jobs, format("0_moreSection/buttons/bn_download_%d.png", n), "",
        [](const fs::path& o) { downloadButton(o); });
  }

  // Parent lock.
  add(ctx, jobs, "0_childLock/base/bg_black.png", "", [](const fs::path& o) {
    Canvas c(kBgW / 2, kBgH / 2);
    cairo_set_source_rgba(c.cr(), 0, 0, 0, 0.62);
    cairo_paint(c.cr());
    c.savePng(o);
  });
  add(ctx, jobs, "0_childLock/base/base_blue.png", "", lockPanel);
  add(ctx, jobs, "0_childLock/bn_close/bn_close_0.png", "",
      [red](const fs::path& o) { iconButton(o, 76, red, false, crossIcon); });
  add(ctx, jobs, "0_childLock/bn_close/bn_close_1.png", "",
      [red](const fs::path& o) { iconButton(o, 76, red, true, crossIcon); });
  add(ctx, jobs, "0_childLock/bn_blue/bn_blue_0.png", "", entryBox);
  for (int d = 1; d <= 9; ++d) {
    add(ctx, jobs, format("0_childLock/bn_blue/bn_blue_%d_0.png", d), "",
        [d](const fs::path& o) { digitButton(d, false, o); });
    add(ctx, jobs, format("0_childLock/bn_blue/bn_blue_%d_1.png", d), "",
        [d](const fs::path& o) { digitButton(d, true, o); });
  }

  // Parents' corner.
  for (int k = 1; k <= 6; ++k) {
    add(ctx, jobs, format("0_moreSection/bgs/bg_focusArea_%d.png", k), "",
        [k](const fs::path& o) { focusBackground(k, o); });
    add(ctx, jobs, format("0_moreSection/buttons/bn_focusArea_%d_0.png", k), "",
        [k](const fs::path& o) { focusButton(k, false, o); });
    add(ctx, jobs, format("0_moreSection/buttons/bn_focusArea_%d_1.png", k), "",
        [k](const fs::path& o) { focusButton(k, true, o); });
  }
  add(ctx, jobs, "0_moreSection/bgs/bg_moreApps.png", "", moreAppsBackground);
  add(ctx, jobs, "0_moreSection/buttons/bn_privacy.png", "",
      [green](const fs::path& o) { iconButton(o, 90, green, false, shieldIcon); });
  add(ctx, jobs, "0_moreSection/buttons/bn_more.png", "",
      [orange](const fs::path& o) { iconButton(o, 90, orange, false, appsIcon); });
  add(ctx, jobs, "0_moreSection/buttons/bn_info.png", "",
      [blue](const fs::path& o) { iconButton(o, 90, blue, false, infoIcon); });
  add(ctx, jobs, "0_moreSection/buttons/bn_close.png", "",
      [red](const fs::path& o) { iconButton(o, 90, red, false, crossIcon); });
}

}  // namespace at
