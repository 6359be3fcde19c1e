// The data folder as the real program meets it: files that are not what they should be, and a
// second program started on a folder that one already uses.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "bounded_run.h"
#include "driver_process.h"

using nlohmann::json;
using testing::HasSubstr;

namespace {

namespace fs = std::filesystem;

// Far longer than the program needs to start and quit, even under the sanitizers.
constexpr std::chrono::seconds kDeadline{90};
constexpr int kAlreadyRunning = 3;

std::string slurp(const fs::path& file) {
  std::ostringstream out;
  out << std::ifstream(file, std::ios::binary).rdbuf();
  return out.str();
}

std::vector<json> replies(const std::string& out) {
  std::vector<json> result;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) result.push_back(json::parse(line));
  return result;
}

class DataFolder : public testing::Test {
 protected:
  DataFolder() { fs::create_directories(data_); }
  ~DataFolder() override { fs::remove_all(root_); }

  // Every name in the data folder with its kind and (for files) its contents.
  std::map<std::string, std::string> snapshot() const {
    std::map<std::string, std::string> result;
    for (const auto& entry : fs::directory_iterator(data_)) {
      const auto kind = entry.symlink_status().type();
      result[entry.path().filename().string()] =
          kind == fs::file_type::regular ? slurp(entry.path()) : "kind " + std::to_string(static_cast<int>(kind));
    }
    return result;
  }

  static fs::path makeFolder() {
    std::string pattern = (fs::temp_directory_path() / "kw-data-folder-XXXXXX").string();
    return mkdtemp(pattern.data());
  }

  fs::path root_ = makeFolder();
  fs::path data_ = root_ / "data";
};

struct SpecialStore {
  const char* label;
  void (*make)(const fs::path& store);
  friend void PrintTo(const SpecialStore& s, std::ostream* out) { *out << s.label; }
};

class DataFolderSpecialStore : public DataFolder, public testing::WithParamInterface<SpecialStore> {};

// A FIFO would block the open for ever, /dev/zero would be read until memory runs out: each is
// set aside like a broken store, said once, and the game plays.
TEST_P(DataFolderSpecialStore, IsSetAsideAndTheGameStartsAtOnce) {
  const fs::path store = data_ / "settings.json";
  GetParam().make(store);
  const auto kind = fs::symlink_status(store).type();
  const kwtest::BoundedRun run = kwtest::runBounded(
      {KINDERWINK_EXE, "--driver", "--data-dir", data_.string()},
      "{\"cmd\":\"advance\",\"seconds\":1}\n{\"cmd\":\"events\"}\n{\"cmd\":\"store\"}\n{\"cmd\":\"quit\"}\n",
      kDeadline);
  ASSERT_FALSE(run.timedOut) << "the driver hung; its log:\n" << run.err;
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const std::vector<json> answers = replies(run.out);
  ASSERT_EQ(answers.size(), 4u) << run.out;
  for (const json& answer : answers) EXPECT_TRUE(answer["ok"]) << answer;
  int settingsLines = 0;
  for (const json& event : answers[1]["events"]) {
    if (event["kind"] == "log" && event["line"].get<std::string>().find("Settings file") != std::string::npos) {
      ++settingsLines;
      EXPECT_THAT(event["line"].get<std::string>(), HasSubstr("settings.json.corrupt-1"));
    }
  }
  EXPECT_EQ(settingsLines, 1);
  EXPECT_EQ(answers[2]["values"]["kidozCounter-Completed"], 0);
  EXPECT_EQ(fs::symlink_status(data_ / "settings.json.corrupt-1").type(), kind) << "kept as it was";
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(store))) << "a fresh store was saved";
}

INSTANTIATE_TEST_SUITE_P(
    DataFolder, DataFolderSpecialStore,
    testing::Values(SpecialStore{"fifo", [](const fs::path& store) { ASSERT_EQ(mkfifo(store.c_str(), 0644), 0); }},
                    SpecialStore{"linkToDevZero",
                                 [](const fs::path& store) { fs::create_symlink("/dev/zero", store); }}),
    [](const testing::TestParamInfo<SpecialStore>& row) { return std::string(row.param.label); });

