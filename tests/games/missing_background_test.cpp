#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "game_fixture.h"
#include "games/match_the_pairs_game_scene.h"
#include "kw/headless/headless_runtime.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kGone = "bg/bg_category_1.png";

// The content pack through links, all but one background.
fs::path linkAllBut(const fs::path& pack, const std::string& gone) {
  std::string pattern = (fs::temp_directory_path() / "kinderwink-nobg-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a folder in " + pattern);
  const fs::path root = pattern;
  for (const auto& entry : fs::recursive_directory_iterator(pack)) {
    const fs::path relative = fs::relative(entry.path(), pack);
    if (entry.is_directory())
      fs::create_directories(root / "2x" / relative);
    else if (relative.generic_string() != gone)
      fs::create_symlink(entry.path(), root / "2x" / relative);
  }
  return root;
}

fs::path linked;
std::string savedResources;

class MissingBackgroundTest : public kwtest::GameTest {
 public:
  static void SetUpTestSuite() {
    const fs::path pack = kw::headless::defaultResourceRoot() / "2x";
    if (const char* current = std::getenv("KINDERWINK_RESOURCES")) savedResources = current;
    if (!fs::exists(pack / kGone)) return;  // no content pack built: nothing to take away
    linked = linkAllBut(pack, kGone);
    setenv("KINDERWINK_RESOURCES", linked.c_str(), 1);
  }
  static void TearDownTestSuite() {
    if (savedResources.empty())
      unsetenv("KINDERWINK_RESOURCES");
    else
      setenv("KINDERWINK_RESOURCES", savedResources.c_str(), 1);
    std::error_code ignored;
    if (!linked.empty()) fs::remove_all(linked, ignored);
  }
};

// With its category's background gone the pairs game still deals six cards apart from each
// other, so each can be turned: the layout is measured as the picture would have been.
TEST_F(MissingBackgroundTest, APairsGameWithoutItsBackgroundKeepsItsCardsApart) {
  if (linked.empty()) GTEST_SKIP() << "the content pack is not built";
  primeCategory(1);
  auto layer = stage(kinderwink::MatchThePairsGameScene::create());
  for (int a = 1; a <= 6; ++a)
    for (int b = a + 1; b <= 6; ++b)
      EXPECT_FALSE(layer->card(a)->worldBoundingBox().intersects(layer->card(b)->worldBoundingBox()))
          << "cards " << a << " and " << b << " overlap";
  bool reported = false;
  for (const auto& e : events("log")) reported |= e.value("line", "") == std::string("Missing picture: ") + kGone;
  EXPECT_TRUE(reported);
}

}  // namespace
