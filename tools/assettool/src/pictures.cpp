// Object pictures, the jigsaw pieces cut from them, the four piece outlines and contact sheets.
#include <cmath>
#include <stdexcept>

#include "jobs.h"

namespace at {

namespace {

// Bump when the drawing code below changes what it writes.
constexpr const char* kPictureVersion = "picture-3";
// Part of the key of the pieces and of the shadows. The pieces' key also includes the picture's
// key, so raising kPictureVersion redraws pictures and pieces, while raising this one leaves the
// pictures alone.
constexpr const char* kJigsawVersion = "jigsaw-3";

// The object picture is a square of this many pixels; its drawing fills the middle 88 %.
constexpr int kPictureSize = 500;
// Of 500 pixels the drawing takes 440, with 30 left free on each side.
constexpr double kPicturePad = 0.88;
// The jigsaw is cut from the picture as shown at scale 0.84.
constexpr double kJigsawScale = 0.84;
constexpr int kBoard = 420;  // kPictureSize * kJigsawScale
constexpr double kHalf = kBoard / 2.0;
// Height of a knob above its edge. tabEdge draws to it and Board::box widens a piece's image by
// it, so both must use this value or knobs would be cut off.
constexpr double kTab = 40.0;

// Raises a to f and leaves other letters alone, which is enough to compare hex colours. The length
// stays the same, so a position found in the result is valid in the original string.
std::string upper(std::string s) {
  for (auto& ch : s)
    if (ch >= 'a' && ch <= 'f') ch = static_cast<char>(ch - 'a' + 'A');
  return s;
}

// Replaces fill colours case-insensitively: "#AAAAAA" becomes "#BBBBBB" (or the shape is dropped
// with "none").
std::string recolor(std::string svg, const std::string& from, const std::string& to) {
  // The search runs on the raised copy, but the output is cut from the original, so text outside
  // the hits keeps its case.
  std::string up = upper(svg);
  std::string needle = "#" + upper(from);
  std::string out;
  std::size_t pos = 0;
  while (true) {
    std::size_t hit = up.find(needle, pos);
    if (hit == std::string::npos) {
      out += svg.substr(pos);
      break;
    }
    out += svg.substr(pos, hit - pos);
    // "none" goes in without the "#", since it is a keyword and not a colour.
    out += (to == "none") ? std::string("none") : "#" + to;
    // Goes on behind the match in the source text, so a colour just put in is not replaced again
    // by the same call.
    pos = hit + needle.size();
  }
  return out;
}

}  // namespace

// Reads a source such as "twemoji:CODE flip recolor=A>B": the first word picks the drawing, the
// rest are options. addPictureJobs calls it for the key and drawObject for the drawing, so both
// see the same text. Either pointer may be null. An unknown source or option throws.
std::string pictureSvg(const Context& ctx, const std::string& source, Hasher* hash, bool* flip) {
  auto tokens = split(source, ' ');
  if (tokens.empty()) throw std::runtime_error("empty picture source");
  const std::string& what = tokens[0];
  std::string svg;
  if (what.rfind("twemoji:", 0) == 0) {
    std::string code = what.substr(8);
    // The names are tried in order: as written, without a trailing "-fe0f", then with one added.
    // "2764-fe0f" tries 2764-fe0f.svg and then 2764.svg; "2764" tries 2764.svg and then
    // 2764-fe0f.svg.
    std::vector<std::string> names = {code};
    if (code.size() > 5 && code.substr(code.size() - 5) == "-fe0f") names.push_back(code.substr(0, code.size() - 5));
    names.push_back(code + "-fe0f");
    fs::path file;
    for (const auto& n : names) {
      fs::path p = ctx.twemojiDir / (n + ".svg");
      if (fs::exists(p)) {
        file = p;
        break;
      }
    }
    if (file.empty()) {
      throw std::runtime_error("no Twemoji drawing " + code + " in " + ctx.twemojiDir.string() +
                               " (tools/assettool/vendor-twemoji copies the drawings the manifest names)");
    }
    svg = readFile(file);
  } else if (what.rfind("svg:", 0) == 0) {
    svg = readFile(ctx.contentDir / "pictures" / what.substr(4));
  } else {
    throw std::runtime_error("unknown picture source: " + source);
  }
  bool mirrored = false;
  for (std::size_t i = 1; i < tokens.size(); ++i) {
    const std::string& opt = tokens[i];
    if (opt.empty()) continue;
    if (opt == "flip") {
      mirrored = true;
    } else if (opt.rfind("recolor=", 0) == 0) {
      // The pairs are applied one after another, each to the result of the one before. In
      // "AA0000>00BB00,00BB00>0000CC" shapes of the first colour therefore end up in the last one.
      for (const auto& pair : split(opt.substr(8), ',')) {
        auto ab = split(pair, '>');
        if (ab.size() != 2) throw std::runtime_error("bad recolor option: " + opt);
        svg = recolor(svg, ab[0], ab[1]);
      }
    } else {
      throw std::runtime_error("unknown picture option: " + opt);
    }
  }
  // Hashes the recoloured drawing itself and not its name, so an edited SVG file changes the key.
  // Mirroring happens at drawing time and leaves no trace in the text, so it is added separately.
  if (hash != nullptr) hash->add(svg).add(mirrored ? "flip" : "noflip");
  if (flip != nullptr) *flip = mirrored;
  return svg;
}

void drawObject(const Context& ctx, cairo_t* cr, const Object& o, double x, double y, double size) {
  bool flip = false;
  std::string svg = pictureSvg(ctx, o.picture, nullptr, &flip);
  cairo_save(cr);
  if (flip) {
    // Mirrors inside the drawing's own box, so it stays in place. With x = 30 and size = 440 a
    // point at u lands at 500 - u: 30 goes to 470 and 470 to 30.
    cairo_translate(cr, 2 * x + size, 0);
    cairo_scale(cr, -1, 1);
  }
  renderSvg(cr, svg, x, y, size, size);
  cairo_restore(cr);
}

namespace {

struct Pt {
  double x, y;
};

// A tab edge from p0 to p1 whose knob bulges towards the unit normal n; returned as a polyline
// (flattened curves) in absolute coordinates.
std::vector<Pt> tabEdge(Pt p0, Pt p1, Pt n) {
  double len = std::hypot(p1.x - p0.x, p1.y - p0.y);
  Pt t{(p1.x - p0.x) / len, (p1.y - p0.y) / len};
  // Nothing is painted; the one-pixel surface exists because cairo needs a context to build and
  // flatten a path.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
  cairo_t* cr = cairo_create(s);
  cairo_matrix_t m;
  // Maps local x to the way along the edge and local y to the way along n, with p0 as the origin.
  // A positive height in the curves below thus means "towards the neighbour" for all four edges.
  cairo_matrix_init(&m, t.x, t.y, n.x, n.y, p0.x, p0.y);
  cairo_set_matrix(cr, &m);
  cairo_set_tolerance(cr, 0.05);
  double c = len / 2;
  cairo_move_to(cr, 0, 0);
  cairo_line_to(cr, c - 20, 0);
  // The knob is symmetrical about the middle c. On an edge of 210, c is 105: the line leaves the
  // edge at 85, narrows into a neck, reaches 40 at its top and is back on the edge at 125.
  cairo_curve_to(cr, c - 14, 0, c - 8, 6, c - 12, 14);
  cairo_curve_to(cr, c - 20, 28, c - 14, kTab, c, kTab);
  cairo_curve_to(cr, c + 14, kTab, c + 20, 28, c + 12, 14);
  cairo_curve_to(cr, c + 8, 6, c + 14, 0, c + 20, 0);
  cairo_line_to(cr, len, 0);
  // cairo hands a path back in the coordinates of the current matrix. Resetting it before the copy
  // gives points on the board instead of points along the edge.
  cairo_identity_matrix(cr);
  cairo_path_t* path = cairo_copy_path_flat(cr);
  std::vector<Pt> pts;
  // header.length counts the header and its points, so adding it leads to the next element. The
  // point itself is in the entry after the header.
  for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
    const cairo_path_data_t* d = &path->data[i];
    if (d->header.type == CAIRO_PATH_MOVE_TO || d->header.type == CAIRO_PATH_LINE_TO)
      pts.push_back({d[1].point.x, d[1].point.y});
  }
  cairo_path_destroy(path);
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  return pts;
}

// Lets two neighbours walk the same edge in opposite directions. Both use identical points, so tab
// and notch fit exactly.
std::vector<Pt> reversed(std::vector<Pt> v) { return {v.rbegin(), v.rend()}; }

// The four internal edges of the board (y down, board 0..420): piece 4 sends a tab right into
// piece 1, piece 1 down into piece 2, piece 2 left into piece 3 and piece 3 up into piece 4.
struct Board {
  std::vector<Pt> e14 = tabEdge({kHalf, 0}, {kHalf, kHalf}, {1, 0});
  std::vector<Pt> e12 = tabEdge({kHalf, kHalf}, {kBoard, kHalf}, {0, 1});
  std::vector<Pt> e23 = tabEdge({kHalf, kHalf}, {kHalf, kBoard}, {-1, 0});
  std::vector<Pt> e34 = tabEdge({0, kHalf}, {kHalf, kHalf}, {0, -1});

