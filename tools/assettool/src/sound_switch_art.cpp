// The parents' sound switches: a music note and a speaker on round buttons like the corner's
// other buttons. The "off" picture is laid over the "on" one by the game, so it covers it whole:
// the same button in grey with a red bar across.
#include <cmath>

#include "draw.h"

namespace at {

namespace {

// The key holds this version and the path, not the colours, so a change of colour needs a new
// version just as a change of shape does.
constexpr const char* kSwitchArtVersion = "switch-1";
constexpr int kSize = 90;  // as the corner's other buttons

// Draws around the origin in units of s, so the caller must first move the origin to the button's
// centre.
void noteIcon(cairo_t* cr, double s, const Rgb& ink) {
  setSource(cr, ink);
  // Two beamed eighth notes.
  for (double x : {-0.55, 0.45}) {
    cairo_save(cr);
    cairo_translate(cr, x * s, 0.55 * s);
    cairo_rotate(cr, -0.35);
    cairo_scale(cr, 1.0, 0.72);
    cairo_arc(cr, 0, 0, 0.3 * s, 0, 2 * M_PI);
    // The path keeps the tilt and squash it was built with, so restoring before the fill still
    // gives a slanted oval, and the stem below is drawn upright.
    cairo_restore(cr);
    cairo_fill(cr);
    cairo_rectangle(cr, (x + 0.2) * s, -0.75 * s, 0.13 * s, 1.3 * s);
    cairo_fill(cr);
  }
  // The beam's ends match the outer edges of the stems: -0.55 + 0.2 = -0.35 on the left and 0.45 +
  // 0.2 + 0.13 = 0.78 on the right.
  cairo_move_to(cr, -0.35 * s, -0.62 * s);
  cairo_line_to(cr, 0.78 * s, -0.9 * s);
  cairo_line_to(cr, 0.78 * s, -0.6 * s);
  cairo_line_to(cr, -0.35 * s, -0.32 * s);
  cairo_close_path(cr);
  cairo_fill(cr);
}

void speakerIcon(cairo_t* cr, double s, const Rgb& ink) {
  setSource(cr, ink);
  cairo_move_to(cr, -0.9 * s, -0.3 * s);
  cairo_line_to(cr, -0.5 * s, -0.3 * s);
  cairo_line_to(cr, 0.0, -0.75 * s);
  cairo_line_to(cr, 0.0, 0.75 * s);
  cairo_line_to(cr, -0.5 * s, 0.3 * s);
  cairo_line_to(cr, -0.9 * s, 0.3 * s);
  cairo_close_path(cr);
  cairo_fill(cr);
  cairo_set_line_width(cr, 0.13 * s);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // Two sound waves, each open by 0.8 radians above and below the level. Stroking clears the path,
  // so no line joins one arc to the next.
  for (double r : {0.4, 0.72}) {
    cairo_arc(cr, 0.05 * s, 0, r * s, -0.8, 0.8);
    cairo_stroke(cr);
  }
}

using Icon = void (*)(cairo_t*, double, const Rgb&);

void switchPicture(const fs::path& out, const Rgb& colour, Icon icon, bool on) {
  Canvas c(kSize, kSize);
  cairo_t* cr = c.cr();
  // r is 43 and the centre sits at (45, 43), so the circle spans 0 to 86 from top to bottom and
  // leaves 4 pixels below it.
  double r = kSize / 2.0 - 2;
  roundButton(cr, kSize / 2.0, kSize / 2.0 - 2, r, on ? colour : Rgb::hex("9E9E9E"), false);
  cairo_save(cr);
  cairo_translate(cr, kSize / 2.0, kSize / 2.0 - 2);
  icon(cr, r * 0.5, on ? Rgb{1, 1, 1} : Rgb::hex("E0E0E0"));
  if (!on) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // The bar stays on the button: its ends are 0.62 * 1.414 * 43 = 37.7 from the centre, and the
    // round cap adds 4.3, which makes 42 of 43.
    cairo_move_to(cr, -0.62 * r, -0.62 * r);
    cairo_line_to(cr, 0.62 * r, 0.62 * r);
    cairo_set_line_width(cr, 0.2 * r);
    setSource(cr, {1, 1, 1});
    // Keeps the path for the second stroke. White is 8.6 wide and the red on top 5.2, which leaves
    // a white rim of about 1.7 on either side.
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, 0.12 * r);
    setSource(cr, Rgb::hex("E53935"));
    cairo_stroke(cr);
  }
  cairo_restore(cr);
  c.savePng(out);
}

void add(const Context& ctx, Jobs& jobs, const std::string& rel, const Rgb& colour, Icon icon, bool on) {
  Job j;
  j.id = "art/" + rel;
  j.outputs = {ctx.out(rel)};
  j.key = Hasher().add(kSwitchArtVersion).add(rel).hex();
  fs::path out = j.outputs[0];
  // Everything is captured by value, since the job runs long after add has returned.
  j.run = [out, colour, icon, on]() { switchPicture(out, colour, icon, on); };
  jobs.push_back(std::move(j));
}

}  // namespace

// The "off" pictures are given the button's colour too, but switchPicture draws them in grey.
void addSoundSwitchJobs(const Context& ctx, Jobs& jobs) {
  const Rgb purple = Rgb::hex("8E44AD"), orange = Rgb::hex("F4900C");
  add(ctx, jobs, "0_moreSection/buttons/bn_music_1.png", purple, noteIcon, true);
  add(ctx, jobs, "0_moreSection/buttons/bn_music_0.png", purple, noteIcon, false);
  add(ctx, jobs, "0_moreSection/buttons/bn_voice_1.png", orange, speakerIcon, true);
  add(ctx, jobs, "0_moreSection/buttons/bn_voice_0.png", orange, speakerIcon, false);
}

}  // namespace at
