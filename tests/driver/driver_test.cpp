/*
 * Runs the game executable as a child process, sends it one JSON command per line and checks the
 * JSON reply to each. The tests cover the command protocol, refused input, the end of the game,
 * unwritable output, screenshots and logging. Game time moves through the advance command, so a
 * test taps or presses first, then advances, then asks for a new tree or for the events. Events
 * are handed out once, so where a test reads them decides which actions they belong to. Most tests
 * finish with wait(), whose 0 shows that the driver ended normally.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "driver_process.h"
#include "screen_tree.h"

using kwtest::ScreenTree;
using nlohmann::json;
using testing::HasSubstr;

namespace {

// Each call asks the driver again. A ScreenTree is a snapshot of one reply, so one taken before a
// tap or an advance does not show what followed.
ScreenTree treeOf(kwtest::DriverProcess& driver) { return ScreenTree(driver.send(json{{"cmd", "tree"}})["tree"]); }

// From the splash to the main menu.
void reachTheMainMenu(kwtest::DriverProcess& driver) {
  // Two seconds carry the game past the splash. A failed ASSERT in this helper returns from the
  // helper alone; the calling test runs on with the failure recorded.
  driver.send(json{{"cmd", "advance"}, {"seconds", 2.0}});
  ASSERT_EQ(treeOf(driver).layerType(), "MainMenuScene");
}

// Matches on a subset: an event may carry more keys than wanted, such as its time "t", but each
// wanted key must be there with an equal value. An empty wanted would match the first event.
bool holds(const json& events, const json& wanted) {
  for (const json& e : events) {
    bool all = true;
    // The order inside the && matters: e is const, and indexing a const json object with a missing
    // key is undefined, so contains() has to come first.
    for (const auto& [key, value] : wanted.items()) all = all && e.contains(key) && e[key] == value;
    if (all) return true;
  }
  return false;
}

TEST(Driver, AnswersEveryCommandInOrderAndQuitsCleanly) {
  kwtest::DriverProcess driver;
  json r = driver.send(json{{"cmd", "advance"}, {"seconds", 0.5}});
  ASSERT_TRUE(r["ok"]);
  EXPECT_NEAR(r["time"].get<double>(), 0.5, 1e-9);

  r = driver.send(json{{"cmd", "tree"}});
  ASSERT_TRUE(r["ok"]);
  EXPECT_EQ(r["tree"]["type"], "Scene");
  EXPECT_TRUE(r["transitioning"].is_boolean());
  EXPECT_EQ(r["tree"]["box"].size(), 4u);

  // Sent as raw text, so the driver reads exactly these spellings. The touch that ends has the id
  // of the one that began, and 4294967295 is 2^32 - 1, the largest value 32 bits can hold.
  for (const char* line : {R"({"cmd":"touch","phase":"began","x":10,"y":10,"id":3})",
                           R"({"cmd":"touch","phase":"ended","x":10,"y":10,"id":3})", R"({"cmd":"tap","x":5,"y":5})",
                           R"({"cmd":"drag","from":[10,10],"to":[300,10],"seconds":0.1})", R"({"cmd":"key","code":59})",
                           R"({"cmd":"random","values":[1,2,4294967295]})"}) {
    EXPECT_TRUE(driver.send(std::string(line))["ok"]) << line;
  }

  r = driver.send(json{{"cmd", "events"}});
  ASSERT_TRUE(r["ok"]);
  // Fatal, because the checks below index the first event.
  ASSERT_FALSE(r["events"].empty());
  EXPECT_EQ(r["events"][0]["kind"], "analytics");
  EXPECT_EQ(r["events"][0]["what"], "init");
  for (const auto& e : r["events"]) EXPECT_TRUE(e.contains("t"));
  EXPECT_TRUE(driver.send(json{{"cmd", "events"}})["events"].empty()) << "events are handed out once";

  // The counter is in the store with the value 0 although no game has been played yet.
  r = driver.send(json{{"cmd", "store"}});
  EXPECT_EQ(r["values"]["kidozCounter-Completed"], 0);

  EXPECT_TRUE(driver.send(json{{"cmd", "quit"}})["ok"]);
  EXPECT_EQ(driver.wait(), 0);
}

TEST(Driver, BadLinesGetAnErrorAndTheDriverGoesOn) {
  kwtest::DriverProcess driver;
  // The cases go from text that is no JSON object, through a missing or unknown command, to
  // arguments that are missing, of the wrong type or out of range. 1e308 is still a finite double,
  // so it is refused for its size and not as unreadable. The last line holds the bytes FF FE,
  // which are never valid UTF-8, and needs an ordinary literal because a raw one would keep the
  // escapes as text.
  const std::vector<std::string> bad = {
      "this is not json",
      "[1,2,3]",
      R"({"nocmd":1})",
      R"({"cmd":"fly"})",
      R"({"cmd":"advance","seconds":"soon"})",
      R"({"cmd":"advance","seconds":-1})",
      R"({"cmd":"advance","seconds":1e308})",
      R"({"cmd":"touch","phase":"pinched","x":1,"y":1})",
      R"({"cmd":"touch","phase":"began","x":1})",
      R"({"cmd":"drag","from":[1],"to":[2,2]})",
      R"({"cmd":"key"})",
      R"({"cmd":"key","code":1.5})",
      R"({"cmd":"random","values":[-1]})",
      R"({"cmd":"random","values":"many"})",
      R"({"cmd":"screenshot"})",
      "{\"cmd\":\"tap\",\"x\":1,\"y\":1,\"note\":\"\xff\xfe\"}",
  };
  // One driver takes all the lines in turn, so each reply also shows that the line before did not
  // stop it.
  for (const auto& line : bad) {
    json r = driver.send(line);
    EXPECT_FALSE(r["ok"]) << line;
    EXPECT_TRUE(r["error"].is_string()) << line;
  }
  json r = driver.send(json{{"cmd", "advance"}, {"seconds", 0.1}});
  EXPECT_TRUE(r["ok"]) << "still answering";
  EXPECT_EQ(driver.wait(), 0) << "the end of the input ends the driver";
}

TEST(Driver, TheDataFolderKeepsTheStoreBetweenRuns) {
  // The process id keeps test runs at the same time out of each other's folder.
  const std::string dir = ::testing::TempDir() + "driver-data-" + std::to_string(::getpid());
  {
    // The inner block makes sure the first driver is gone before the second opens the same folder.
    kwtest::DriverProcess driver({"--data-dir", dir});
    driver.send(json{{"cmd", "advance"}, {"seconds", 0.1}});
    EXPECT_TRUE(driver.send(json{{"cmd", "quit"}})["ok"]);
    EXPECT_EQ(driver.wait(), 0);
  }
  {
    // The second run has a different frame and seed; the data folder is the one option it shares
    // with the first.
    kwtest::DriverProcess driver({"--data-dir", dir, "--frame", "800x480", "--seed", "7"});
    json r = driver.send(json{{"cmd", "store"}});
    EXPECT_TRUE(r["values"].contains("kidozCounter-Aborted"));
    EXPECT_TRUE(driver.send(json{{"cmd", "quit"}})["ok"]);
    EXPECT_EQ(driver.wait(), 0);
  }
}

// The back key on the main menu ends the game. The command it came with is answered, and what
// happened up to the end (the click, the end itself, the saved store) can still be read.
TEST(DriverAfterTheEnd, TheEndingCommandIsAnsweredAndWhatHappenedStaysReadable) {
  // The end of the game does not end the process: it still answers, and leaves on quit or when its
  // input closes. Both ways must give exit status 0.
  for (const bool endByQuit : {true, false}) {
    SCOPED_TRACE(endByQuit ? "ended by quit" : "ended by the end of the input");
    kwtest::DriverProcess driver;
    reachTheMainMenu(driver);
    // Before the end the key is absent, not false. This read also empties the event list, so the
    // events checked below come from the back key.
    ASSERT_FALSE(driver.send(json{{"cmd", "events"}}).contains("ended")) << "the game has not ended yet";

    // Code 6 is the back key.
    json r = driver.send(json{{"cmd", "key"}, {"code", 6}});
    EXPECT_TRUE(r["ok"]);
    EXPECT_EQ(r["ended"], true);

    r = driver.send(json{{"cmd", "events"}});
    EXPECT_TRUE(r["ok"]);
    EXPECT_EQ(r["ended"], true);
    EXPECT_TRUE(holds(r["events"], {{"kind", "scene"}, {"op", "end"}}));
    EXPECT_TRUE(holds(r["events"], {{"kind", "audio"}, {"op", "effect"}}));
    EXPECT_TRUE(holds(r["events"], {{"kind", "store"}, {"op", "flush"}}));

    r = driver.send(json{{"cmd", "store"}});
    EXPECT_TRUE(r["ok"]);
    EXPECT_EQ(r["values"]["kidozCounter-Completed"], 0);

    // After the end, commands that would play on or look at the screen are refused, while events,
    // store and quit are still answered. Even the refusals carry the ended mark.
    for (const json& command : {json{{"cmd", "tap"}, {"x", 540}, {"y", 320}}, json{{"cmd", "advance"}, {"seconds", 1}},
                                json{{"cmd", "tree"}}, json{{"cmd", "key"}, {"code", 6}}}) {
      r = driver.send(command);
      EXPECT_FALSE(r["ok"]) << command;
      EXPECT_THAT(r.value("error", ""), HasSubstr("the game has ended")) << command;
      EXPECT_EQ(r["ended"], true) << command;
    }
    if (endByQuit) {
      EXPECT_TRUE(driver.send(json{{"cmd", "quit"}})["ok"]);
    }
    EXPECT_EQ(driver.wait(), 0);
  }
}

// A menu item under a finger is drawn with its pressed picture; the tree reports the picture drawn.
TEST(DriverTree, AMenuItemHeldDownReportsItsPressedPicture) {
  kwtest::DriverProcess driver;
  reachTheMainMenu(driver);
  ScreenTree screen = treeOf(driver);
  const auto info = screen.withTexturePrefix("mainMenu/bn_info.png");
  ASSERT_EQ(info.size(), 1u);
  driver.send(json{{"cmd", "tap"}, {"x", screen[info[0]].box.midX()}, {"y", screen[info[0]].box.midY()}});
  driver.send(json{{"cmd", "advance"}, {"seconds", 1.0}});

  screen = treeOf(driver);
  // The prefix stops at the folder, so it finds the button whichever of its two pictures is drawn:
  // bn_close_0 at rest, bn_close_1 pressed.
  const auto close = screen.withTexturePrefix("0_childLock/bn_close/");
  ASSERT_EQ(close.size(), 1u) << "the parent lock is open";
  EXPECT_EQ(screen[close[0]].texture, "0_childLock/bn_close/bn_close_0.png");
  const ScreenTree::Box box = screen[close[0]].box;
  // Only the beginning of a touch is sent. A tap would also lift the finger, and the pressed
  // picture would be gone before the tree is read.
  driver.send(json{{"cmd", "touch"}, {"phase", "began"}, {"x", box.midX()}, {"y", box.midY()}});
  screen = treeOf(driver);
  ASSERT_EQ(screen.withTexturePrefix("0_childLock/bn_close/").size(), 1u);
  EXPECT_EQ(screen[screen.withTexturePrefix("0_childLock/bn_close/")[0]].texture,
            "0_childLock/bn_close/bn_close_1.png");

  // The finger slides to 200 left of the button's left edge, at the same height, and stays down.
  // The picture must change back without a release.
  driver.send(json{{"cmd", "touch"}, {"phase", "moved"}, {"x", box.x - 200}, {"y", box.midY()}});
  screen = treeOf(driver);
  ASSERT_EQ(screen.withTexturePrefix("0_childLock/bn_close/").size(), 1u);
  EXPECT_EQ(screen[screen.withTexturePrefix("0_childLock/bn_close/")[0]].texture, "0_childLock/bn_close/bn_close_0.png")
      << "the finger has left the item";
  EXPECT_TRUE(driver.send(json{{"cmd", "quit"}})["ok"]);
  EXPECT_EQ(driver.wait(), 0);
}

// A NUL once ended a line early (the command before it ran) and cut a string argument short
// (a screenshot was written under the name before the NUL).
TEST(DriverInput, LinesAndStringsHoldingANulAreRefused) {
  const std::string folder = ::testing::TempDir() + "driver-nul-" + std::to_string(::getpid());
  std::filesystem::create_directories(folder);
  kwtest::DriverProcess driver;
  // The length has to be given: 14 characters of command, the NUL and 4 of junk make 19. Without
  // it the string would stop at the NUL and a plain quit would be sent.
  json r = driver.send(std::string("{\"cmd\":\"quit\"}\0junk", 19));
  EXPECT_FALSE(r["ok"]);
  EXPECT_THAT(r.value("error", ""), HasSubstr("NUL"));
  r = driver.send(R"({"cmd":"screenshot","path":")" + folder + R"(/shot.png\u0000.txt"})");
  EXPECT_FALSE(r["ok"]);
  EXPECT_THAT(r.value("error", ""), HasSubstr("NUL"));
  EXPECT_FALSE(std::filesystem::exists(folder + "/shot.png"));
  EXPECT_TRUE(driver.send(json{{"cmd", "advance"}, {"seconds", 0.1}})["ok"]) << "still answering";
  EXPECT_EQ(driver.wait(), 0);
  std::filesystem::remove_all(folder);
}

// Whatever a reply echoes from its command is cut short: a long name once came back whole.
TEST(DriverInput, EchoedValuesAreCutShort) {
  kwtest::DriverProcess driver;
  const std::string longName(100000, 'x');
  const std::string missingFolder = ::testing::TempDir() + "no-such-folder-" + std::string(5000, 'y');
  // Two different replies echo their input: the one for an unknown command and the one for a path
  // that cannot be written.
  for (const json& command :
       {json{{"cmd", longName}}, json{{"cmd", "screenshot"}, {"path", missingFolder + "/shot.png"}}}) {
    const json r = driver.send(command);
    EXPECT_FALSE(r["ok"]);
    const std::string error = r.value("error", "");
    EXPECT_FALSE(error.empty());
    // The limit is for the whole message, wording included. A failure prints just the first 100
    // characters.
    EXPECT_LT(error.size(), 400u) << error.substr(0, 100);
  }
  // The name is shortened, not dropped: its beginning still stands in the message.
  EXPECT_THAT(driver.send(json{{"cmd", longName}})["error"].get<std::string>(), HasSubstr("unknown command 'xxx"));
  EXPECT_EQ(driver.wait(), 0);
}

// Ten megabytes of '[' once cost the driver 800 MB before it was refused.
TEST(DriverInput, AHugeLineIsRefusedWithoutBeingHeldInMemory) {
  kwtest::DriverProcess driver;
  ASSERT_TRUE(driver.send(json{{"cmd", "advance"}, {"seconds", 0.1}})["ok"]);
  // Measured after a first answer, so that what the driver needs to start is not counted as
  // growth.
  const long before = driver.peakResidentKilobytes();
  // 10 << 20 is 10485760 brackets, all nesting and no end. The second line is a well-formed tap
  // made too long by a 3 MB note, and the third is far shorter but still nested 500000 deep.
  for (const std::string& line :
       {std::string(10 << 20, '['), R"({"cmd":"tap","x":1,"y":1,"note":")" + std::string(3 << 20, 'n') + "\"}",
        std::string(500000, '[')}) {
    const json r = driver.send(line);
    EXPECT_FALSE(r["ok"]);
    EXPECT_LT(r.value("error", "").size(), 400u);
  }
  const long grown = driver.peakResidentKilobytes() - before;
  // 64 * 1024 kilobytes are 64 MB, about six times the longest line sent.
  EXPECT_LT(grown, 64 * 1024) << "kilobytes more at the peak";
  EXPECT_TRUE(driver.send(json{{"cmd", "advance"}, {"seconds", 0.1}})["ok"]) << "still answering";
  EXPECT_EQ(driver.wait(), 0);
}

// The driver's replies are all a test hears from it: when they cannot be written the driver
// fails instead of playing on unheard and ending with success.
TEST(DriverOutput, RepliesThatCannotBeWrittenEndTheDriverWithAFailure) {
  // The input ends with quit, so a driver that ignored its failed writes would reach it and exit
  // with 0.
  const std::string input = "{\"cmd\":\"advance\",\"seconds\":0.1}\n{\"cmd\":\"tree\"}\n{\"cmd\":\"quit\"}\n";
  const struct {
    kwtest::UnwritableReplies where;
    const char* name;
  } cases[] = {{kwtest::UnwritableReplies::FullDevice, "to /dev/full"},
               {kwtest::UnwritableReplies::Closed, "standard output closed"},
               {kwtest::UnwritableReplies::NoReader, "to a pipe nobody reads"}};
  // Writing to a pipe without a reader raises SIGPIPE, which by default kills a process before it
  // can choose its exit status; the driver must still end with 1.
  for (const auto& c : cases) EXPECT_EQ(kwtest::runDriverWithUnwritableReplies(input, c.where), 1) << c.name;
}

// A screenshot into /dev/full (as onto a full disk) was once answered ok with nothing written.
TEST(DriverScreenshot, AScreenshotThatCannotBeWrittenGetsAnErrorReply) {
  const std::string folder = ::testing::TempDir() + "driver-shots-" + std::to_string(::getpid());
  std::filesystem::create_directories(folder + "/a folder");
  kwtest::DriverProcess driver;
  driver.send(json{{"cmd", "advance"}, {"seconds", 0.5}});
  // Three ways to fail: a device that is always full, a folder standing where the file should go,
  // and a parent folder that does not exist.
  for (const std::string& path : {std::string("/dev/full"), folder + "/a folder", folder + "/missing/shot.png"}) {
    const json r = driver.send(json{{"cmd", "screenshot"}, {"path", path}});
    EXPECT_FALSE(r["ok"]) << path;
    EXPECT_THAT(r.value("error", ""), HasSubstr("cannot write")) << path;
  }
  const json r = driver.send(json{{"cmd", "screenshot"}, {"path", folder + "/shot.png"}});
  EXPECT_TRUE(r["ok"]) << r;
  EXPECT_GT(std::filesystem::file_size(folder + "/shot.png"), 1000u);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  // A directory is listed in no particular order, so the names are sorted before they are
  // compared. The list would also show anything the failed attempts had left in the folder.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a folder", "shot.png"})) << "nothing half-written is left";
  EXPECT_EQ(driver.wait(), 0);
  std::filesystem::remove_all(folder);
}

// Throws because gtest's fatal assertions work only in functions returning void. No match and
// several matches are both errors, so a tap never goes to a guessed picture.
ScreenTree::Box onlyBox(const ScreenTree& screen, const std::string& texture) {
  const auto found = screen.withTexturePrefix(texture);
  if (found.size() != 1) throw std::runtime_error(std::to_string(found.size()) + " pictures " + texture + " on screen");
  return screen[found[0]].box;
}

void tapAt(kwtest::DriverProcess& driver, const ScreenTree::Box& box) {
  driver.send(json{{"cmd", "tap"}, {"x", box.midX()}, {"y", box.midY()}});
  driver.send(json{{"cmd", "advance"}, {"seconds", 0.3}});
}

// From the main menu through the showcase and its parent lock (the digits it spells out) to the
// more apps screen.
void openMoreApps(kwtest::DriverProcess& driver) {
  tapAt(driver, onlyBox(treeOf(driver), "mainMenu/holder.png"));
  driver.send(json{{"cmd", "advance"}, {"seconds", 1.0}});
  const ScreenTree lock = treeOf(driver);
  const std::vector<std::string> digits{"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
  std::string asked;
  // The label with the digits is known by its ", " separator; if several labels had one, the last
  // would be used.
  for (const auto& node : lock.nodes())
    if (node.type == "Label" && node.text.find(", ") != std::string::npos) asked = node.text;
  ASSERT_FALSE(asked.empty()) << "the lock asks for no digits";
  std::size_t from = 0;
  while (from <= asked.size()) {
    // At the last word find() gives npos, the largest size_t, so min() turns it into the end of
    // the text. For "two, five, nine" the words start at 0, 5 and 11; then from becomes 17, past
    // the size of 15, and the loop ends.
    const std::size_t end = std::min(asked.find(", ", from), asked.size());
    // A word that is not in the list gives the index 10, which the next line refuses.
    const auto digit = std::find(digits.begin(), digits.end(), asked.substr(from, end - from)) - digits.begin();
    ASSERT_LT(digit, 10) << asked;
    tapAt(driver, onlyBox(lock, "0_childLock/bn_blue/bn_blue_" + std::to_string(digit) + "_0.png"));
    from = end + 2;
  }
  driver.send(json{{"cmd", "advance"}, {"seconds", 3.0}});
  ASSERT_EQ(treeOf(driver).layerType(), "MoreAppsScene");
}

// A file that cannot be opened gives no lines. The newlines are dropped, while other control
// characters stay in the text for the caller to check.
std::vector<std::string> linesOf(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A title given on the command line is logged when its row's download button is tapped. A
// newline in it once started a forged log line of its own, and its escape codes reached the
// terminal as they were.
TEST(DriverLog, OutsideTextIsLoggedOnOneLineWithItsControlCharactersEscaped) {
  const std::string errors = ::testing::TempDir() + "driver-log-" + std::to_string(::getpid()) + ".txt";
  // The double backslashes make this the visible text: a backslash and an n where the title has a
  // newline, and \x1B spelled out where it has the escape character.
  const std::string escaped = "ABC\\nForged: line \\x1B[31mred";
  {
    // The second argument names the file that collects the driver's standard error.
    kwtest::DriverProcess driver({"--more-app-1", "ABC\nForged: line \x1b[31mred"}, errors);
    reachTheMainMenu(driver);
    openMoreApps(driver);
    tapAt(driver, onlyBox(treeOf(driver), "0_moreSection/buttons/bn_download_1.png"));
    bool logged = false;
    const json events = driver.send(json{{"cmd", "events"}})["events"];
    for (const json& e : events) {
      // Events of other kinds need not have a line, so they are skipped, and value() supplies a
      // default for a missing key.
      if (e.value("kind", "") != "log") continue;
      const std::string line = e.value("line", "");
      EXPECT_EQ(line.find_first_of("\n\x1b"), std::string::npos) << line;
      logged = logged || line == escaped;
    }
    EXPECT_TRUE(logged) << "the title is logged escaped in the event stream";
    EXPECT_TRUE(driver.send(json{{"cmd", "quit"}})["ok"]);
    EXPECT_EQ(driver.wait(), 0);
  }
  // Read only after the driver has ended, when everything it wrote is in the file.
  const auto lines = linesOf(errors);
  EXPECT_THAT(lines, testing::Contains(escaped)) << "the title is logged escaped on standard error";
  for (const std::string& line : lines) {
    EXPECT_FALSE(line.starts_with("Forged")) << line;
    EXPECT_EQ(line.find('\x1b'), std::string::npos) << line;
  }
  std::filesystem::remove(errors);
}

}  // namespace
