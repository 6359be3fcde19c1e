// Drawing pieces shared by the screens' art and the sprite sheets.
#pragma once

#include "image.h"
#include "jobs.h"

namespace at {

// A round, glossy button face centred on (cx, cy).
void roundButton(cairo_t* cr, double cx, double cy, double r, const Rgb& colour, bool pressed);
// A rounded panel with a soft drop shadow.
void panel(cairo_t* cr, double x, double y, double w, double h, double r, const Rgb& fill, const Rgb& border,
           double borderWidth);
// Soft sky with hills and clouds over the whole canvas.
void landscape(cairo_t* cr, double w, double h, const Rgb& sky, const Rgb& hills);
// A fluffy cloud centred on (cx, cy).
void cloud(cairo_t* cr, double cx, double cy, double s, double alpha);

// The game's characters. `phase` runs from 0 to 1 over one dance cycle; `dance` 0 stands still.
enum class Character { Lulu, Remy, Pepper };
// Draws the character with its feet at (cx, baseY), about `height` tall.
void drawCharacter(cairo_t* cr, Character who, double cx, double baseY, double height, double phase, double dance);

// The game's title lettering, centred on (cx, cy).
void titleLettering(cairo_t* cr, double cx, double cy, double size);

// Deterministic pseudo-random numbers for decorations.
class Random {
 public:
  explicit Random(std::uint64_t seed) : s_(seed * 6364136223846793005ULL + 1442695040888963407ULL) {}
  double next() {  // [0, 1)
    s_ = s_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>((s_ >> 11) & ((1ULL << 53) - 1)) / static_cast<double>(1ULL << 53);
  }
  double range(double a, double b) { return a + (b - a) * next(); }

 private:
  std::uint64_t s_;
};

}  // namespace at
