// The kinderwink program itself: the driver's screenshot command, and the real window under
// Xvfb (skipped where Xvfb is not installed).
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class ProgramTest : public ::testing::Test {
 protected:
  ProgramTest() {
    std::string pattern = (fs::temp_directory_path() / "kw-program-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
  }
  ~ProgramTest() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  static std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

  // Runs a shell command line; its exit status.
  static int shell(const std::string& line) {
    const int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::vector<std::string> lines(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }

  std::string stderrOf() {
    std::ifstream in(dir_ / "stderr.txt");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Width, height and the number of distinct colours of a PNG (0, 0, 0 when unreadable).
  struct Picture {
    int width = 0, height = 0;
    std::size_t colours = 0;
  };
  static Picture inspect(const fs::path& png) {
    Picture p;
    SDL_Surface* loaded = IMG_Load(png.c_str());
    if (!loaded) return p;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!s) return p;
    p.width = s->w;
    p.height = s->h;
    std::set<Uint32> seen;
    for (int y = 0; y < s->h; y += 7)
      for (int x = 0; x < s->w; x += 7) seen.insert(static_cast<const Uint32*>(s->pixels)[y * s->pitch / 4 + x]);
    p.colours = seen.size();
    SDL_FreeSurface(s);
    return p;
  }

  fs::path dir_;
};

TEST_F(ProgramTest, HelpVersionAndAboutPrintAndExitZero) {
  EXPECT_EQ(shell(std::string(KW_PROGRAM) + " --help > " + quoted(dir_ / "help.txt")), 0);
  EXPECT_EQ(shell(std::string(KW_PROGRAM) + " --version > " + quoted(dir_ / "version.txt")), 0);
  ASSERT_FALSE(lines(dir_ / "version.txt").empty());
  EXPECT_EQ(lines(dir_ / "version.txt")[0].rfind("kinderwink ", 0), 0u);
  EXPECT_GT(lines(dir_ / "help.txt").size(), 5u);
  // The credits name every third-party source with its licence.
  EXPECT_EQ(shell(std::string(KW_PROGRAM) + " --about > " + quoted(dir_ / "about.txt")), 0);
  std::string about;
  for (const auto& line : lines(dir_ / "about.txt")) about += line + "\n";
  for (const char* credit : {"Twemoji", "CC BY 4.0", "Quicksand", "SIL Open Font License", "Open Sans",
                             "Apache License 2.0", "Festival", "festvox-us-slt-hts"})
    EXPECT_NE(about.find(credit), std::string::npos) << credit;
  EXPECT_EQ(shell(std::string(KW_PROGRAM) + " --no-such-option 2> /dev/null"), 2);
}

// An argument quoted in the error message once reached the terminal as it was: a newline in it
// printed a line of its own.
TEST_F(ProgramTest, AnArgumentQuotedInAnErrorStaysOnItsLine) {
  // The newline and the escape go into the argument as they are, inside the shell's quotes.
  EXPECT_EQ(
      shell(std::string(KW_PROGRAM) + " '--no-such-option\nForged: line\033[31m' 2> " + quoted(dir_ / "stderr.txt")),
      2);
  const auto printed = lines(dir_ / "stderr.txt");
  ASSERT_FALSE(printed.empty());
  EXPECT_NE(printed[0].find("--no-such-option\\nForged: line\\x1B[31m"), std::string::npos) << printed[0];
  for (const auto& line : printed) {
    EXPECT_FALSE(line.starts_with("Forged")) << line;
    EXPECT_EQ(line.find('\033'), std::string::npos) << line;
  }
}

TEST_F(ProgramTest, TheDriversScreenshotIsAPngOfTheFrameSizeShowingTheScene) {
  {
    std::ofstream commands(dir_ / "commands.txt");
    commands << R"({"cmd":"advance","seconds":1.5})"
                "\n"
             << R"({"cmd":"screenshot","path":")" << (dir_ / "shot.png").string() << "\"}\n"
             << R"({"cmd":"screenshot","path":")" << (dir_ / "no-such-folder" / "shot.png").string() << "\"}\n"
             << R"({"cmd":"quit"})"
                "\n";
  }
  const std::string line = std::string(KW_PROGRAM) + " --driver --frame 640x360 < " + quoted(dir_ / "commands.txt") +
                           " > " + quoted(dir_ / "replies.txt") + " 2> " + quoted(dir_ / "stderr.txt");
  ASSERT_EQ(shell(line), 0) << stderrOf();
  const auto replies = lines(dir_ / "replies.txt");
  ASSERT_EQ(replies.size(), 4u) << stderrOf();
  EXPECT_NE(replies[1].find(R"("ok":true)"), std::string::npos) << replies[1];
  EXPECT_NE(replies[1].find(R"("width":640)"), std::string::npos) << replies[1];
  EXPECT_NE(replies[1].find(R"("height":360)"), std::string::npos) << replies[1];
  EXPECT_NE(replies[2].find(R"("ok":false)"), std::string::npos) << replies[2];
  const Picture shot = inspect(dir_ / "shot.png");
  EXPECT_EQ(shot.width, 640);
  EXPECT_EQ(shot.height, 360);
  EXPECT_GT(shot.colours, 8u) << "the screenshot should show the splash or the main menu, not one colour";
}

TEST_F(ProgramTest, TheWindowOpensUnderXvfbPlaysASecondAndExitsCleanly) {
  if (shell("command -v xvfb-run > /dev/null 2>&1 && command -v Xvfb > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "Xvfb is not installed (scripts/setup installs xvfb and xauth)";
  // The tests run with SDL's dummy video driver; the program must find the X server instead.
  // Under the address sanitizer, the X11 driver's D-Bus and GL libraries keep allocations for the
  // life of the process (some in driver modules unloaded before the report, which no suppression
  // can name); the game's own leaks are checked by the reliability tests without a display.
  const std::string line =
      "env -u SDL_VIDEODRIVER ASAN_OPTIONS=detect_leaks=0 timeout 120 xvfb-run -a -s '-screen 0 1280x720x24' " +
      std::string(KW_PROGRAM) + " --data-dir " + quoted(dir_ / "data") +
      " --frame 1280x720 --screenshot-after 1 --screenshot-path " + quoted(dir_ / "window.png") + " > " +
      quoted(dir_ / "stderr.txt") + " 2>&1";
  ASSERT_EQ(shell(line), 0) << stderrOf();
  const Picture shot = inspect(dir_ / "window.png");
  EXPECT_EQ(shot.width, 1280);
  EXPECT_EQ(shot.height, 720);
  EXPECT_GT(shot.colours, 8u);
  // The user data lands in the data folder: the store (flushed at the end) and the analytics log.
  EXPECT_TRUE(fs::exists(dir_ / "data" / "settings.json")) << stderrOf();
  ASSERT_TRUE(fs::exists(dir_ / "data" / "analytics.jsonl"));
  const auto analytics = lines(dir_ / "data" / "analytics.jsonl");
  ASSERT_FALSE(analytics.empty());
  EXPECT_NE(analytics[0].find(R"("what":"init")"), std::string::npos) << analytics[0];
}

}  // namespace
