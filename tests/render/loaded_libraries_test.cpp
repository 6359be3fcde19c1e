// SDL's text and picture libraries as the desktop loads them at run time: a missing library or
// one without a function the engine calls is refused, naming what is missing, and a complete
// one fills every entry of its table.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "kw/sdl/image_library.h"
#include "kw/sdl/ttf_library.h"

namespace {

struct Case {
  const char* what;
  std::function<bool(std::string& error, bool& everyEntry)> load;
  bool loads;
  const char* said;
};

template <class Table, class Check>
std::function<bool(std::string&, bool&)> loading(bool (*load)(const char*, Table&, std::string&), const char* file,
                                                 Check everyEntry) {
  return [=](std::string& error, bool& filled) {
    Table table;
    const bool loaded = load(file, table, error);
    filled = everyEntry(table);
    return loaded;
  };
}

bool everyTtfEntry(const kw::sdl::TtfLibrary& t) {
  return t.init && t.quit && t.openFont && t.closeFont && t.fontLineSkip && t.sizeUtf8 && t.renderUtf8Blended;
}

bool everyImageEntry(const kw::sdl::ImageLibrary& t) { return t.init && t.loadTypedStream && t.savePngStream; }

TEST(LoadedLibrariesTest, ALibraryIsTakenWholeOrRefusedSayingWhatIsMissing) {
  const Case cases[] = {
      {"text", loading(kw::sdl::loadTtf, "libSDL2_ttf-2.0.so.0", everyTtfEntry), true, ""},
      {"text, missing", loading(kw::sdl::loadTtf, "libkw-no-such-ttf.so.0", everyTtfEntry), false,
       "cannot load libkw-no-such-ttf.so.0"},
      {"text, another library", loading(kw::sdl::loadTtf, "libSDL2-2.0.so.0", everyTtfEntry), false,
       "libSDL2-2.0.so.0 has no TTF_Init"},
      {"pictures", loading(kw::sdl::loadImage, "libSDL2_image-2.0.so.0", everyImageEntry), true, ""},
      {"pictures, missing", loading(kw::sdl::loadImage, "libkw-no-such-image.so.0", everyImageEntry), false,
       "cannot load libkw-no-such-image.so.0"},
      {"pictures, another library", loading(kw::sdl::loadImage, "libSDL2-2.0.so.0", everyImageEntry), false,
       "libSDL2-2.0.so.0 has no IMG_Init"},
  };
  for (const Case& c : cases) {
    std::string error;
    bool everyEntry = false;
    EXPECT_EQ(c.load(error, everyEntry), c.loads) << c.what << ": " << error;
    EXPECT_NE(error.find(c.said), std::string::npos) << c.what << ": " << error;
    EXPECT_EQ(everyEntry, c.loads) << c.what << ": a refused library leaves the table as it was";
  }
}

// The tables the engine itself uses (the font service, the decoder, screenshots), by the names
// the libraries' packages install them under.
TEST(LoadedLibrariesTest, ThisPlatformsTablesAreReachedWhole) {
  kw::sdl::TtfLibrary ttf;
  kw::sdl::ImageLibrary image;
  std::string error;
  ASSERT_TRUE(kw::sdl::reachTtf(ttf, error)) << error;
  ASSERT_TRUE(kw::sdl::reachImage(image, error)) << error;
  EXPECT_TRUE(everyTtfEntry(ttf));
  EXPECT_TRUE(everyImageEntry(image));
}

}  // namespace
