/*
 * Checks the rule that decides which addresses may be opened, and the opener that applies it. One
 * list of bad addresses goes both to the rule alone and through XdgLinkOpener, so the two are held
 * to the same answers. The opener takes its process-starting function as a parameter, which lets
 * tests record the argument list or count starts without running a program; the last test wraps
 * the real spawn. The opener's log tells refused, failed and successful openings apart.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "kw/log.h"
#include "kw/sdl/xdg_link_opener.h"
#include "kw/web_address.h"

namespace {

// Keeps the lines in the order they arrive. Each test declares it ahead of its opener, which holds
// a pointer to it, so the log is destroyed after the opener.
class LinesLog final : public kw::Log {
 public:
  void write(const std::string& line) override { lines.push_back(line); }
  std::vector<std::string> lines;
};

// Addresses that must never reach an opener.
const std::vector<std::string>& refusedAddresses() {
  // Built on the first call and kept until the program ends, so callers may hold the reference.
  // The entry with an embedded NUL needs its length spelled out: 27 characters up to the last
  // slash, the NUL and the x make 29, where a plain literal would end at the NUL.
  static const std::vector<std::string> list = {
      "",
      "kinderwink.example/apps",
      "file:///etc/passwd",
      "javascript:alert(1)",
      "intent://scan/#Intent;scheme=zxing;end",
      "ftp://kinderwink.example/apps",
      "mailto:parents@kinderwink.example",
      "httpx://kinderwink.example",
      "http:kinderwink.example",
      "http:/kinderwink.example",
      "https://",
      "https:///path",
      "https://:443/",
      " https://kinderwink.example",
      "https://kinderwink.example/a b",
      "https://kinderwink.example/\t",
      "https://kinderwink.example/\nrm -rf ~",
      "https://kinderwink.example/\r",
      std::string("https://kinderwink.example/\0x", 29),
      "https://kinderwink.example/\x7f",
      "https://kinderwink.example/caf\xc3\xa9",
      "https://kinderwink.example/$(reboot)",
      "https://kinderwink.example/${HOME}",
      "https://kinderwink.example/`id`",
      "https://kinderwink.example/;id",
      "https://kinderwink.example/a|b",
      "https://kinderwink.example/'x'",
      "https://kinderwink.example/\"x\"",
      "https://kinderwink.example/<x>",
      "https://kinderwink.example/a\\b",
      "https://kinderwink.example/!x",
      "https://kinderwink.example/*",
      "https://kinderwink.example/%zz",
      "https://kinderwink.example/%4",
      "https://user@evil.example/",
      "https://kinderwink.example@evil.example/",
      "https://-kinderwink.example/",
      "https://kinderwink.example:0/",
      "https://kinderwink.example:99999/",
      "https://kinderwink.example:8a/",
      "https://kinderwink_example/",
      "https://[::1/",
      "--help",
      "-https://kinderwink.example",
      "https://kinderwink.example/" + std::string(5000, 'a'),
  };
  return list;
}

TEST(WebAddress, HttpAndHttpsAddressesWithAHostAreAccepted) {
  for (const std::string url :
       {"https://kinderwink.example/privacy-policy", "http://kinderwink.example", "HTTPS://Kinderwink.Example/Apps",
        "https://kinderwink.example:8443/apps?dev=kinderwink&lang=en#top", "https://kinderwink.example/a%20b",
        "https://play.example/store/apps/dev?id=Kinderwink+Studio,Ltd=1", "https://kinderwink.example/~team/",
        "http://[::1]:8080/", "http://127.0.0.1/", "https://kinderwink.example/[x]"}) {
    // Starts non-empty, so the check must clear the reason on acceptance and not merely leave it
    // alone.
    std::string why = "stale";
    EXPECT_TRUE(kw::isOpenableWebAddress(url, why)) << url << ": " << why;
    EXPECT_EQ(why, "");
  }
}

TEST(WebAddress, OtherSchemesControlCharactersAndShellCharactersAreRefused) {
  for (const std::string& url : refusedAddresses()) {
    std::string why;
    EXPECT_FALSE(kw::isOpenableWebAddress(url, why)) << url;
    EXPECT_FALSE(why.empty()) << url;
  }
}

TEST(XdgLinkOpener, StartsTheOpenerDirectlyWithTheAddressAsItsOneArgument) {
  LinesLog log;
  std::vector<std::vector<std::string>> started;
  // Takes the place of starting a program: the argument list is kept, and a positive process id
  // reports a successful start.
  kw::sdl::XdgLinkOpener opener(&log, "xdg-open", [&](const std::vector<std::string>& argv, std::string&) {
    started.push_back(argv);
    return static_cast<pid_t>(999999);  // no such child: reaped as gone
  });
  opener.open("https://kinderwink.example/apps?dev=kinderwink&lang=en");
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0],
            (std::vector<std::string>{"xdg-open", "https://kinderwink.example/apps?dev=kinderwink&lang=en"}));
  EXPECT_TRUE(log.lines.empty());
}

TEST(XdgLinkOpener, RefusesOtherSchemesAndShellCharactersWithoutStartingAnything) {
  LinesLog log;
  int spawns = 0;
  kw::sdl::XdgLinkOpener opener(&log, "xdg-open", [&](const std::vector<std::string>&, std::string&) {
    ++spawns;
    return static_cast<pid_t>(-1);
  });
  for (const std::string& url : refusedAddresses()) {
    // Emptied for each address, so the count below means one line for this address alone.
    log.lines.clear();
    opener.open(url);
    EXPECT_EQ(spawns, 0) << url;
    ASSERT_EQ(log.lines.size(), 1u) << url;
    EXPECT_TRUE(log.lines[0].starts_with("Link refused (")) << log.lines[0];
    // Holds whether char is signed or not: the byte 0xc3 is -61 or 195, and either value falls
    // outside 0x20 to 0x7e.
    for (char c : log.lines[0])
      EXPECT_TRUE(c >= 0x20 && c < 0x7f) << "the log line carries no control character of the address";
  }
}

TEST(XdgLinkOpener, AnOpenerThatCannotBeStartedIsLogged) {
  LinesLog log;
  // No spawn function is passed, so the opener's default one has to report the failed start.
  kw::sdl::XdgLinkOpener opener(&log, "kinderwink-no-such-opener-program");
  opener.open("https://kinderwink.example/apps");
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_TRUE(
      log.lines[0].starts_with("Cannot start kinderwink-no-such-opener-program to open "
                               "https://kinderwink.example/apps: "))
      << log.lines[0];
}

// The real spawn with a stand-in opener: a script that writes down its arguments. The address
// arrives as one argument, byte for byte; the opener's standard output is not ours.
TEST(XdgLinkOpener, RealSpawnPassesTheAddressUntouchedToAStandInOpener) {
  const auto dir = std::filesystem::temp_directory_path() / ("kw-opener-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto script = dir / "fake-opener";
  const auto record = dir / "arguments";
  {
    // The inner block closes the stream before the script is run: the text is flushed by then, and
    // Linux refuses to execute a file still open for writing.
    std::ofstream out(script);
    // Writes the argument count and the first argument on a line each; printf repeats its format
    // for every argument.
    out << "#!/bin/sh\n"
           "printf '%s\\n' \"$#\" \"$1\" > '"
        << record.string()
        << "'\n"
           "echo 'this must not reach the driver protocol'\n";
  }
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);

  LinesLog log;
  std::vector<pid_t> children;
  kw::sdl::XdgLinkOpener opener(&log, script.string(), [&](const std::vector<std::string>& argv, std::string& error) {
    const pid_t pid = kw::sdl::XdgLinkOpener::posixSpawn(argv, error);
    if (pid > 0) children.push_back(pid);
    return pid;
  });
  const std::string url = "https://kinderwink.example/apps?dev=kinderwink&lang=en#top";
  opener.open(url);
  ASSERT_EQ(children.size(), 1u) << (log.lines.empty() ? "" : log.lines[0]);
  int status = 0;
  // Waiting does more than fetch the exit code: the record file is sure to be complete only after
  // the script has ended.
  ASSERT_EQ(::waitpid(children[0], &status, 0), children[0]);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  std::ifstream in(record);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "1\n" + url + "\n");
  EXPECT_TRUE(log.lines.empty());
  std::filesystem::remove_all(dir);
}

}  // namespace
