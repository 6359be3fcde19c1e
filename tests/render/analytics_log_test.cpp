// The desktop's analytics log, appended to in the data folder: only ever to a file of its own.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "kw/sdl/desktop_services.h"

namespace {

namespace fs = std::filesystem;
using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;

// Exercises the JSON-lines analytics writer on real files in a temporary folder, checking both
// what lands on disk and what reaches the log. The fixture supplies the folder, the target path
// and a recording log; play() sends three fixed calls through a writer, and a test then reads the
// result back with slurp(). An empty log means the target was accepted, while a refused target
// shows up as a recorded line.
struct RecordingLog final : kw::Log {
  std::vector<std::string> lines;
  void write(const std::string& line) override { lines.push_back(line); }
};

std::string slurp(const fs::path& file) {
  std::ostringstream out;
  out << std::ifstream(file, std::ios::binary).rdbuf();
  return out.str();
}

class AnalyticsLog : public testing::Test {
 protected:
  ~AnalyticsLog() override { fs::remove_all(root_); }

  void play(kw::sdl::JsonLinesAnalytics& analytics) {
    analytics.initialize();
    analytics.logScreen("SCREEN: Selection");
    analytics.logEvent("SELECTION SCREEN", "button tap", "FRUITS tapped", 0);
  }

  static fs::path makeFolder() {
    // mkdtemp fills in the X's in place, so it needs this writable string.
    std::string pattern = (fs::temp_directory_path() / "kw-analytics-XXXXXX").string();
    return mkdtemp(pattern.data());
  }

  // Must stay above file_, which is built from it.
  fs::path root_ = makeFolder();
  fs::path file_ = root_ / "data" / "analytics.jsonl";
  RecordingLog log_;
};

TEST_F(AnalyticsLog, AppendsOneLinePerEventToAFileOfItsOwn) {
  for (int run = 0; run < 2; ++run) {
    kw::sdl::JsonLinesAnalytics analytics(file_, log_);
    play(analytics);
  }
  const std::string text = slurp(file_);
  // Two runs of three calls give 2 × 3 = 6 lines; truncating on open would leave 3.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6);
  EXPECT_THAT(text, HasSubstr(R"("label":"FRUITS tapped")"));
  EXPECT_TRUE(log_.lines.empty());
}

// Ends the test process if the case does not finish in time: a FIFO must not be waited on.
struct Deadline {
  // An alarm that goes off kills the process by default; the destructor's alarm(0) cancels it.
  explicit Deadline(unsigned seconds) { alarm(seconds); }
  ~Deadline() { alarm(0); }
  Deadline(const Deadline&) = delete;
  Deadline& operator=(const Deadline&) = delete;
};

TEST_F(AnalyticsLog, NeitherFollowsALinkNorWaitsOnAFifoInItsPlace) {
  const Deadline deadline(20);
  fs::create_directories(file_.parent_path());
  const fs::path outside = root_ / "outside.txt";
  std::ofstream(outside) << "a file of the user's\n";
  fs::create_symlink(outside, file_);
  {
    kw::sdl::JsonLinesAnalytics analytics(file_, log_);
    play(analytics);
  }
  EXPECT_EQ(slurp(outside), "a file of the user's\n");
  EXPECT_TRUE(fs::is_symlink(file_)) << "left as it was";

  const fs::path fifo = root_ / "data" / "fifo.jsonl";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  {
    kw::sdl::JsonLinesAnalytics analytics(fifo, log_);
    play(analytics);
  }
  // Each writer got three calls but logs one line: a refusal is reported once.
  EXPECT_THAT(log_.lines, ElementsAre(AllOf(HasSubstr("analytics.jsonl"), HasSubstr("not a regular file")),
                                      AllOf(HasSubstr("fifo.jsonl"), HasSubstr("not a regular file"))));
}

}  // namespace
