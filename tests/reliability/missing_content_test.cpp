#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <set>

#include "game_fixture.h"
#include "harness/game_player.h"
#include "kw/headless/headless_runtime.h"
#include "kw/sprite.h"
#include "menus/main_menu_scene.h"
#include "menus/selection_screen.h"

namespace {

namespace fs = std::filesystem;

// The content pack with a seeded tenth of its files taken away, in a folder of its own.
class DepletedContent {
 public:
  explicit DepletedContent(unsigned seed) {
    std::string pattern = (fs::temp_directory_path() / "kinderwink-missing-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a folder in " + pattern);
    root_ = pattern;
    const fs::path from = kw::headless::defaultResourceRoot() / "2x";
    fs::copy(from, root_ / "2x", fs::copy_options::recursive);
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root_ / "2x"))
      if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), root_ / "2x").generic_string());
    std::sort(files.begin(), files.end());
    std::mt19937 random(seed);
    std::shuffle(files.begin(), files.end(), random);
    files.resize(files.size() / 10);
    for (const auto& name : files) {
      fs::remove(root_ / "2x" / name);
      removed_.insert(name);
    }
  }
  ~DepletedContent() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  const fs::path& root() const { return root_; }
  const std::set<std::string>& removed() const { return removed_; }

 private:
  fs::path root_;
  std::set<std::string> removed_;
};

constexpr const char* kMissingFrame = "Missing sprite frame: ";

// The file a "missing" log line names, or "" for any other line.
std::string missingName(const std::string& line) {
  struct Form {
    const char* start;
    const char* end;  // what follows the name, or "" when it ends the line
  };
  static constexpr Form kForms[] = {{"Missing picture: ", ""},
                                    {"Missing sound: ", ""},
                                    {"Missing file: ", " (not found below"},
                                    {"Missing font: ", " (using the default face)"}};
  for (const Form& f : kForms) {
    if (line.rfind(f.start, 0) != 0) continue;
    std::string name = line.substr(std::string(f.start).size());
    if (*f.end) name = name.substr(0, name.find(f.end));
    return name;
  }
  return "";
}

std::unique_ptr<DepletedContent> content;
std::string savedResources;

// Every test of the suite runs on the same depleted copy; the fixture's runtime finds it
// through the resources variable.
class MissingContentTest : public kwtest::GameTest {
 public:
  static void SetUpTestSuite() {
    const char* seedText = std::getenv("KINDERWINK_MISSING_SEED");
    if (const char* current = std::getenv("KINDERWINK_RESOURCES")) savedResources = current;
    content = std::make_unique<DepletedContent>(seedText ? static_cast<unsigned>(std::atoi(seedText)) : 2026u);
    setenv("KINDERWINK_RESOURCES", content->root().c_str(), 1);
  }
  static void TearDownTestSuite() {
    if (savedResources.empty())
      unsetenv("KINDERWINK_RESOURCES");
    else
      setenv("KINDERWINK_RESOURCES", savedResources.c_str(), 1);
    content.reset();
  }

 protected:
  // Log lines and placeholders shown, gathered as the game goes.
  void watch() {
    for (const auto& e : runtime->events().take())
      if (e.value("kind", "") == "log") lines.push_back(e.value("line", ""));
    if (kw::Scene* scene = engine().director().runningScene()) findPlaceholders(*scene);
  }
  void findPlaceholders(const kw::Node& node) {
    if (auto* sprite = kw::nodeAs<kw::Sprite>(const_cast<kw::Node*>(&node));
        sprite && sprite->texture() && sprite->texture()->placeholder)
      placeholders.insert(sprite->texture()->name);
    for (const auto& child : node.children()) findPlaceholders(*child);
  }
  kw::Layer* layer() {
    kw::Scene* scene = engine().director().runningScene();
    return scene && !scene->children().empty() ? kw::nodeAs<kw::Layer>(scene->children().front().get()) : nullptr;
  }
  void waitForFade() {
    for (int i = 0; i < 600 && engine().director().isTransitioning(); ++i) runtime->frame();
    runtime->advance(0.2);
    watch();
  }

  std::vector<std::string> lines;
  std::set<std::string> placeholders;
};

// From the splash to the strip after a whole playthrough, with a tenth of the files gone: the
// game shows placeholders, reports each missing file once, and never crashes.
TEST_F(MissingContentTest, APlaythroughWithATenthOfTheFilesGoneShowsPlaceholdersAndReportsEachOnce) {
  runtime->advance(2.0);
  waitForFade();
  auto* menu = kw::nodeAs<kinderwink::MainMenuScene>(layer());
  ASSERT_NE(menu, nullptr) << "the splash gives way to the main menu";
  tapNode(*menu->playButton);
  runtime->frame();
  waitForFade();
  runtime->advance(1.2);
  auto* strip = kw::nodeAs<kinderwink::SelectionScreen>(layer());
  ASSERT_NE(strip, nullptr) << "the play button opens the strip";
  tapNode(*strip->categoryButtons[0]);
  runtime->advance(0.6);
  for (int step = 0; step < 16; ++step) {
    watch();
    ASSERT_FALSE(kwharness::playCurrentGame(*runtime).empty()) << "game " << step << " is on screen";
    watch();
  }
  waitForFade();
  ASSERT_NE(kw::nodeAs<kinderwink::SelectionScreen>(layer()), nullptr) << "the playthrough ends on the strip";

  std::map<std::string, int> reported;
  std::set<std::string> missingFrames;  // frames of sheets that are gone
  for (const auto& line : lines) {
    if (const std::string name = missingName(line); !name.empty()) ++reported[name];
    if (line.rfind(kMissingFrame, 0) == 0) missingFrames.insert(line.substr(std::string(kMissingFrame).size()));
  }
  ASSERT_FALSE(reported.empty()) << "a tenth of the files gone, and none of them asked for?";
  for (const auto& [name, times] : reported) {
    EXPECT_EQ(times, 1) << name << " is reported " << times << " times";
    EXPECT_TRUE(content->removed().count(name)) << name << " is reported missing but is there";
  }
  EXPECT_FALSE(placeholders.empty()) << "a missing picture shows the placeholder";
  for (const auto& name : placeholders)
    EXPECT_TRUE(reported.count(name) || missingFrames.count(name)) << name << " shows a placeholder unreported";
  for (const auto& [name, times] : reported) {
    if (name.size() < 4 || name.compare(name.size() - 4, 4, ".png") != 0) continue;
    EXPECT_TRUE(engine().textures().load(name)->placeholder) << name << " is missing but draws as something";
  }
}

}  // namespace
