/*
 * Starts the game as a separate process and plays it through JSON commands. A test finds a picture
 * in the node tree by its texture name, taps the middle of its box, moves the game's time forward
 * and reads the events recorded since the last reading. Nothing moves on unless advance is sent,
 * so each change of screen is followed by a wait that outlasts its fade. The sound tests restart
 * the process on a data folder of their own, which keeps the stored switches apart from other runs
 * and lets one test carry them into a second launch.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "driver_process.h"

using nlohmann::json;

namespace {

// The parents' corner as tools see it: through the driver protocol of the real executable.
class ParentsDriverTest : public ::testing::Test {
 protected:
  // A refused command marks the test as failed but still returns the reply, so the test goes on.
  json send(const json& command) {
    json reply = driver->send(command);
    EXPECT_TRUE(reply.value("ok", false)) << command.dump() << " -> " << reply.dump();
    return reply;
  }
  void advance(double seconds) { send({{"cmd", "advance"}, {"seconds", seconds}}); }
  // Reading also empties the game's list; a bare call therefore marks the start of what the next
  // one reports.
  json events() { return send({{"cmd", "events"}})["events"]; }
  json tree() { return send({{"cmd", "tree"}})["tree"]; }
  std::string screen() {
    const json t = tree();
    return t["children"].empty() ? "" : t["children"][0].value("type", "");
  }

  // The first node, depth first, for which `match` holds.
  static std::optional<json> find(const json& node, const std::function<bool(const json&)>& match) {
    // A parent is tested before its children, and a node without children is treated as having an
    // empty list. The result is a copy, so it does not follow later changes in the game.
    if (match(node)) return node;
    for (const json& child : node.value("children", json::array()))
      if (auto found = find(child, match)) return found;
    return std::nullopt;
  }
  std::optional<json> withTexture(const std::string& texture) {
    // Looks at the node's own flag, not at its parents', and a node without one counts as visible.
    // Each call fetches a new tree, since a tap may have changed the pictures.
    return find(tree(), [&](const json& n) { return n.value("texture", "") == texture && n.value("visible", true); });
  }
  void tapTexture(const std::string& texture) {
    const auto node = withTexture(texture);
    // A failed ASSERT leaves just this function, so the calling test goes on without the tap.
    ASSERT_TRUE(node.has_value()) << "nothing on screen shows " << texture;
    // The box is x, y, width, height: [100, 40, 60, 20] is tapped at 130, 50.
    const json& box = (*node)["box"];
    send({{"cmd", "tap"},
          {"x", box[0].get<double>() + box[2].get<double>() / 2},
          {"y", box[1].get<double>() + box[3].get<double>() / 2}});
  }

  static std::vector<json> ofKind(const json& list, const std::string& kind) {
    std::vector<json> out;
    // Taken by value, so erasing the time changes the copy and not the caller's list, which is
    // often filtered again for another kind.
    for (json e : list)
      if (e.value("kind", "") == kind) {
        e.erase("t");
        out.push_back(e);
      }
    return out;
  }
  static json fade(const std::string& layer, int r, int g, int b) {
    return {{"kind", "scene"},      {"op", "replace"}, {"layer", layer},
            {"transition", "fade"}, {"duration", 1.0}, {"color", {r, g, b}}};
  }
  static json event(const std::string& category, const std::string& action, const std::string& label) {
    return {{"kind", "analytics"}, {"what", "event"}, {"category", category},
            {"action", action},    {"label", label},  {"value", 0}};
  }
  static json link(const std::string& url) { return {{"kind", "link"}, {"url", url}}; }
  static json logLine(const std::string& line) { return {{"kind", "log"}, {"line", line}}; }
  static json screenView(const std::string& name) {
    return {{"kind", "analytics"}, {"what", "screen"}, {"name", name}};
  }

  // Opens the lock with the main menu button showing `texture` and taps the digits it spells.
  void solveLockFrom(const std::string& texture) {
    tapTexture(texture);
    // The lock's task is a label of three digit words, recognised by its exactly two commas.
    const auto words = find(tree(), [](const json& n) {
      const std::string text = n.value("text", "");
      return n.value("type", "") == "Label" && std::count(text.begin(), text.end(), ',') == 2;
    });
    ASSERT_TRUE(words.has_value()) << "the lock shows no digits";
    const char* names[] = {"one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
    std::string text = (*words)["text"];
    // Cuts the text at the commas and strips leading blanks: "three, one, nine" gives 3, 1 and 9.
    // The last word has no comma after it, so it runs to the end of the text, and the next start
    // lies beyond that and ends the loop.
    for (std::size_t start = 0; start < text.size();) {
      std::size_t end = text.find(',', start);
      if (end == std::string::npos) end = text.size();
      std::string word = text.substr(start, end - start);
      word.erase(0, word.find_first_not_of(' '));
      int digit = 0;
      for (int d = 1; d <= 9; ++d)
        if (word == names[d - 1]) digit = d;
      // Zero marks a word outside the table, which starts at one; an empty word ends up here too.
      ASSERT_NE(digit, 0) << "not a digit word: " << word;
      tapTexture("0_childLock/bn_blue/bn_blue_" + std::to_string(digit) + "_0.png");
      start = end + 1;
    }
    advance(0.3);
  }

  // Ends the running game and starts the executable again with `args`.
  void relaunch(const std::vector<std::string>& args) {
    // Ended first because the assignment below would otherwise start the new process while the old
    // one still runs, with both on the same data folder when a test relaunches with it.
    driver.reset();
    driver = std::make_unique<kwtest::DriverProcess>(args);
  }

  // Every test begins with a process launched without arguments; the sound tests replace it
  // through relaunch.
  std::unique_ptr<kwtest::DriverProcess> driver = std::make_unique<kwtest::DriverProcess>();
};

TEST_F(ParentsDriverTest, BothScreensOpenFromTheLockLeadToEachOtherAndBackWithTheirEventsAndLinks) {
  advance(2.0);
  ASSERT_EQ(screen(), "MainMenuScene");
  events();

  solveLockFrom("mainMenu/bn_info.png");
  advance(1.0);
  ASSERT_EQ(screen(), "FocusAreasScene");
  json list = events();
  // The fade colour depends on where the screen was opened from: 32, 199, 100 after the lock, but
  // 153, 102, 255 from the more apps screen further down.
  EXPECT_EQ(ofKind(list, "scene"), std::vector<json>{fade("FocusAreasScene", 32, 199, 100)});
  EXPECT_EQ(ofKind(list, "analytics"), (std::vector<json>{event("MAIN MENU", "button tap", "MORE BUTTON tapped"),
                                                          screenView("SCREEN: Focus Areas")}));

  tapTexture("0_moreSection/buttons/bn_privacy.png");
  list = events();
  EXPECT_EQ(ofKind(list, "analytics"), std::vector<json>{event("FOCUS AREAS", "button tap", "PRIVACY POLICY tapped")});
  EXPECT_EQ(ofKind(list, "link"), std::vector<json>{link("https://kinderwink.example/privacy-policy")});

  tapTexture("0_moreSection/buttons/bn_more.png");
  advance(1.1);
  ASSERT_EQ(screen(), "MoreAppsScene");
  list = events();
  EXPECT_EQ(ofKind(list, "analytics"), (std::vector<json>{event("FOCUS AREAS", "button tap", "APPS BUTTON tapped"),
                                                          screenView("SCREEN: More Apps")}));
  EXPECT_EQ(ofKind(list, "scene"), std::vector<json>{fade("MoreAppsScene", 0, 165, 249)});

  tapTexture("0_moreSection/buttons/bn_download_1.png");
  list = events();
  EXPECT_EQ(ofKind(list, "link"), std::vector<json>{link("https://kinderwink.example/apps")});
  EXPECT_EQ(ofKind(list, "analytics"), std::vector<json>{event("MORE APPS", "store button tap", "TINY TUNES BAND")});
  EXPECT_EQ(ofKind(list, "log"), std::vector<json>{logLine("Tiny Tunes Band")});

  tapTexture("0_moreSection/buttons/bn_privacy.png");
  list = events();
  // Unlike the focus areas screen, this one opens the privacy policy without an event.
  EXPECT_EQ(ofKind(list, "analytics"), std::vector<json>{});
  EXPECT_EQ(ofKind(list, "link"), std::vector<json>{link("https://kinderwink.example/privacy-policy")});

  tapTexture("0_moreSection/buttons/bn_info.png");
  advance(1.1);
  ASSERT_EQ(screen(), "FocusAreasScene");
  list = events();
  EXPECT_EQ(ofKind(list, "analytics"), std::vector<json>{screenView("SCREEN: Focus Areas")});
  EXPECT_EQ(ofKind(list, "scene"), std::vector<json>{fade("FocusAreasScene", 153, 102, 255)});

  // Code 6 is the back key. It leads to the main menu even though this screen was opened from the
  // more apps screen.
  send({{"cmd", "key"}, {"code", 6}});
  advance(1.1);
  EXPECT_EQ(screen(), "MainMenuScene");
  list = events();
  EXPECT_EQ(ofKind(list, "scene"), std::vector<json>{fade("MainMenuScene", 255, 255, 255)});
  ASSERT_FALSE(ofKind(list, "analytics").empty());
  EXPECT_EQ(ofKind(list, "analytics")[0], event("FOCUS AREAS", "button tap", "CLOSE BUTTON tapped"));
  // Three openings so far: focus areas, more apps and focus areas again. Both screens share the
  // counter, and the fourth opening below brings it back to 1.
  EXPECT_EQ(send({{"cmd", "store"}})["values"]["rateCounter"], 3);

  // The other way in: the showcase opens the more apps screen; its close sends no event.
  solveLockFrom("mainMenu/holder.png");
  advance(1.0);
  ASSERT_EQ(screen(), "MoreAppsScene");
  events();
  tapTexture("0_moreSection/buttons/bn_close.png");
  advance(1.1);
  EXPECT_EQ(screen(), "MainMenuScene");
  list = events();
  EXPECT_EQ(ofKind(list, "scene"), std::vector<json>{fade("MainMenuScene", 255, 255, 255)});
  for (const json& e : ofKind(list, "analytics")) EXPECT_NE(e.value("category", ""), "MORE APPS") << e.dump();
  EXPECT_EQ(send({{"cmd", "store"}})["values"]["rateCounter"], 1);

  EXPECT_TRUE(send({{"cmd", "quit"}})["ok"]);
  EXPECT_EQ(driver->wait(), 0);
}

// A folder for the game's store that outlives one run of the executable.
std::string storeFolder() {
  // mkdtemp replaces the six X in place and creates the folder, so the string must be writable and
  // afterwards holds the real path.
  std::string pattern = (std::filesystem::temp_directory_path() / "kinderwink-switches-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
  return pattern;
}

bool hasAudio(const json& list, const std::string& op) {
  for (const json& e : list)
    if (e.value("kind", "") == "audio" && e.value("op", "") == op) return true;
  return false;
}

bool playsEffect(const json& list, const std::string& path) {
  for (const json& e : list)
    if (e.value("kind", "") == "audio" && e.value("op", "") == "effect" && e.value("path", "") == path) return true;
  return false;
}

TEST_F(ParentsDriverTest, SoundSwitchesSilenceAtOnceAreStoredAndHoldAtTheNextLaunch) {
  const std::string data = storeFolder();
  relaunch({"--data-dir", data});
  advance(2.0);
  ASSERT_EQ(screen(), "MainMenuScene");
  EXPECT_TRUE(hasAudio(events(), "music")) << "music is on by default";

  solveLockFrom("mainMenu/bn_info.png");
  advance(1.0);
  ASSERT_EQ(screen(), "FocusAreasScene");
  // A switch shows its _1 picture when on and its _0 picture when off, so finding no _0 picture
  // means on.
  EXPECT_FALSE(withTexture("0_moreSection/buttons/bn_music_0.png")) << "both switches start on";
  EXPECT_FALSE(withTexture("0_moreSection/buttons/bn_voice_0.png"));
  events();

  tapTexture("0_moreSection/buttons/bn_music_1.png");
  json list = events();
  EXPECT_TRUE(hasAudio(list, "stopMusic")) << "the music stops at once";
  EXPECT_EQ(ofKind(list, "analytics"), std::vector<json>{event("FOCUS AREAS", "sound switch", "MUSIC OFF")});
  // Read right after the tap with no time advanced, so the switch must be stored at once and not
  // when the screen closes.
  EXPECT_EQ(send({{"cmd", "store"}})["values"]["soundSwitch-Music"], 0);
  EXPECT_TRUE(withTexture("0_moreSection/buttons/bn_music_0.png"));

  tapTexture("0_moreSection/buttons/bn_voice_1.png");
  list = events();
  EXPECT_EQ(ofKind(list, "analytics"),
            std::vector<json>{event("FOCUS AREAS", "sound switch", "VOICE AND EFFECTS OFF")});
  EXPECT_EQ(send({{"cmd", "store"}})["values"]["soundSwitch-VoiceAndEffects"], 0);

  // Back on the main menu and on to the strip: no tune, and no effect where soundOn rules.
  send({{"cmd", "key"}, {"code", 6}});
  advance(1.1);
  ASSERT_EQ(screen(), "MainMenuScene");
  tapTexture("mainMenu/bn_play.png");
  advance(1.5);
  // Covers everything since the voice switch was tapped: the back key, the main menu and the way
  // to the strip.
  list = events();
  EXPECT_FALSE(hasAudio(list, "music"));
  EXPECT_FALSE(playsEffect(list, "audio/others/sound_button.mp3"));

  // The next launch keeps both off; the corner shows them off and turns the music on again.
  relaunch({"--data-dir", data});
  advance(2.0);
  ASSERT_EQ(screen(), "MainMenuScene");
  EXPECT_FALSE(hasAudio(events(), "music"));
  solveLockFrom("mainMenu/bn_info.png");
  advance(1.0);
  EXPECT_TRUE(withTexture("0_moreSection/buttons/bn_music_0.png"));
  EXPECT_TRUE(withTexture("0_moreSection/buttons/bn_voice_0.png"));
  events();
  tapTexture("0_moreSection/buttons/bn_music_0.png");
  list = events();
  EXPECT_TRUE(hasAudio(list, "music")) << "the menu tune comes back at once";
  EXPECT_EQ(send({{"cmd", "store"}})["values"]["soundSwitch-Music"], 1);
  EXPECT_FALSE(withTexture("0_moreSection/buttons/bn_music_0.png"));
  EXPECT_TRUE(send({{"cmd", "quit"}})["ok"]);
  EXPECT_EQ(driver->wait(), 0);
  // Removed only after wait has returned, when the process no longer uses the folder.
  std::filesystem::remove_all(data);
}

// The tune that is playing after `list`, given the one playing before it ("" for none).
std::string tuneAfter(const json& list, std::string playing) {
  // Taken in order, so the last music event decides: a stop followed by a new tune gives the new
  // tune. Without any such event the earlier tune is still playing, which is why callers pass the
  // previous result in.
  for (const json& e : list) {
    if (e.value("kind", "") != "audio") continue;
    if (e.value("op", "") == "music") playing = e.value("path", "");
    if (e.value("op", "") == "stopMusic") playing = "";
  }
  return playing;
}

std::vector<std::string> effectsIn(const json& list) {
  std::vector<std::string> paths;
  for (const json& e : list)
    if (e.value("kind", "") == "audio" && e.value("op", "") == "effect") paths.push_back(e.value("path", ""));
  return paths;
}

// Each switch silences only its own sounds, on the strip, in a game and on the way back from it:
// a parent who turned the voices off still hears the tunes, and one who turned the music off
// still hears the voices and the buttons.
TEST_F(ParentsDriverTest, EachSoundSwitchSilencesOnlyItsOwnSoundsOnTheStripAndInAGame) {
  struct Case {
    // The picture the switch shows while it is on; tapping it turns the switch off.
    const char* switchedOff;
    bool musicOn;
  };
  for (const Case c :
       {Case{"0_moreSection/buttons/bn_voice_1.png", true}, Case{"0_moreSection/buttons/bn_music_1.png", false}}) {
    SCOPED_TRACE(c.musicOn ? "voices off, music on" : "music off, voices on");
    // A new folder for each case, so the switch turned off in the first does not carry over into
    // the second.
    const std::string data = storeFolder();
    relaunch({"--data-dir", data});
    advance(2.0);
    ASSERT_EQ(screen(), "MainMenuScene");
    solveLockFrom("mainMenu/bn_info.png");
    advance(1.0);
    ASSERT_EQ(screen(), "FocusAreasScene");
    tapTexture(c.switchedOff);
    send({{"cmd", "key"}, {"code", 6}});
    advance(1.1);
    ASSERT_EQ(screen(), "MainMenuScene");
    // No events were read since the launch, so this covers all of it: with the music switched off,
    // a tune that had started is cleared by the stop. Effects heard up to here are not collected.
    std::string tune = tuneAfter(events(), "");
    EXPECT_EQ(tune, c.musicOn ? "audio/bg/bg_mainMenu.mp3" : "");

    tapTexture("mainMenu/bn_play.png");
    advance(1.8);
    ASSERT_EQ(screen(), "SelectionScreen");
    json list = events();
    // Carries the earlier name along, because a tune that simply plays on need not send an event.
    tune = tuneAfter(list, tune);
    EXPECT_EQ(tune, c.musicOn ? "audio/bg/bg_mainMenu.mp3" : "") << "on the strip";
    std::vector<std::string> effects = effectsIn(list);

    tapTexture("selection/bn_category_1.png");
    advance(4.0);
    ASSERT_EQ(screen(), "CategoryScene");
    list = events();
    tune = tuneAfter(list, tune);
    EXPECT_EQ(tune, c.musicOn ? "audio/bg/bg_gameplay.mp3" : "") << "in the game";
    const std::vector<std::string> inTheGame = effectsIn(list);
    // Gathered over the strip, the game and the way back, and judged once at the end when the
    // voices are off.
    effects.insert(effects.end(), inTheGame.begin(), inTheGame.end());
    if (!c.musicOn) {
      EXPECT_TRUE(std::any_of(inTheGame.begin(), inTheGame.end(), [](const std::string& path) {
        return path.starts_with("audio/miniGames/");
      })) << "the game's spoken instruction";
    }

    send({{"cmd", "key"}, {"code", 6}});
    advance(1.5);
    ASSERT_EQ(screen(), "SelectionScreen");
    list = events();
    tune = tuneAfter(list, tune);
    EXPECT_EQ(tune, c.musicOn ? "audio/bg/bg_mainMenu.mp3" : "") << "back on the strip";
    const std::vector<std::string> onTheWayBack = effectsIn(list);
    effects.insert(effects.end(), onTheWayBack.begin(), onTheWayBack.end());
    if (c.musicOn) {
      // The back key's click is the one effect that sounds whatever the switch says.
      std::erase(effects, "audio/button.mp3");
      EXPECT_EQ(effects, std::vector<std::string>{}) << "no voice and no other effect with the voices off";
    } else {
      // Looks at the way back alone; the gathered effects could also contain this sound from the
      // way in.
      EXPECT_NE(std::find(onTheWayBack.begin(), onTheWayBack.end(), "audio/others/sound_button.mp3"),
                onTheWayBack.end())
          << "the way back sounds its button";
    }
    EXPECT_TRUE(send({{"cmd", "quit"}})["ok"]);
    EXPECT_EQ(driver->wait(), 0);
    std::filesystem::remove_all(data);
  }
}

TEST_F(ParentsDriverTest, SoundOffStartsSilentWithoutTouchingTheStoredSwitches) {
  const std::string data = storeFolder();
  relaunch({"--data-dir", data, "--sound-off"});
  advance(2.0);
  ASSERT_EQ(screen(), "MainMenuScene");
  EXPECT_FALSE(hasAudio(events(), "music"));
  solveLockFrom("mainMenu/bn_info.png");
  advance(1.0);
  EXPECT_TRUE(withTexture("0_moreSection/buttons/bn_music_0.png")) << "the switches show the silent run";
  EXPECT_TRUE(withTexture("0_moreSection/buttons/bn_voice_0.png"));
  const json values = send({{"cmd", "store"}})["values"];
  // The folder is new, so a key found here would have been written by this run. The switches must
  // be absent, not just hold their default value.
  EXPECT_FALSE(values.contains("soundSwitch-Music"));
  EXPECT_FALSE(values.contains("soundSwitch-VoiceAndEffects"));
  EXPECT_TRUE(send({{"cmd", "quit"}})["ok"]);
  EXPECT_EQ(driver->wait(), 0);
  std::filesystem::remove_all(data);
}

}  // namespace
