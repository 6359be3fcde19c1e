// Two programs saving the store of one data folder over and over, at the same time, while a
// third opens it again and again: no save fails, no open finds a torn file, nothing is set
// aside. (The game keeps a second window off a folder it uses; tools and tests may not.)
//
// KINDERWINK_SAVES sets the number of saves of each writer (default 1500).

#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "kw/file_system.h"
#include "kw/key_value_store.h"
#include "kw/log.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct RecordingLog final : kw::Log {
  std::vector<std::string> lines;
  void write(const std::string& line) override { lines.push_back(line); }
};

struct Writer {
  pid_t pid = -1;
  int out = -1;
  std::string report;
  int status = 0;
};

Writer startWriter(const fs::path& data, const fs::path& probe, unsigned seed, long saves) {
  std::ofstream(probe, std::ios::binary | std::ios::trunc) << std::string(4096, '\0');
  int out[2];
  if (pipe(out) != 0) throw std::runtime_error("pipe failed");
  std::vector<std::string> args{KW_STORE_CRASH_CHILD, data.string(), probe.string(),
                                std::to_string(seed), "--steps",     std::to_string(saves)};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  Writer writer;
  const int rc = posix_spawn(&writer.pid, KW_STORE_CRASH_CHILD, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (rc != 0) throw std::runtime_error("cannot start " + std::string(KW_STORE_CRASH_CHILD));
  writer.out = out[0];
  return writer;
}

// Reads whatever the writers have said; false once both have closed their output.
bool readSome(std::vector<Writer>& writers) {
  std::vector<pollfd> open;
  for (const Writer& w : writers) {
    if (w.out >= 0) open.push_back({w.out, POLLIN, 0});
  }
  if (open.empty()) return false;
  if (poll(open.data(), open.size(), 1) <= 0) return true;
  for (const pollfd& p : open) {
    if (!p.revents) continue;
    for (Writer& w : writers) {
      if (w.out != p.fd) continue;
      char chunk[65536];
      const ssize_t n = read(w.out, chunk, sizeof chunk);
      if (n > 0) {
        w.report.append(chunk, static_cast<std::size_t>(n));
      } else {
        close(w.out);
        w.out = -1;
      }
    }
  }
  return true;
}

TEST(ConcurrentSaves, TwoWritersAndAReaderOnOneFolderNeverFailOrTearTheStore) {
  const char* fromEnvironment = std::getenv("KINDERWINK_SAVES");
  const long saves = fromEnvironment && *fromEnvironment ? std::strtol(fromEnvironment, nullptr, 10) : 1500;
  std::string pattern = (fs::temp_directory_path() / "kw-concurrent-XXXXXX").string();
  const fs::path root = mkdtemp(pattern.data());
  const fs::path data = root / "data";
  fs::create_directories(data);

  std::vector<Writer> writers;
  writers.push_back(startWriter(data, root / "probe-1", 1, saves));
  writers.push_back(startWriter(data, root / "probe-2", 2, saves));

  auto disk = kw::makePosixFileSystem();
  long opens = 0;
  std::vector<std::string> complaints;
  while (readSome(writers)) {
    RecordingLog log;
    const kw::KeyValueStore store(*disk, data / "settings.json", log);
    ++opens;
    complaints.insert(complaints.end(), log.lines.begin(), log.lines.end());
  }
  for (Writer& w : writers) waitpid(w.pid, &w.status, 0);
  std::cout << "2 writers x " << saves << " saves; the store opened " << opens << " times meanwhile" << std::endl;

  for (std::size_t i = 0; i < writers.size(); ++i) {
    SCOPED_TRACE("writer " + std::to_string(i + 1));
    const Writer& w = writers[i];
    EXPECT_TRUE(WIFEXITED(w.status) && WEXITSTATUS(w.status) == 0) << w.status;
    long succeeded = 0, failed = 0;
    std::istringstream lines(w.report);
    for (std::string line; std::getline(lines, line);) {
      if (line == "F 1") ++succeeded;
      if (line == "F 0") ++failed;
      EXPECT_NE(line[0], 'E') << line;
    }
    EXPECT_EQ(succeeded, saves);
    EXPECT_EQ(failed, 0);
  }
  EXPECT_GT(opens, 0);
  EXPECT_TRUE(complaints.empty()) << opens << " opens, " << complaints.size()
                                  << " found the store unusable; the first: " << complaints.front();
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(data)) left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"settings.json"}) << "no copy set aside, no temporary left";
  fs::remove_all(root);
}

}  // namespace
