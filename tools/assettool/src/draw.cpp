#include "draw.h"

#include <cmath>

namespace at {

void roundButton(cairo_t* cr, double cx, double cy, double r, const Rgb& colour, bool pressed) {
  cairo_save(cr);
  // Shadow below.
  cairo_arc(cr, cx, cy + r * 0.08, r, 0, 2 * M_PI);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.22);
  cairo_fill(cr);
  double rr = r * 0.94;
  double dy = pressed ? r * 0.04 : 0;
  // White rim.
  cairo_arc(cr, cx, cy + dy - r * 0.02, rr, 0, 2 * M_PI);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_fill(cr);
  // Face with a top-lit gradient.
  Rgb top = pressed ? colour.darker(0.12) : colour.lighter(0.18);
  Rgb bottom = pressed ? colour.darker(0.3) : colour.darker(0.12);
  cairo_arc(cr, cx, cy + dy - r * 0.02, rr * 0.86, 0, 2 * M_PI);
  setVerticalGradient(cr, cy - rr, cy + rr, top, bottom);
  cairo_fill(cr);
  // Gloss.
  cairo_save(cr);
  cairo_translate(cr, cx, cy + dy - rr * 0.38);
  cairo_scale(cr, 1.0, 0.55);
  cairo_arc(cr, 0, 0, rr * 0.6, 0, 2 * M_PI);
  cairo_restore(cr);
  cairo_set_source_rgba(cr, 1, 1, 1, pressed ? 0.12 : 0.25);
  cairo_fill(cr);
  cairo_restore(cr);
}

void panel(cairo_t* cr, double x, double y, double w, double h, double r, const Rgb& fill, const Rgb& border,
           double borderWidth) {
  cairo_save(cr);
  roundedRect(cr, x + 2, y + 6, w - 4, h - 6, r);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.18);
  cairo_fill(cr);
  roundedRect(cr, x, y, w, h - 6, r);
  setSource(cr, border);
  cairo_fill(cr);
  roundedRect(cr, x + borderWidth, y + borderWidth, w - 2 * borderWidth, h - 6 - 2 * borderWidth,
              r - borderWidth * 0.7);
  setSource(cr, fill);
  cairo_fill(cr);
  cairo_restore(cr);
}

void cloud(cairo_t* cr, double cx, double cy, double s, double alpha) {
  cairo_save(cr);
  cairo_set_source_rgba(cr, 1, 1, 1, alpha);
  cairo_new_path(cr);
  cairo_arc(cr, cx - 0.9 * s, cy + 0.1 * s, 0.55 * s, 0, 2 * M_PI);
  cairo_new_sub_path(cr);
  cairo_arc(cr, cx - 0.2 * s, cy - 0.25 * s, 0.75 * s, 0, 2 * M_PI);
  cairo_new_sub_path(cr);
  cairo_arc(cr, cx + 0.7 * s, cy, 0.6 * s, 0, 2 * M_PI);
  cairo_new_sub_path(cr);
  roundedRect(cr, cx - 1.45 * s, cy, 2.75 * s, 0.62 * s, 0.3 * s);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  cairo_fill(cr);
  cairo_restore(cr);
}

void landscape(cairo_t* cr, double w, double h, const Rgb& sky, const Rgb& hills) {
  setVerticalGradient(cr, 0, h, sky.darker(0.05), sky.lighter(0.55));
  cairo_paint(cr);
  // Sun.
  cairo_arc(cr, w * 0.86, h * 0.16, h * 0.07, 0, 2 * M_PI);
  cairo_set_source_rgba(cr, 1.0, 0.93, 0.55, 0.9);
  cairo_fill(cr);
  cloud(cr, w * 0.16, h * 0.14, h * 0.06, 0.9);
  cloud(cr, w * 0.52, h * 0.1, h * 0.045, 0.8);
  cloud(cr, w * 0.72, h * 0.28, h * 0.05, 0.75);
  // Two rows of rolling hills.
  Rgb back = hills.lighter(0.3);
  cairo_move_to(cr, 0, h * 0.78);
  cairo_curve_to(cr, w * 0.25, h * 0.66, w * 0.45, h * 0.74, w * 0.62, h * 0.7);
  cairo_curve_to(cr, w * 0.8, h * 0.66, w * 0.92, h * 0.7, w, h * 0.68);
  cairo_line_to(cr, w, h);
  cairo_line_to(cr, 0, h);
  cairo_close_path(cr);
  setSource(cr, back);
  cairo_fill(cr);
  cairo_move_to(cr, 0, h * 0.86);
  cairo_curve_to(cr, w * 0.2, h * 0.8, w * 0.38, h * 0.84, w * 0.55, h * 0.82);
  cairo_curve_to(cr, w * 0.75, h * 0.79, w * 0.88, h * 0.86, w, h * 0.82);
  cairo_line_to(cr, w, h);
  cairo_line_to(cr, 0, h);
  cairo_close_path(cr);
  setSource(cr, hills);
  cairo_fill(cr);
}