  // Outline of piece k (1 upper right, 2 lower right, 3 lower left, 4 upper left).
  std::vector<Pt> outline(int k) const {
    std::vector<Pt> p;
    auto append = [&p](const std::vector<Pt>& v) { p.insert(p.end(), v.begin(), v.end()); };
    switch (k) {
      case 1:
        append({{kHalf, 0}, {kBoard, 0}});
        append(reversed(e12));
        append(reversed(e14));
        break;
      case 2:
        append(e12);
        append({{kBoard, kBoard}, {kHalf, kBoard}});
        append(reversed(e23));
        break;
      case 3:
        append(e34);
        append(e23);
        append({{0, kBoard}});
        break;
      default:
        append({{0, 0}, {kHalf, 0}});
        append(e14);
        append(reversed(e34));
        break;
    }
    return p;
  }

  // Bounding box of piece k on the board: x, y, w, h.
  static void box(int k, int& x, int& y, int& w, int& h) {
    // A piece is a quarter of the board, 210 by 210, plus 40 on the side where its own tab sticks
    // out. Its notch lies inside the quarter and adds nothing. Piece 2 has its tab on the left, so
    // it starts at x = 170 and is 250 wide.
    const int half = kBoard / 2;
    const int tab = static_cast<int>(kTab);
    switch (k) {
      case 1:
        x = half;
        y = 0;
        w = half;
        h = half + tab;
        break;
      case 2:
        x = half - tab;
        y = half;
        w = half + tab;
        h = half;
        break;
      case 3:
        x = 0;
        y = half - tab;
        w = half;
        h = half + tab;
        break;
      default:
        x = 0;
        y = 0;
        w = half + tab;
        h = half;
        break;
    }
  }
};

const Board& board() {
  // Built on first use and read afterwards. The language makes this first use safe when several
  // pool threads draw pieces at once.
  static const Board b;
  return b;
}

void tracePath(cairo_t* cr, const std::vector<Pt>& pts) {
  cairo_new_path(cr);
  for (std::size_t i = 0; i < pts.size(); ++i) {
    if (i == 0)
      cairo_move_to(cr, pts[i].x, pts[i].y);
    else
      cairo_line_to(cr, pts[i].x, pts[i].y);
  }
  cairo_close_path(cr);
}

// Rounded outer corners of the whole board.
void clipBoard(cairo_t* cr) {
  roundedRect(cr, 0, 0, kBoard, kBoard, 30);
  cairo_clip(cr);
}

void writePiece(const Context& ctx, const Object& o, const Rgb& tile, int k, const fs::path& out) {
  int bx, by, bw, bh;
  Board::box(k, bx, by, bw, bh);
  Canvas c(bw, bh);
  cairo_t* cr = c.cr();
  // Moves the piece's box to the image's corner, so everything below can use board coordinates.
  // For piece 2 the shift is -170, -210.
  cairo_translate(cr, -bx, -by);
  clipBoard(cr);
  tracePath(cr, board().outline(k));
  // Clips add up: what remains is the piece's outline cut by the board's rounded corners. The clip
  // stays on for all that follows.
  cairo_clip(cr);
  setSource(cr, tile);
  cairo_paint(cr);
  // The same share of free edge as in the object picture: 6 % of 420 is 25.2, which leaves 369.6
  // for the drawing. The whole object is drawn for each piece and the clip keeps its part.
  double pad = (1.0 - kPicturePad) / 2.0 * kBoard;
  drawObject(ctx, cr, o, pad, pad, kBoard * kPicturePad);
  // Edge: a soft darker line just inside the outline.
  tracePath(cr, board().outline(k));
  // The line is centred on the outline and the clip hides its outer half, so 2.5 of the 5 pixels
  // show.
  cairo_set_line_width(cr, 5);
  setSource(cr, tile.darker(0.35), 0.85);
  cairo_stroke(cr);
  c.savePng(out);
}

// Uses the same box and outline as writePiece, so a shadow has the size and shape of its piece. It
// depends on no object, and one set of four serves all jigsaws.
void writeShadow(int k, const fs::path& out) {
  int bx, by, bw, bh;
  Board::box(k, bx, by, bw, bh);
  Canvas c(bw, bh);
  cairo_t* cr = c.cr();
  cairo_translate(cr, -bx, -by);
  clipBoard(cr);
  tracePath(cr, board().outline(k));
  cairo_clip(cr);
  cairo_set_source_rgba(cr, 0.1, 0.1, 0.2, 0.22);
  cairo_paint(cr);
  tracePath(cr, board().outline(k));
  cairo_set_line_width(cr, 7);
  // Round caps add half the line width, 3.5, to both ends of a dash, so along the outline 14 on
  // and 9 off look like 21 on and 2 off.
  static const double dash[] = {14.0, 9.0};
  cairo_set_dash(cr, dash, 2, 0);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.95);
  cairo_stroke(cr);
  c.savePng(out);
}

