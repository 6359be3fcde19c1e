// The content manifest: categories, picture objects, spoken lines, fonts and the more apps list,
// read from content/.
#pragma once

#include <string>
#include <vector>

#include "image.h"
#include "util.h"

namespace at {

struct Category {
  int number = 0;
  std::string name;      // "WILD ANIMALS"
  std::string question;  // spoken question, "-" when the category has its own question files
  Rgb colour;
  std::vector<int> buttonObjects;
};

struct Object {
  int category = 0;
  int number = 0;
  std::string display;  // as the name list shows it
  std::string spoken;
  std::string picture;     // picture source
  std::string objectName;  // category 16: the object's own spoken name
};

struct Line {
  std::string path;  // below the asset folder
  std::string text;
};

// A row of the more apps list (and the showcase picture of the same number).
struct App {
  int row = 0;  // 1 to 10
  std::string title;
  std::string tagline;
  int iconCategory = 0;  // the object drawn as its icon
  int iconObject = 0;
  Rgb colour;
};

struct FontFile {
  std::string path;  // below the asset folder
  fs::path source;
};

struct Content {
  fs::path dir;
  std::vector<Category> categories;
  std::vector<Object> objects;
  std::vector<Line> instructions;  // path = title
  std::vector<Line> lines;
  std::vector<FontFile> fonts;
  std::vector<App> apps;  // in row order, rows 1 to 10

  static Content load(const fs::path& dir);
  const Category& category(int n) const;
  const Object& object(int c, int i) const;
  const App& app(int row) const;  // row 1 to 10
  // Number of objects with pictures (20 everywhere) and of names in the list (10 in category 16).
  static int pictureCount(int) { return 20; }
  static int nameCount(int c) { return c == 16 ? 10 : 20; }
  fs::path fontSource(const std::string& path) const;
};

}  // namespace at