namespace {

void limb(cairo_t* cr, double x0, double y0, double len, double angleDeg, double width, const Rgb& c, double& ex,
          double& ey) {
  double a = angleDeg * M_PI / 180.0;
  ex = x0 + len * std::sin(a);
  ey = y0 + len * std::cos(a);
  cairo_save(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, width);
  setSource(cr, c);
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, ex, ey);
  cairo_stroke(cr);
  cairo_restore(cr);
}

void disc(cairo_t* cr, double x, double y, double r, const Rgb& c, double a = 1.0) {
  cairo_arc(cr, x, y, r, 0, 2 * M_PI);
  setSource(cr, c, a);
  cairo_fill(cr);
}

void ellipse(cairo_t* cr, double x, double y, double rx, double ry, const Rgb& c) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, rx, ry);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
  setSource(cr, c);
  cairo_fill(cr);
}

void face(cairo_t* cr, double hx, double hy, double s, double blink) {
  Rgb dark = Rgb::hex("3A2A20");
  // Eyes.
  for (int side = -1; side <= 1; side += 2) {
    double ex = hx + side * 0.34 * s;
    double ey = hy - 0.02 * s;
    ellipse(cr, ex, ey, 0.12 * s, 0.15 * s * (1.0 - 0.85 * blink), {1, 1, 1});
    ellipse(cr, ex + 0.02 * s, ey + 0.02 * s, 0.075 * s, 0.095 * s * (1.0 - 0.85 * blink), dark);
    disc(cr, ex + 0.045 * s, ey - 0.03 * s, 0.025 * s, {1, 1, 1});
    // Cheeks.
    disc(cr, hx + side * 0.52 * s, hy + 0.24 * s, 0.1 * s, Rgb::hex("FF8FA3"), 0.6);
  }
  // Smile.
  cairo_save(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, 0.06 * s);
  setSource(cr, dark);
  cairo_arc(cr, hx, hy + 0.16 * s, 0.2 * s, 0.15 * M_PI, 0.85 * M_PI);
  cairo_stroke(cr);
  cairo_restore(cr);
}