void writeContactSheet(const Context& ctx, int cat, const fs::path& out) {
  const int cols = 5, rows = 4, cell = 230, top = 70;
  Canvas c(cols * cell, top + rows * cell);
  cairo_t* cr = c.cr();
  const Category& category = ctx.content.category(cat);
  setSource(cr, category.colour.lighter(0.5));
  cairo_paint(cr);
  drawTextCentred(cr, format("%d  %s", cat, category.name.c_str()), cols * cell / 2.0, top / 2.0, Face::Display, 38,
                  {0, 0, 0});
  for (int i = 1; i <= Content::pictureCount(cat); ++i) {
    const Object& o = ctx.content.object(cat, i);
    // Objects count from 1, cells from 0. Object 7 gives 6: column 1 and row 1, so x = 230 and y =
    // 70 + 230 = 300.
    double x = ((i - 1) % cols) * cell;
    double y = top + ((i - 1) / cols) * cell;
    cairo_save(cr);
    roundedRect(cr, x + 6, y + 6, cell - 12, cell - 12, 16);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
    cairo_restore(cr);
    drawObject(ctx, cr, o, x + 35, y + 14, 160);
    std::string label = format("%d %s", i, o.display.c_str());
    // In category 16 the label also carries the object's name, with "-" where there is none.
    if (cat == 16) label += " (" + (o.objectName.empty() ? std::string("-") : o.objectName) + ")";
    double size = fitTextSize(cr, label, Face::Sans, 20, cell - 20);
    drawTextCentred(cr, label, x + cell / 2.0, y + cell - 26, Face::Sans, size, {0.1, 0.1, 0.1});
  }
  c.savePng(out);
}

}  // namespace

