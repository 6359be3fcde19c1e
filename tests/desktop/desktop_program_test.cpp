// The kinderwink program on the desktop, as a user meets it: no display, its options, its data
// folder, and (under a private Xvfb server, skipped where Xvfb or xdotool is missing) its window
// driven with real X input.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "driver_process.h"
#include "x_session.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A file that cannot be opened gives an empty string, so callers can print the output before there
// is any.
std::string readAll(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void pause(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// Gives each test a fresh temporary folder for the program's data, its output and any scratch
// files. Nothing carries over between tests, but two runs inside one test share the same data
// folder.
class DesktopProgramTest : public ::testing::Test {
 protected:
  DesktopProgramTest() {
    // mkdtemp writes the chosen name over the six X characters, so the pattern has to be a
    // writable string and not a temporary path.
    std::string pattern = (fs::temp_directory_path() / "kw-desktop-program-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
  }
  ~DesktopProgramTest() override {
    // The error_code overload keeps a failed clean-up from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // Keeps spaces and shell characters in a path literal; the path itself must not contain a single
  // quote.
  static std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }
  // std::system returns a wait status, not an exit code, so it is unpacked here; -1 means the
  // shell did not exit normally.
  static int shell(const std::string& line) {
    const int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string output() const { return readAll(dir_ / "output.txt"); }

  fs::path dir_;
};

// Without a display SDL would fall back to its offscreen driver and the game would run unseen
// until killed; it must say why and stop.
TEST_F(DesktopProgramTest, WithNoDisplayTheProgramSaysWhyAndExitsNonZero) {
  // All three variables are removed: either display would let a window open, and a set
  // SDL_VIDEODRIVER would choose a driver without needing one.
  const std::string line = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 30 " +
                           std::string(KW_PROGRAM) + " --data-dir " + quoted(dir_ / "data") + " > " +
                           quoted(dir_ / "output.txt") + " 2>&1";
  EXPECT_EQ(shell(line), 1) << output();  // 124 would be the timeout
  EXPECT_NE(output().find("no display"), std::string::npos) << output();
  EXPECT_NE(output().find("SDL_VIDEODRIVER="), std::string::npos) << output();
}

TEST_F(DesktopProgramTest, EveryOptionTakesItsValueAfterAnEqualsSignToo) {
  {
    // The enclosing block closes the stream, so the commands are on disk before the shell feeds
    // them to the program.
    std::ofstream commands(dir_ / "commands.txt");
    commands << R"({"cmd":"advance","seconds":0.5})"
                "\n"
             << R"({"cmd":"screenshot","path":")" << (dir_ / "shot.png").string() << "\"}\n"
             << R"({"cmd":"quit"})"
                "\n";
  }
  const std::string program = KW_PROGRAM;
  // Commands go in on stdin and replies come back on stdout. Stderr is kept out of the replies
  // file so that log lines cannot mix with the JSON.
  ASSERT_EQ(shell(program + " --driver --frame=640x360 --seed=7 --data-dir=" + quoted(dir_ / "data") +
                  " --privacy-policy-url=https://example.org/p < " + quoted(dir_ / "commands.txt") + " > " +
                  quoted(dir_ / "replies.txt") + " 2> /dev/null"),
            0);
  const std::string replies = readAll(dir_ / "replies.txt");
  EXPECT_NE(replies.find(R"("width":640)"), std::string::npos) << replies;
  EXPECT_NE(replies.find(R"("height":360)"), std::string::npos) << replies;
  EXPECT_TRUE(fs::exists(dir_ / "data" / "settings.json")) << "the store lands in the folder given with =";

  struct Refused {
    const char* args;
    const char* says;
  } refused[] = {
      {"--frame=12x", "--frame takes"},
      {"--seed=", "--seed takes"},
      {"--sound-off=yes", "--sound-off takes no value"},
      {"--kiosk=1", "--kiosk takes no value"},
      {"--no-such=1", "unknown option '--no-such'"},
  };
  for (const Refused& r : refused) {
    // Bad usage exits with 2, unlike the 1 for a missing display. Stdout is thrown away, so the
    // explanation has to arrive on stderr to be found.
    EXPECT_EQ(shell(program + " " + r.args + " > /dev/null 2> " + quoted(dir_ / "output.txt")), 2) << r.args;
    EXPECT_NE(output().find(r.says), std::string::npos) << r.args << ": " << output();
  }
}

// A full analytics log is set aside as analytics.jsonl.1 by the next line written.
TEST_F(DesktopProgramTest, TheAnalyticsLogIsRotatedOnceItReachesItsCap) {
  fs::create_directories(dir_ / "data");
  const std::string old = R"({"time":"2026-01-01T00:00:00Z","what":"screen","name":"SCREEN: Old"})"
                          "\n";
  {
    std::ofstream full(dir_ / "data" / "analytics.jsonl");
    // Writes whole lines until the total is at least 1 MiB plus 10 bytes, so the log is over its
    // cap before the program starts.
    for (std::size_t written = 0; written < 1024 * 1024 + 10; written += old.size()) full << old;
  }
  const auto fullSize = fs::file_size(dir_ / "data" / "analytics.jsonl");
  // The dummy drivers spare this run a display and a sound device. The program has to end by
  // itself after the screenshot, as a timeout would return 124 and fail the check.
  const std::string line = "env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 60 " + std::string(KW_PROGRAM) +
                           " --data-dir " + quoted(dir_ / "data") + " --frame 320x200 --screenshot-after 0.3" +
                           " --screenshot-path " + quoted(dir_ / "shot.png") + " > " + quoted(dir_ / "output.txt") +
                           " 2>&1";
  ASSERT_EQ(shell(line), 0) << output();
  ASSERT_TRUE(fs::exists(dir_ / "data" / "analytics.jsonl.1")) << output();
  // An unchanged size shows that the old log was moved whole and that the new line was not added
  // to it first.
  EXPECT_EQ(fs::file_size(dir_ / "data" / "analytics.jsonl.1"), fullSize);
  const std::string fresh = readAll(dir_ / "data" / "analytics.jsonl");
  EXPECT_LT(fresh.size(), 4096u);
  // rfind with position 0 tests for a prefix: the new log must begin at the start of a record.
  EXPECT_EQ(fresh.rfind(R"({"time":)", 0), 0u) << fresh;
  EXPECT_NE(fresh.find(R"("what":"init")"), std::string::npos) << fresh;
}

// --- The window under Xvfb --------------------------------------------------------------------

class WindowTest : public DesktopProgramTest {
 protected:
  // The server member is built before SetUp runs, so its state can be asked here. Skipping in
  // SetUp keeps the test body from running.
  void SetUp() override {
    if (!kwtest::onPath({"Xvfb", "xdotool"}) || !x_.running())
      GTEST_SKIP() << "Xvfb or xdotool is missing (scripts/setup installs xvfb and xdotool)";
  }

  // Starts the game on the test's display; extra arguments after the data folder.
  void start(std::vector<std::string> args, std::vector<std::string> environment = {}) {
    std::vector<std::string> argv{KW_PROGRAM, "--data-dir", (dir_ / "data").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    environment.push_back("DISPLAY=" + x_.display());
    // The X11 driver's D-Bus and GL libraries keep allocations for the life of the process.
    environment.push_back("ASAN_OPTIONS=detect_leaks=0");
    environment.push_back("SDL_AUDIODRIVER=dummy");
    // The new program starts before the old object is destroyed, so a test that calls start twice
    // must wait for the first game to end; otherwise the search below could find the old window.
    // The output file is emptied at each start.
    game_ = std::make_unique<kwtest::BackgroundProgram>(argv, environment, dir_ / "output.txt");
    ASSERT_EQ(x_.shell("timeout 20 xdotool search --sync --name '^Kinderwink$' > " + quoted(dir_ / "window.txt")), 0)
        << "no window:\n"
        << output();
    window_ = readAll(dir_ / "window.txt");
    // The search prints one window id per line; the first is kept, without its newline.
    window_ = window_.substr(0, window_.find('\n'));
    // No window manager runs on this server to hand out focus, and keys sent by xdotool without a
    // window go to whichever window has it.
    x_.shell("xdotool windowfocus --sync " + window_ + " 2> /dev/null");
  }
  // The window's size as X sees it, "WxH".
  std::string windowSize() {
    x_.shell("xdotool getwindowgeometry --shell " + window_ + " > " + quoted(dir_ / "geometry.txt"));
    const std::string g = readAll(dir_ / "geometry.txt");
    // Cuts the text between "NAME=" and the end of its line, so "WIDTH=1215" gives "1215". A
    // missing name gives "?", which makes a failed query show up as "?x?" in the comparison.
    auto value = [&](const std::string& name) {
      const auto at = g.find(name + "=");
      return at == std::string::npos ? std::string("?")
                                     : g.substr(at + name.size() + 1, g.find('\n', at) - at - name.size() - 1);
    };
    return value("WIDTH") + "x" + value("HEIGHT");
  }
  int xdotool(const std::string& args) { return x_.shell("xdotool " + args); }
  // Waits for the game to end; its exit status, or -100 when it is still running.
  int exitStatus(double seconds) {
    // -100 cannot be confused with an exit code or with the -1 of a signal. The status is handed
    // out once: after it has been collected, later calls also give -100.
    int status = 0;
    return game_->waitForExit(seconds, status) ? status : -100;
  }
  bool storeSaved() const { return fs::exists(dir_ / "data" / "settings.json"); }

  // Declared before game_ so that it is destroyed after it: the game is killed while its display
  // still exists. The base class removes the folder last.
  kwtest::XvfbServer x_;
  std::unique_ptr<kwtest::BackgroundProgram> game_;
  std::string window_;
};

TEST_F(WindowTest, TheFirstWindowTakesEightTenthsOfTheScreenAtTheGamesShapeUnlessAFrameIsGiven) {
  start({});
  // Eight tenths of 900 is 720, and 720 * 1080 / 640 = 1215, which fits within eight tenths of the
  // width, 1280.
  EXPECT_EQ(windowSize(), "1215x720");  // 1600x900 screen: 720 high, 1080:640 wide
  game_->signal(SIGTERM);
  EXPECT_EQ(exitStatus(20), 0) << output();

  start({"--frame", "800x600"});
  EXPECT_EQ(windowSize(), "800x600");
}

TEST_F(WindowTest, TheBackKeyOnTheMainMenuQuitsOnlyWhenHeldForTwoSeconds) {
  start({"--frame", "1215x720"});
  pause(2.5);  // the splash, then the main menu
  // Each key command presses and releases at once, so neither of these counts as a hold.
  xdotool("key Escape");
  pause(0.5);
  xdotool("key BackSpace");
  // The key stays down for 2.8 s in all, longer than a full hold, so only the other key in between
  // can keep the game from quitting.
  xdotool("keydown Escape");
  pause(0.8);
  xdotool("key a");  // another key gives the hold up
  pause(2.0);
  xdotool("keyup Escape");
  EXPECT_EQ(exitStatus(1.0), -100) << "presses and an interrupted hold must not quit:\n" << output();
  EXPECT_NE(output().find("Quit held back: hold Esc to quit"), std::string::npos) << output();

  xdotool("keydown Escape");
  // The wait doubles as the hold: the key is still down when this check ends, and the next check
  // lets the same press run past two seconds.
  EXPECT_EQ(exitStatus(1.2), -100) << "quit before two seconds:\n" << output();
  EXPECT_EQ(exitStatus(5.0), 0) << output();
  // The game is gone by now, but the server would otherwise still count the key as pressed.
  xdotool("keyup Escape");
  EXPECT_TRUE(storeSaved());
}

TEST_F(WindowTest, SigtermAndTheCloseButtonQuitAtOnceWithTheStoreSaved) {
  start({"--frame", "640x400"});
  pause(1.5);
  game_->signal(SIGTERM);
  EXPECT_EQ(exitStatus(5.0), 0) << output();
  EXPECT_TRUE(storeSaved());

  // Removes the store left by the first quit, so that finding it again proves the second quit
  // saved it.
  fs::remove(dir_ / "data" / "settings.json");
  start({"--frame", "640x400"});
  pause(1.5);
  ASSERT_EQ(x_.shell(std::string(KW_X_WINDOW_TOOL) + " close Kinderwink"), 0);
  EXPECT_EQ(exitStatus(5.0), 0) << output();
  EXPECT_TRUE(storeSaved());
}

TEST_F(WindowTest, KioskModeIsFullScreenKeepsTheKeyboardAndTheBackKeyNeverQuits) {
  start({"--kiosk"});
  pause(2.5);
  EXPECT_EQ(windowSize(), "1600x900");
  // The tool tries to grab the keyboard itself and exits 0 when the server answers that another
  // client already holds it.
  EXPECT_EQ(x_.shell(std::string(KW_X_WINDOW_TOOL) + " keyboard-taken > /dev/null"), 0)
      << "another client could take the keyboard from the game";
  xdotool("key F11");  // no way out of full screen either
  xdotool("keydown Escape");
  // Longer than the two seconds that quit the game outside kiosk mode.
  pause(3.0);
  xdotool("keyup Escape");
  EXPECT_EQ(exitStatus(0.5), -100) << output();
  EXPECT_EQ(windowSize(), "1600x900");
  // SIGTERM still has to end the game in kiosk mode, with the store saved.
  game_->signal(SIGTERM);
  EXPECT_EQ(exitStatus(5.0), 0) << output();
  EXPECT_TRUE(storeSaved());
}

// The privacy-policy button behind the parent lock opens its link with xdg-open. The way there
// is found with the driver on the same seed and frame (the lock's digits come from the seeded
// random source), then clicked in the window; a stand-in xdg-open on PATH writes down how it
// was started.
TEST_F(WindowTest, ThePrivacyLinkOpensWithTheDesktopsOpener) {
  const std::vector<std::string> same{"--seed", "11", "--frame", "1215x720"};
  std::vector<json> taps;  // design points, in order
  {
    kwtest::DriverProcess driver(same);
    auto tree = [&] { return driver.send(json{{"cmd", "tree"}})["tree"]; };
    // Depth-first search for the first match. It is a std::function so that it can call itself,
    // and the pointer it returns points into the tree passed in, so callers keep that tree in a
    // local.
    std::function<const json*(const json&, const std::function<bool(const json&)>&)> find =
        [&](const json& n, const std::function<bool(const json&)>& match) -> const json* {
      if (match(n)) return &n;
      if (!n.contains("children")) return nullptr;
      for (const json& c : n.at("children"))
        if (const json* f = find(c, match)) return f;
      return nullptr;
    };
    auto tapTexture = [&](const std::string& texture) {
      const json t = tree();
      const json* node = find(t, [&](const json& n) { return n.value("texture", "") == texture; });
      ASSERT_NE(node, nullptr) << texture;
      const json& box = (*node)["box"];
      // The box holds left, bottom, width and height, so this is its centre.
      const json point{{"x", box[0].get<double>() + box[2].get<double>() / 2},
                       {"y", box[1].get<double>() + box[3].get<double>() / 2}};
      taps.push_back(point);
      // Tapping in the driver as well moves it on to the next screen, where the following button
      // can be found.
      driver.send(json{{"cmd", "tap"}, {"x", point["x"]}, {"y", point["y"]}});
    };
    driver.send(json{{"cmd", "advance"}, {"seconds", 2.5}});
    tapTexture("mainMenu/bn_info.png");
    const json t = tree();
    // The lock's challenge is recognised by its shape: a label with exactly two commas, that is
    // three words, such as "two, five, nine".
    const json* words = find(t, [](const json& n) {
      const std::string text = n.value("text", "");
      return n.value("type", "") == "Label" && std::count(text.begin(), text.end(), ',') == 2;
    });
    ASSERT_NE(words, nullptr) << "the lock shows no digits";
    const char* names[] = {"one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
    std::stringstream spelled((*words)["text"].get<std::string>());
    for (std::string word; std::getline(spelled, word, ',');) {
      // Splitting at the commas leaves a space in front of the later words, which would spoil the
      // comparison.
      word.erase(0, word.find_first_not_of(' '));
      for (int d = 1; d <= 9; ++d)
        if (word == names[d - 1]) tapTexture("0_childLock/bn_blue/bn_blue_" + std::to_string(d) + "_0.png");
    }
    driver.send(json{{"cmd", "advance"}, {"seconds", 1.5}});
    tapTexture("0_moreSection/buttons/bn_privacy.png");
    const json events = driver.send(json{{"cmd", "events"}})["events"];
    // Confirms in the driver that the taps lead to the link, so a later failure points to the
    // window or the opener.
    ASSERT_NE(events.dump().find("privacy-policy"), std::string::npos) << "the driver's way did not reach the link";
  }
  // The info button, three digits and the privacy button. A digit word that was not recognised
  // would leave the list short, and taps[4] is used below.
  ASSERT_EQ(taps.size(), 5u);

  fs::create_directories(dir_ / "bin");
  {
    std::ofstream opener(dir_ / "bin" / "xdg-open");
    opener << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << (dir_ / "opened.txt").string() << "'\n";
  }
  fs::permissions(dir_ / "bin" / "xdg-open", fs::perms::owner_all);
  start(same, {"PATH=" + (dir_ / "bin").string() + ":" + std::getenv("PATH")});
  pause(2.5);
  // Design points (origin bottom left, 1080x640 exactly fitted) to window pixels.
  auto click = [&](const json& p) {
    // Both axes scale by 1.125 and y is flipped, because X counts from the top: (540, 320) becomes
    // (607, 360). The figures belong to the 1215x720 frame chosen above.
    const int x = static_cast<int>(p["x"].get<double>() * 1215.0 / 1080.0);
    const int y = static_cast<int>(720.0 - p["y"].get<double>() * 720.0 / 640.0);
    xdotool("mousemove --window " + window_ + " " + std::to_string(x) + " " + std::to_string(y) + " click 1");
  };
  click(taps[0]);
  pause(0.8);
  for (int i = 1; i <= 3; ++i) {
    click(taps[static_cast<std::size_t>(i)]);
    pause(0.3);
  }
  pause(2.0);  // the lock's check and the fade to the focus areas
  click(taps[4]);
  // Waits up to 5 s for the file. The shell creates it before printf has written to it, hence the
  // short extra pause.
  for (int i = 0; i < 50 && !fs::exists(dir_ / "opened.txt"); ++i) pause(0.1);
  pause(0.2);
  EXPECT_EQ(readAll(dir_ / "opened.txt"), "1\nhttps://kinderwink.example/privacy-policy\n") << output();
  EXPECT_EQ(output().find("Link not opened"), std::string::npos) << output();
}

}  // namespace