void drawKid(cairo_t* cr, bool girl, double cx, double baseY, double height, double phase, double dance) {
  double s = height / 3.9;  // head radius unit
  double beat = std::sin(2 * M_PI * phase);
  double beat2 = std::sin(4 * M_PI * phase);
  double bounce = dance * std::fabs(beat2) * 0.12 * s;
  double sway = dance * beat * 6.0;  // degrees
  Rgb skin = girl ? Rgb::hex("FFD3B0") : Rgb::hex("E8B48A");
  Rgb hair = girl ? Rgb::hex("8A4B1F") : Rgb::hex("2F2118");
  Rgb top = girl ? Rgb::hex("F25C8A") : Rgb::hex("3B88C3");
  Rgb legs = girl ? Rgb::hex("FFD3B0") : Rgb::hex("2E5E8C");
  Rgb shoes = girl ? Rgb::hex("DD2E44") : Rgb::hex("F4900C");

  double hipY = baseY - 1.05 * s - bounce;
  double shoulderY = hipY - 1.05 * s;
  cairo_save(cr);
  cairo_translate(cr, cx, hipY);
  cairo_rotate(cr, sway * M_PI / 180.0 * 0.5);
  cairo_translate(cr, -cx, -hipY);

  // Legs: step from side to side.
  double ex, ey;
  double legSwing = dance * beat * 18.0;
  for (int side = -1; side <= 1; side += 2) {
    double a = side * 8.0 + (side < 0 ? legSwing : -legSwing) * 0.6;
    limb(cr, cx + side * 0.22 * s, hipY, 0.95 * s + bounce, a, 0.3 * s, legs, ex, ey);
    ellipse(cr, ex + side * 0.08 * s, ey + 0.05 * s, 0.24 * s, 0.13 * s, shoes);
  }
  // Arms: wave up and down in turn.
  for (int side = -1; side <= 1; side += 2) {
    double up = dance * (side < 0 ? (0.5 + 0.5 * beat) : (0.5 - 0.5 * beat));
    double a = side * (25.0 + 120.0 * up);
    limb(cr, cx + side * 0.42 * s, shoulderY + 0.15 * s, 0.85 * s, a, 0.26 * s, skin, ex, ey);
    disc(cr, ex, ey, 0.16 * s, skin);
  }
  // Body: a dress or a t-shirt.
  cairo_new_path(cr);
  if (girl) {
    cairo_move_to(cr, cx - 0.4 * s, shoulderY);
    cairo_line_to(cr, cx + 0.4 * s, shoulderY);
    cairo_line_to(cr, cx + 0.78 * s, hipY + 0.25 * s);
    cairo_curve_to(cr, cx + 0.3 * s, hipY + 0.38 * s, cx - 0.3 * s, hipY + 0.38 * s, cx - 0.78 * s, hipY + 0.25 * s);
    cairo_close_path(cr);
  } else {
    roundedRect(cr, cx - 0.48 * s, shoulderY, 0.96 * s, 1.1 * s, 0.2 * s);
  }
  setSource(cr, top);
  cairo_fill(cr);
  if (girl) {
    // Dots on the dress.
    for (int i = 0; i < 5; ++i)
      disc(cr, cx + (i - 2) * 0.26 * s, hipY - 0.05 * s + (i % 2) * 0.18 * s, 0.07 * s, {1, 1, 1}, 0.8);
  } else {
    // Star on the shirt.
    starPath(cr, cx, shoulderY + 0.5 * s, 0.24 * s, 0.1 * s, 5, 0);
    setSource(cr, Rgb::hex("FFCC4D"));
    cairo_fill(cr);
    roundedRect(cr, cx - 0.5 * s, hipY - 0.12 * s, 1.0 * s, 0.42 * s, 0.1 * s);
    setSource(cr, legs);
    cairo_fill(cr);
  }
  // Head, tilting with the beat.
  double hx = cx;
  double hy = shoulderY - 0.72 * s;
  cairo_save(cr);
  cairo_translate(cr, hx, shoulderY);
  cairo_rotate(cr, dance * beat * 0.12);
  cairo_translate(cr, -hx, -shoulderY);
  if (girl) {
    // Pigtails behind the head.
    double swing = dance * beat * 0.12 * s;
    disc(cr, hx - 0.85 * s, hy + 0.05 * s + swing, 0.3 * s, hair);
    disc(cr, hx + 0.85 * s, hy + 0.05 * s - swing, 0.3 * s, hair);
    disc(cr, hx - 0.68 * s, hy - 0.12 * s, 0.1 * s, Rgb::hex("FFCC4D"));
    disc(cr, hx + 0.68 * s, hy - 0.12 * s, 0.1 * s, Rgb::hex("FFCC4D"));
  }
  disc(cr, hx, hy, 0.72 * s, skin);
  // Hair on top.
  cairo_new_path(cr);
  cairo_arc(cr, hx, hy, 0.74 * s, M_PI * 1.02, M_PI * 1.98);
  cairo_curve_to(cr, hx + 0.5 * s, hy - 0.35 * s, hx + 0.1 * s, hy - 0.2 * s, hx - 0.1 * s, hy - 0.42 * s);
  cairo_curve_to(cr, hx - 0.3 * s, hy - 0.2 * s, hx - 0.6 * s, hy - 0.3 * s, hx - 0.74 * s, hy - 0.02 * s);
  cairo_close_path(cr);
  setSource(cr, hair);
  cairo_fill(cr);
  if (!girl) {
    // Cap with a peak.
    cairo_new_path(cr);
    cairo_arc(cr, hx, hy - 0.22 * s, 0.66 * s, M_PI, 2 * M_PI);
    cairo_close_path(cr);
    setSource(cr, Rgb::hex("DD2E44"));
    cairo_fill(cr);
    ellipse(cr, hx + 0.55 * s, hy - 0.22 * s, 0.45 * s, 0.1 * s, Rgb::hex("BE1931"));
  }
  double blink = (phase > 0.46 && phase < 0.54) ? 1.0 : 0.0;
  face(cr, hx, hy + 0.08 * s, s, blink * dance);
  cairo_restore(cr);
  cairo_restore(cr);
}