class DataFolderSpecialAnalytics : public DataFolder, public testing::WithParamInterface<SpecialStore> {};

// The window appends to analytics.jsonl: a FIFO there must not hold up its first frame, and a
// link must not lead its lines elsewhere.
TEST_P(DataFolderSpecialAnalytics, NeitherHoldsUpTheWindowNorIsWrittenThrough) {
  const fs::path log = data_ / "analytics.jsonl";
  GetParam().make(log);
  const kwtest::BoundedRun run =
      kwtest::runBounded({KINDERWINK_EXE, "--data-dir", data_.string(), "--first-frame-time"}, "", kDeadline);
  ASSERT_FALSE(run.timedOut) << "the window hung; its log:\n" << run.err;
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_THAT(run.out, HasSubstr("first-frame "));
  EXPECT_THAT(run.err, HasSubstr("Cannot write the analytics log"));
  EXPECT_EQ(slurp(root_ / "outside.txt"), "a file of the user's\n");
}

INSTANTIATE_TEST_SUITE_P(DataFolder, DataFolderSpecialAnalytics,
                         testing::Values(SpecialStore{"fifo",
                                                      [](const fs::path& log) {
                                                        std::ofstream(log.parent_path().parent_path() / "outside.txt")
                                                            << "a file of the user's\n";
                                                        ASSERT_EQ(mkfifo(log.c_str(), 0644), 0);
                                                      }},
                                         SpecialStore{"linkToAFileOutside",
                                                      [](const fs::path& log) {
                                                        const fs::path outside =
                                                            log.parent_path().parent_path() / "outside.txt";
                                                        std::ofstream(outside) << "a file of the user's\n";
                                                        fs::create_symlink(outside, log);
                                                      }}),
                         [](const testing::TestParamInfo<SpecialStore>& row) { return std::string(row.param.label); });

// One program writes a data folder at a time: a second one, window or driver, says so and
// leaves, touching nothing; the first plays on.
TEST_F(DataFolder, ASecondProgramOnTheSameFolderSaysSoAndLeavesItAlone) {
  kwtest::DriverProcess first({"--data-dir", data_.string()});
  ASSERT_TRUE(first.send(json{{"cmd", "advance"}, {"seconds", 0.5}})["ok"]);
  const json values = first.send(json{{"cmd", "store"}})["values"];
  const auto before = snapshot();

  for (const std::vector<std::string>& second : {std::vector<std::string>{KINDERWINK_EXE, "--data-dir", data_.string()},
                                                 {KINDERWINK_EXE, "--driver", "--data-dir", data_.string()}}) {
    const kwtest::BoundedRun run = kwtest::runBounded(second, "{\"cmd\":\"quit\"}\n", kDeadline);
    ASSERT_FALSE(run.timedOut) << second.size();
    EXPECT_EQ(run.exitCode, kAlreadyRunning) << run.err;
    EXPECT_THAT(run.err, HasSubstr("already running"));
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(snapshot(), before);
  }
  // A driver on its own temporary folder is not held up.
  const kwtest::BoundedRun own = kwtest::runBounded({KINDERWINK_EXE, "--driver"}, "{\"cmd\":\"quit\"}\n", kDeadline);
  EXPECT_EQ(own.exitCode, 0) << own.err;

  EXPECT_EQ(first.send(json{{"cmd", "store"}})["values"], values) << "the first one plays on";
  EXPECT_TRUE(first.send(json{{"cmd", "quit"}})["ok"]);
  EXPECT_EQ(first.wait(), 0);

  // Once the first has gone the folder is free again.
  const kwtest::BoundedRun next =
      kwtest::runBounded({KINDERWINK_EXE, "--driver", "--data-dir", data_.string()}, "{\"cmd\":\"quit\"}\n", kDeadline);
  EXPECT_EQ(next.exitCode, 0) << next.err;
}

}  // namespace