// Works out all keys up front, which reads every drawing. A wrong source therefore throws here,
// before any job has run. The jobs hold references to ctx and to its objects, so both must stay in
// place until the jobs are done.
void addPictureJobs(const Context& ctx, Jobs& jobs) {
  for (int cat = 1; cat <= 16; ++cat) {
    const Category& category = ctx.content.category(cat);
    Rgb tile = category.colour.lighter(0.78);
    Hasher sheetHash;
    // Collects each picture's key and names in the loop below, so redrawing one object or renaming
    // it also redraws its category's sheet.
    sheetHash.add("contact-2").add(category.name);
    for (int i = 1; i <= Content::pictureCount(cat); ++i) {
      const Object& o = ctx.content.object(cat, i);
      Hasher h;
      h.add(kPictureVersion);
      pictureSvg(ctx, o.picture, &h, nullptr);
      std::string svgKey = h.hex();
      sheetHash.add(svgKey).add(o.display).add(o.objectName);

      Job pic;
      pic.id = format("picture/%d/%d", cat, i);
      pic.outputs = {ctx.out(format("categories/category_%d/category_%d_%d.png", cat, cat, i))};
      pic.key = svgKey;
      pic.weight = 2;
      // Copied out for the lambda, because pic is moved into the list before the job runs.
      fs::path picOut = pic.outputs[0];
      pic.run = [&ctx, &o, picOut]() {
        Canvas c(kPictureSize, kPictureSize);
        double pad = (1.0 - kPicturePad) / 2.0 * kPictureSize;
        drawObject(ctx, c.cr(), o, pad, pad, kPictureSize * kPicturePad);
        c.savePng(picOut);
      };
      jobs.push_back(std::move(pic));

      // The jigsaw uses objects 1 to 20, and 1 to 10 in category 16.
      if (i > Content::nameCount(cat)) continue;
      Job jig;
      jig.id = format("jigsaw/%d/%d", cat, i);
      for (int k = 1; k <= 4; ++k)
        jig.outputs.push_back(ctx.out(format("jigsaw/category_%d/%d_%d_%d.png", cat, cat, i, k)));
      Hasher jh;
      // The tile colour is in this key and not in the picture's: pieces are painted on a tile,
      // while the object picture has no background. A new category colour redraws the pieces and
      // leaves the pictures.
      jh.add(kJigsawVersion).add(svgKey).addDouble(tile.r).addDouble(tile.g).addDouble(tile.b);
      jig.key = jh.hex();
      jig.weight = 3;
      auto outs = jig.outputs;
      jig.run = [&ctx, &o, tile, outs]() {
        for (int k = 1; k <= 4; ++k) writePiece(ctx, o, tile, k, outs[static_cast<std::size_t>(k - 1)]);
      };
      jobs.push_back(std::move(jig));
    }
    // Sheets are optional and go to their own folder, outside the path that ctx.out gives.
    if (!ctx.contactDir.empty()) {
      Job sheet;
      sheet.id = format("contact/%d", cat);
      sheet.outputs = {ctx.contactDir / format("category_%d.png", cat)};
      sheet.key = sheetHash.hex();
      sheet.weight = 4;
      fs::path out = sheet.outputs[0];
      sheet.run = [&ctx, cat, out]() { writeContactSheet(ctx, cat, out); };
      jobs.push_back(std::move(sheet));
    }
  }
  Job shadows;
  shadows.id = "jigsaw/shadows";
  for (int k = 1; k <= 4; ++k) shadows.outputs.push_back(ctx.out(format("jigsaw/0_shadows/shadow_%d.png", k)));
  shadows.key = Hasher().add(kJigsawVersion).add("shadows-1").hex();
  auto outs = shadows.outputs;
  shadows.run = [outs]() {
    for (int k = 1; k <= 4; ++k) writeShadow(k, outs[static_cast<std::size_t>(k - 1)]);
  };
  jobs.push_back(std::move(shadows));
}

}  // namespace at
