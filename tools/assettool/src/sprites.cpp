// Sprite sheets: the dancing characters and the celebration's bursts, each a texture and a
// property list in the texture packers' common format (format 2).
#include <cmath>
#include <memory>

#include "draw.h"

namespace at {

namespace {

constexpr const char* kSpriteVersion = "sprites-5";
constexpr int kPad = 2;  // transparent gap between frames

struct Sheet {
  std::string name;         // "lulu": common/lulu.png and common/lulu.plist
  std::string framePrefix;  // frame i is framePrefix + i + ".png"
  int first = 1, count = 0;
  int frameW = 0, frameH = 0, columns = 1;
  std::function<void(cairo_t*, int)> drawFrame;  // frame number, on a frameW x frameH canvas
};

std::string plist(const Sheet& s, int texW, int texH) {
  std::string x =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
      "<plist version=\"1.0\">\n<dict>\n    <key>frames</key>\n    <dict>\n";
  for (int i = 0; i < s.count; ++i) {
    int col = i % s.columns, row = i / s.columns;
    int fx = kPad + col * (s.frameW + kPad), fy = kPad + row * (s.frameH + kPad);
    x += format("        <key>%s%d.png</key>\n", s.framePrefix.c_str(), s.first + i);
    x += "        <dict>\n";
    x += format("            <key>frame</key>\n            <string>{{%d,%d},{%d,%d}}</string>\n", fx, fy, s.frameW,
                s.frameH);
    x += "            <key>offset</key>\n            <string>{0,0}</string>\n";
    x += "            <key>rotated</key>\n            <false/>\n";
    x += format("            <key>sourceColorRect</key>\n            <string>{{0,0},{%d,%d}}</string>\n", s.frameW,
                s.frameH);
    x += format("            <key>sourceSize</key>\n            <string>{%d,%d}</string>\n", s.frameW, s.frameH);
    x += "        </dict>\n";
  }
  x += "    </dict>\n    <key>metadata</key>\n    <dict>\n";
  x += "        <key>format</key>\n        <integer>2</integer>\n";
  x += format("        <key>realTextureFileName</key>\n        <string>%s.png</string>\n", s.name.c_str());
  x += format("        <key>size</key>\n        <string>{%d,%d}</string>\n", texW, texH);
  x += format("        <key>textureFileName</key>\n        <string>%s.png</string>\n", s.name.c_str());
  x += "    </dict>\n</dict>\n</plist>\n";
  return x;
}

void writeSheet(const Sheet& s, const fs::path& png, const fs::path& list) {
  int rows = (s.count + s.columns - 1) / s.columns;
  int texW = kPad + s.columns * (s.frameW + kPad);
  int texH = kPad + rows * (s.frameH + kPad);
  Canvas tex(texW, texH);
  for (int i = 0; i < s.count; ++i) {
    Canvas f(s.frameW, s.frameH);
    s.drawFrame(f.cr(), s.first + i);
    f.blitTo(tex, kPad + (i % s.columns) * (s.frameW + kPad), kPad + (i / s.columns) * (s.frameH + kPad));
  }
  tex.savePng(png);
  writeFileAtomic(list, plist(s, texW, texH));
}

// One burst: particles fly out from the middle, grow and fade. `style` picks the particles
// (0: stars, 1: confetti, 2: sparkles and rings). The frames change smoothly and nothing covers
// the frame, so the repeating burst never flashes.
void burstFrame(cairo_t* cr, int size, int style, int frame, int frames) {
  double t = (frame - 1) / static_cast<double>(frames - 1);  // 0 .. 1
  double ease = 1.0 - std::pow(1.0 - t, 2.4);
  double fadeIn = std::min(1.0, 0.35 + t * 6.0);
  double fadeOut = t < 0.55 ? 1.0 : std::max(0.0, 1.0 - (t - 0.55) / 0.45);
  double alpha = fadeIn * fadeOut;
  static const char* const kColours[] = {"FFCC4D", "DD2E44", "3B88C3", "77B255",
                                         "F4900C", "E75480", "9266CC", "1CA5A5"};
  double c = size / 2.0;
  double reach = size * 0.46;
  Random rnd(static_cast<std::uint64_t>(style) * 1000 + 7);
  int n = style == 0 ? 14 : (style == 1 ? 22 : 16);
  for (int i = 0; i < n; ++i) {
    double angle = (i + rnd.range(-0.3, 0.3)) * 2 * M_PI / n;
    double speed = rnd.range(0.55, 1.0);
    double spin = rnd.range(-3, 3);
    Rgb col = Rgb::hex(kColours[(i + style) % 8]);
    double r = reach * speed * ease;
    double x = c + r * std::cos(angle);
    double y = c + r * std::sin(angle) + (style == 1 ? t * t * size * 0.08 : 0);  // confetti falls a little
    double s = size * (style == 0 ? 0.11 : (style == 1 ? 0.075 : 0.085)) *
               (0.6 + 0.6 * std::sin(M_PI * std::min(1.0, t * 1.2))) * speed;
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, spin * t * 2);
    if (style == 0) {
      starPath(cr, 0, 0, s, s * 0.45, 5, 0);
      setSource(cr, col, alpha);
      cairo_fill_preserve(cr);
      cairo_set_line_width(cr, s * 0.15);
      cairo_set_source_rgba(cr, 1, 1, 1, alpha * 0.8);
      cairo_stroke(cr);
    } else if (style == 1) {
      if (i % 3 == 0) {
        cairo_arc(cr, 0, 0, s * 0.7, 0, 2 * M_PI);
      } else {
        cairo_rectangle(cr, -s, -s * 0.45, 2 * s, 0.9 * s);
      }
      setSource(cr, col, alpha);
      cairo_fill(cr);
    } else {
      // Four-pointed sparkle.
      cairo_move_to(cr, 0, -s * 1.3);
      cairo_curve_to(cr, s * 0.15, -s * 0.15, s * 0.15, -s * 0.15, s * 1.3, 0);
      cairo_curve_to(cr, s * 0.15, s * 0.15, s * 0.15, s * 0.15, 0, s * 1.3);
      cairo_curve_to(cr, -s * 0.15, s * 0.15, -s * 0.15, s * 0.15, -s * 1.3, 0);
      cairo_curve_to(cr, -s * 0.15, -s * 0.15, -s * 0.15, -s * 0.15, 0, -s * 1.3);
      setSource(cr, col, alpha);
      cairo_fill(cr);
    }
    cairo_restore(cr);
  }
  if (style == 2) {
    // An expanding soft ring.
    cairo_arc(cr, c, c, reach * 0.85 * ease, 0, 2 * M_PI);
    cairo_set_line_width(cr, size * 0.02 * (1.0 - t) + 1.0);
    cairo_set_source_rgba(cr, 1.0, 0.85, 0.3, alpha * 0.7);
    cairo_stroke(cr);
  }
  if (style == 0) {
    // A small star in the middle that shrinks away.
    double s = size * 0.12 * (1.0 - ease);
    if (s > 0.5) {
      starPath(cr, c, c, s, s * 0.45, 5, t);
      cairo_set_source_rgba(cr, 1.0, 0.85, 0.3, alpha);
      cairo_fill(cr);
    }
  }
}

void add(const Context& ctx, Jobs& jobs, Sheet sheet) {
  Job j;
  j.id = "sheet/" + sheet.name;
  j.outputs = {ctx.out("common/" + sheet.name + ".png"), ctx.out("common/" + sheet.name + ".plist")};
  j.key = Hasher().add(kSpriteVersion).add(sheet.name).add(sheet.count).add(sheet.frameW).add(sheet.frameH).hex();
  j.weight = 5;
  auto outs = j.outputs;
  auto s = std::make_shared<Sheet>(std::move(sheet));
  j.run = [s, outs]() { writeSheet(*s, outs[0], outs[1]); };
  jobs.push_back(std::move(j));
}

// Character frames are 260 x 330: the question game raises them from below the bottom edge under
// the options' column, where they must stay below the top option.
constexpr int kCharW = 260, kCharH = 330;

Sheet characterSheet(const std::string& name, const std::string& prefix, Character who, int first, int count,
                     int cycle) {
  Sheet s;
  s.name = name;
  s.framePrefix = prefix;
  s.first = first;
  s.count = count;
  s.frameW = kCharW;
  s.frameH = kCharH;
  s.columns = count > 8 ? 7 : count;
  s.drawFrame = [who, first, cycle](cairo_t* cr, int frame) {
    (void)first;
    double phase = (frame - 1) / static_cast<double>(cycle);
    double height = who == Character::Pepper ? 300 : 315;
    drawCharacter(cr, who, kCharW / 2.0, kCharH - 6, height, phase, 1.0);
  };
  return s;
}

}  // namespace

void addSpriteJobs(const Context& ctx, Jobs& jobs) {
  add(ctx, jobs, characterSheet("lulu", "lulu_", Character::Lulu, 1, 21, 21));
  // Remy's eight frames are split over two sheets that the game loads together.
  add(ctx, jobs, characterSheet("6_remy1", "6_remy_", Character::Remy, 1, 4, 8));
  add(ctx, jobs, characterSheet("6_remy2", "6_remy_", Character::Remy, 5, 4, 8));
  add(ctx, jobs, characterSheet("pepper", "pepper_", Character::Pepper, 1, 15, 15));
  const char* const names[3] = {"02", "03", "04"};
  for (int style = 0; style < 3; ++style) {
    Sheet s;
    s.name = std::string("blast_") + names[style];
    s.framePrefix = std::string(names[style]) + "_";
    s.count = 24;
    s.frameW = s.frameH = 256;
    s.columns = 6;
    s.drawFrame = [style](cairo_t* cr, int frame) { burstFrame(cr, 256, style, frame, 24); };
    add(ctx, jobs, std::move(s));
  }
}

}  // namespace at
