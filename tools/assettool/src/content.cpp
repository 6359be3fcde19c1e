#include "content.h"

#include <stdexcept>

namespace at {

namespace {

// Rows of a tab-separated file, comments (#) and blank lines left out.
std::vector<std::vector<std::string>> rows(const fs::path& p, std::size_t minColumns) {
  std::vector<std::vector<std::string>> out;
  int lineNo = 0;
  for (const auto& raw : split(readFile(p), '\n')) {
    ++lineNo;
    std::string line = raw;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (trim(line).empty() || line[0] == '#') continue;
    auto cols = split(line, '\t');
    if (cols.size() < minColumns)
      throw std::runtime_error(format("%s:%d: expected %zu columns", p.c_str(), lineNo, minColumns));
    out.push_back(cols);
  }
  return out;
}

Rgb colourOf(const std::string& text, const char* file) {
  auto rgb = split(text, ',');
  if (rgb.size() != 3) throw std::runtime_error(std::string("bad colour in ") + file + ": " + text);
  return Rgb::bytes(std::stoi(rgb[0]), std::stoi(rgb[1]), std::stoi(rgb[2]));
}

// The more apps list: rows 1 to 10 in order, each with a title of its own and an icon that the
// manifest holds.
std::vector<App> loadApps(const fs::path& p, const Content& c) {
  std::vector<App> apps;
  for (const auto& r : rows(p, 5)) {
    App a;
    a.row = std::stoi(r[0]);
    a.title = trim(r[1]);
    a.tagline = r[2];
    auto icon = split(r[3], ',');
    if (icon.size() != 2) throw std::runtime_error("apps.tsv: bad icon " + r[3] + " (category,object)");
    a.iconCategory = std::stoi(icon[0]);
    a.iconObject = std::stoi(icon[1]);
    a.colour = colourOf(r[4], "apps.tsv");
    if (a.row != static_cast<int>(apps.size()) + 1)
      throw std::runtime_error(format("apps.tsv: row %d where row %zu belongs", a.row, apps.size() + 1));
    if (a.title.empty() || a.title != r[1])
      throw std::runtime_error(format("apps.tsv: row %d needs a plain title", a.row));
    for (const App& other : apps)
      if (other.title == a.title) throw std::runtime_error("apps.tsv: the title " + a.title + " is listed twice");
    c.object(a.iconCategory, a.iconObject);
    apps.push_back(a);
  }
  if (apps.size() != 10) throw std::runtime_error("apps.tsv must list 10 apps");
  return apps;
}

}  // namespace

Content Content::load(const fs::path& dir) {
  Content c;
  c.dir = dir;
  for (const auto& r : rows(dir / "categories.tsv", 5)) {
    Category cat;
    cat.number = std::stoi(r[0]);
    cat.name = r[1];
    cat.question = r[2];
    cat.colour = colourOf(r[3], "categories.tsv");
    for (const auto& n : split(r[4], ',')) cat.buttonObjects.push_back(std::stoi(n));
    c.categories.push_back(cat);
  }
  for (const auto& r : rows(dir / "objects.tsv", 5)) {
    Object o;
    o.category = std::stoi(r[0]);
    o.number = std::stoi(r[1]);
    o.display = r[2];
    o.spoken = r[3];
    o.picture = r[4];
    if (r.size() > 5) o.objectName = r[5];
    c.objects.push_back(o);
  }
  for (const auto& r : rows(dir / "instructions.tsv", 2)) c.instructions.push_back({r[0], r[1]});
  for (const auto& r : rows(dir / "speech.tsv", 2)) c.lines.push_back({r[0], r[1]});
  for (const auto& r : rows(dir / "fonts.tsv", 2)) c.fonts.push_back({r[0], r[1]});

  // Every category and object must be there exactly once.
  if (c.categories.size() != 16) throw std::runtime_error("categories.tsv must list 16 categories");
  for (int cat = 1; cat <= 16; ++cat) {
    c.category(cat);
    for (int i = 1; i <= pictureCount(cat); ++i) {
      const Object& o = c.object(cat, i);
      if (cat == 16 && i <= nameCount(cat) && o.objectName.empty())
        throw std::runtime_error(format("objects.tsv: object 16 %d needs its spoken object name", i));
    }
  }
  c.apps = loadApps(dir / "apps.tsv", c);
  return c;
}

const Category& Content::category(int n) const {
  for (const auto& c : categories)
    if (c.number == n) return c;
  throw std::runtime_error(format("no category %d in the manifest", n));
}

const Object& Content::object(int c, int i) const {
  const Object* found = nullptr;
  for (const auto& o : objects) {
    if (o.category == c && o.number == i) {
      if (found != nullptr) throw std::runtime_error(format("object %d %d listed twice", c, i));
      found = &o;
    }
  }
  if (found == nullptr) throw std::runtime_error(format("no object %d %d in the manifest", c, i));
  return *found;
}

const App& Content::app(int row) const {
  if (row < 1 || row > static_cast<int>(apps.size())) throw std::runtime_error(format("no app in row %d", row));
  return apps[static_cast<std::size_t>(row - 1)];
}

fs::path Content::fontSource(const std::string& path) const {
  for (const auto& f : fonts)
    if (f.path == path) return f.source;
  throw std::runtime_error("no font " + path + " in fonts.tsv");
}

}  // namespace at