void drawPuppy(cairo_t* cr, double cx, double baseY, double height, double phase, double dance) {
  double s = height / 3.5;
  double beat = std::sin(2 * M_PI * phase);
  double hop = dance * std::fabs(std::sin(2 * M_PI * phase)) * 0.18 * s;
  Rgb fur = Rgb::hex("C68642");
  Rgb light = Rgb::hex("F3D2A2");
  Rgb dark = Rgb::hex("6B3E1E");
  double hipY = baseY - 0.95 * s - hop;
  double ex, ey;
  // Tail wagging.
  cairo_save(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, 0.22 * s);
  setSource(cr, fur);
  double wag = dance * std::sin(6 * M_PI * phase) * 0.3;
  cairo_move_to(cr, cx + 0.4 * s, hipY - 0.1 * s);
  cairo_curve_to(cr, cx + 0.9 * s, hipY - 0.2 * s, cx + (0.9 + wag) * s, hipY - 0.7 * s, cx + (0.8 + wag * 1.5) * s,
                 hipY - 1.0 * s);
  cairo_stroke(cr);
  cairo_restore(cr);
  // Hind legs.
  for (int side = -1; side <= 1; side += 2) {
    limb(cr, cx + side * 0.3 * s, hipY, 0.85 * s + hop, side * 10.0, 0.34 * s, fur, ex, ey);
    ellipse(cr, ex + side * 0.08 * s, ey + 0.04 * s, 0.24 * s, 0.13 * s, light);
  }
  // Body standing up.
  ellipse(cr, cx, hipY - 0.55 * s, 0.62 * s, 0.85 * s, fur);
  ellipse(cr, cx, hipY - 0.45 * s, 0.38 * s, 0.6 * s, light);
  // Front paws waving.
  double shoulderY = hipY - 1.0 * s;
  for (int side = -1; side <= 1; side += 2) {
    double up = dance * (side < 0 ? (0.5 + 0.5 * beat) : (0.5 - 0.5 * beat));
    limb(cr, cx + side * 0.42 * s, shoulderY, 0.7 * s, side * (40.0 + 110.0 * up), 0.26 * s, fur, ex, ey);
    disc(cr, ex, ey, 0.15 * s, light);
  }
  // Head.
  double hx = cx, hy = shoulderY - 0.6 * s;
  cairo_save(cr);
  cairo_translate(cr, hx, shoulderY);
  cairo_rotate(cr, dance * beat * 0.15);
  cairo_translate(cr, -hx, -shoulderY);
  // Floppy ears.
  double flop = dance * beat * 0.1 * s;
  ellipse(cr, hx - 0.62 * s, hy + 0.1 * s + flop, 0.24 * s, 0.46 * s, dark);
  ellipse(cr, hx + 0.62 * s, hy + 0.1 * s - flop, 0.24 * s, 0.46 * s, dark);
  ellipse(cr, hx, hy, 0.66 * s, 0.6 * s, fur);
  ellipse(cr, hx, hy + 0.26 * s, 0.38 * s, 0.28 * s, light);
  disc(cr, hx, hy + 0.12 * s, 0.12 * s, Rgb::hex("292F33"));
  // Eyes and tongue.
  for (int side = -1; side <= 1; side += 2) {
    disc(cr, hx + side * 0.26 * s, hy - 0.12 * s, 0.09 * s, Rgb::hex("292F33"));
    disc(cr, hx + side * 0.26 * s + 0.03 * s, hy - 0.15 * s, 0.03 * s, {1, 1, 1});
  }
  ellipse(cr, hx, hy + 0.42 * s, 0.1 * s, 0.12 * s, Rgb::hex("F25C8A"));
  // A spot over one eye.
  ellipse(cr, hx + 0.3 * s, hy - 0.2 * s, 0.18 * s, 0.14 * s, dark);
  disc(cr, hx + 0.26 * s, hy - 0.12 * s, 0.09 * s, Rgb::hex("292F33"));
  cairo_restore(cr);
  // Red collar with a tag.
  ellipse(cr, cx, shoulderY + 0.02 * s, 0.4 * s, 0.08 * s, Rgb::hex("DD2E44"));
  disc(cr, cx, shoulderY + 0.14 * s, 0.08 * s, Rgb::hex("FFCC4D"));
}

}  // namespace

void drawCharacter(cairo_t* cr, Character who, double cx, double baseY, double height, double phase, double dance) {
  switch (who) {
    case Character::Lulu: drawKid(cr, true, cx, baseY, height, phase, dance); break;
    case Character::Remy: drawKid(cr, false, cx, baseY, height, phase, dance); break;
    case Character::Pepper: drawPuppy(cr, cx, baseY, height, phase, dance); break;
  }
}

void titleLettering(cairo_t* cr, double cx, double cy, double size) {
  static const char* const kLetters[] = {"K", "i", "n", "d", "e", "r", "w", "i", "n", "k"};
  static const char* const kColours[] = {"DD2E44", "F4900C", "FFB000", "5C913B", "1CA5A5",
                                         "3B88C3", "9266CC", "E75480", "F4900C", "3B88C3"};
  double total = 0;
  for (const char* l : kLetters) total += textWidth(cr, l, Face::Display, size) + size * 0.02;
  double x = cx - total / 2;
  int i = 0;
  for (const char* l : kLetters) {
    double w = textWidth(cr, l, Face::Display, size);
    double lift = std::sin(i * 1.3) * size * 0.05;
    drawTextCentred(cr, l, x + w / 2, cy + lift, Face::Display, size, Rgb::hex(kColours[i]), size * 0.07, {1, 1, 1});
    x += w + size * 0.02;
    ++i;
  }
}

}  // namespace at
