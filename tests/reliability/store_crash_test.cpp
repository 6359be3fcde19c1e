// Kills a program that advances the three stored counters and saves after each step, with
// SIGKILL at random moments, many times over one data folder. After every kill the store must
// open without complaint and every counter must hold the last value whose save finished, or the
// value whose save was under way.
//
// A SIGKILL leaves the kernel's page cache intact, so this cannot tell a save that skips fsync
// from a durable one; the forgetful fake disk of tests/engine/key_value_store_test.cpp covers
// that (a crash and a full disk at every step, and the order of the steps).
//
// KINDERWINK_KILLS sets the number of kills (default 1500), KINDERWINK_SEED the seed.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <thread>

#include "app/stored_keys.h"
#include "crash_probe.h"
#include "kw/file_system.h"
#include "kw/key_value_store.h"
#include "kw/log.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Counters = std::array<int, 3>;  // rate, completed, aborted

const std::array<const char*, 3> kKeys{kinderwink::keys::kRateCounter, kinderwink::keys::kKidozCompleted,
                                       kinderwink::keys::kKidozAborted};

constexpr long kStepPauseMicros = 300;

long fromEnvironment(const char* name, long fallback) {
  const char* text = std::getenv(name);
  return text && *text ? std::strtol(text, nullptr, 10) : fallback;
}

struct RecordingLog final : kw::Log {
  std::vector<std::string> lines;
  void write(const std::string& line) override { lines.push_back(line); }
};

std::string slurp(const fs::path& file) {
  std::ostringstream out;
  out << std::ifstream(file, std::ios::binary).rdbuf();
  return out.str();
}

// One run of the child: started, killed (or left to finish), its report read to the end.
struct ChildRun {
  std::vector<std::string> lines;
  int status = 0;
};

class StoreCrash : public testing::Test {
 protected:
  StoreCrash() {
    std::string pattern = (fs::temp_directory_path() / "kw-crash-XXXXXX").string();
    folder_ = mkdtemp(pattern.data());
    probe_ = folder_ / "probe";
  }
  ~StoreCrash() override { fs::remove_all(folder_); }

  fs::path data() const { return folder_ / "data"; }

  int readProbe() {
    std::ifstream in(probe_, std::ios::binary);
    int value = -1;
    in.read(reinterpret_cast<char*>(&value), sizeof value);
    return value;
  }

  // Starts the child; kills it `killAfter` after its first line (or after its start when
  // `beforeReady`), or lets it run `steps` steps when killAfter is negative.
  ChildRun run(unsigned seed, bool launch, std::chrono::microseconds killAfter, bool beforeReady, long steps = -1,
               bool background = false) {
    std::ofstream(probe_, std::ios::binary | std::ios::trunc) << std::string(4096, '\0');
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe failed");
    std::vector<std::string> args{KW_STORE_CRASH_CHILD, data().string(), probe_.string(), std::to_string(seed)};
    if (launch) args.push_back("--launch");
    if (steps >= 0) args.insert(args.end(), {"--steps", std::to_string(steps)});
    if (background) args.push_back("--background");
    // Every step of a save lasts long enough to be hit, on a fast disk as on a slow one.
    args.insert(args.end(), {"--pause-us", std::to_string(kStepPauseMicros)});
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, KW_STORE_CRASH_CHILD, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (rc != 0) throw std::runtime_error("cannot start " + std::string(KW_STORE_CRASH_CHILD));

    std::string buffer;
    const auto readSome = [&](int timeoutMs) {
      pollfd p{out[0], POLLIN, 0};
      if (poll(&p, 1, timeoutMs) <= 0) return false;
      char chunk[65536];
      const ssize_t n = read(out[0], chunk, sizeof chunk);
      if (n <= 0) return false;
      buffer.append(chunk, static_cast<std::size_t>(n));
      return true;
    };
    if (killAfter.count() >= 0) {
      if (!beforeReady) {
        while (buffer.find('\n') == std::string::npos && readSome(10000)) {
        }
      }
      std::this_thread::sleep_for(killAfter);
      kill(pid, SIGKILL);
    }
    while (readSome(60000)) {
    }
    close(out[0]);
    ChildRun result;
    waitpid(pid, &result.status, 0);
    std::istringstream lines(buffer);
    for (std::string line; std::getline(lines, line);) result.lines.push_back(line);
    return result;
  }

  // What the store holds now, opened as the game opens it; fails on any complaint.
  Counters reopen(const std::string& context) {
    const std::string before = fs::exists(data() / "settings.json") ? slurp(data() / "settings.json") : "(none)";
    RecordingLog log;
    auto disk = kw::makePosixFileSystem();
    const kw::KeyValueStore store(*disk, data() / "settings.json", log);
    EXPECT_TRUE(log.lines.empty()) << context << ": " << log.lines.front() << "\nthe file was:\n" << before;
    Counters values{};
    for (std::size_t k = 0; k < 3; ++k) values[k] = store.getIntegerForKey(kKeys[k]);
    return values;
  }

  fs::path folder_;
  fs::path probe_;
};

TEST_F(StoreCrash, EveryKillLeavesTheLastSavedValueOrTheOneBeingSaved) {
  const long kills = fromEnvironment("KINDERWINK_KILLS", 1500);
  const unsigned seed = static_cast<unsigned>(fromEnvironment("KINDERWINK_SEED", 20240611));
  std::mt19937 random(seed);
  std::map<int, long> landedIn;  // probe value at the kill -> count
  long saves = 0, insideSave = 0;
  Counters verified{};  // what the store held after the last kill
  const auto started = std::chrono::steady_clock::now();

  for (long i = 0; i < kills; ++i) {
    const std::string context = "kill " + std::to_string(i + 1) + " of " + std::to_string(kills) +
                                " (KINDERWINK_SEED=" + std::to_string(seed) + ")";
    // One kill in ten lands anywhere from the start, loading the store included; the others
    // land among the saves, up to 15 ms after the child is ready.
    const bool early = random() % 10 == 0;
    const bool launch = random() % 4 == 0;
    const auto delay = std::chrono::microseconds(random() % (early ? 3000 : 15000));
    const ChildRun child = run(random(), launch, delay, early);
    ASSERT_TRUE(WIFSIGNALED(child.status) && WTERMSIG(child.status) == SIGKILL)
        << context << ": the child ended by itself, status " << child.status;
    const int landed = readProbe();
    ++landedIn[landed];
    if (kwreliability::isSaveStep(landed)) ++insideSave;

    // Replay the child's report: the values whose save finished and those set since.
    Counters saved = verified, pending = verified;
    bool opened = false;
    for (const std::string& line : child.lines) {
      std::istringstream in(line);
      char kind = 0;
      in >> kind;
      if (kind == 'S') {
        Counters read{};
        in >> read[0] >> read[1] >> read[2];
        ASSERT_EQ(read, verified) << context << ": the child opened other values than were verified";
        opened = true;
      } else if (kind == 'B') {
        std::size_t key = 0;
        int value = 0;
        in >> key >> value;
        ASSERT_LT(key, 3u) << context << ": " << line;
        pending[key] = value;
      } else if (kind == 'F') {
        int ok = 0;
        in >> ok;
        ASSERT_EQ(ok, 1) << context << ": a save failed";
        saved = pending;
        ++saves;
      } else {
        FAIL() << context << ": the child reported " << line;
      }
    }
    if (!opened) {
      EXPECT_FALSE(kwreliability::isSaveStep(landed))
          << context << ": killed " << kwreliability::crashStepName(landed) << " before it reported";
    }

    const Counters now = reopen(context);
    ASSERT_TRUE(now == saved || now == pending)
        << context << ", killed " << kwreliability::crashStepName(landed) << ": the store holds " << now[0] << " "
        << now[1] << " " << now[2] << "; saved " << saved[0] << " " << saved[1] << " " << saved[2] << ", being saved "
        << pending[0] << " " << pending[1] << " " << pending[2];
    for (std::size_t k = 0; k < 3; ++k) {
      EXPECT_TRUE(now[k] == saved[k] || now[k] == pending[k]) << context << ": " << kKeys[k];
    }
    verified = now;
  }

  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::ostringstream summary;
  summary << kills << " kills in " << seconds << " s, " << saves << " saves reported, " << insideSave
          << " kills inside a save; where they landed:";
  for (const auto& [where, count] : landedIn) summary << "\n  " << kwreliability::crashStepName(where) << ": " << count;
  std::cout << summary.str() << std::endl;
  RecordProperty("kills", static_cast<int>(kills));
  // The moments are random, but with the steps stretched most kills land inside saves, and
  // some at each step of one.
  EXPECT_GT(insideSave, kills / 4) << summary.str();
  if (kills >= 1000) {
    for (const auto step :
         {kwreliability::CrashStep::Create, kwreliability::CrashStep::Write, kwreliability::CrashStep::Sync,
          kwreliability::CrashStep::Close, kwreliability::CrashStep::Rename, kwreliability::CrashStep::SyncDirectory}) {
      EXPECT_GT(landedIn[static_cast<int>(step)], 0) << summary.str();
    }
  }
}

// The same with the saves made on the store's own thread while the steps go on: after every
// kill the store holds the values of the last save that ended, or of one handed over since
// (being saved, or waiting for the one being saved); never older ones, never a mixture.
TEST_F(StoreCrash, SavesOnTheStoresOwnThreadLeaveTheLastSavedValuesOrOnesBeingSaved) {
  const long kills = fromEnvironment("KINDERWINK_KILLS", 1500) / 3;
  const unsigned seed = static_cast<unsigned>(fromEnvironment("KINDERWINK_SEED", 20240611)) + 1;
  std::mt19937 random(seed);
  long saves = 0, overtaken = 0, insideSave = 0;
  Counters verified{};
  for (long i = 0; i < kills; ++i) {
    const std::string context = "kill " + std::to_string(i + 1) + " of " + std::to_string(kills) +
                                " (KINDERWINK_SEED=" + std::to_string(seed - 1) + ")";
    const bool launch = random() % 4 == 0;
    const auto delay = std::chrono::microseconds(random() % 15000);
    const ChildRun child = run(random(), launch, delay, false, -1, /*background=*/true);
    ASSERT_TRUE(WIFSIGNALED(child.status) && WTERMSIG(child.status) == SIGKILL)
        << context << ": the child ended by itself, status " << child.status;
    insideSave += kwreliability::isSaveStep(readProbe());

    // Replay the report: the values of each save handed over, and the newest save that ended.
    Counters pending = verified, saved = verified;
    std::map<std::uint64_t, Counters> handedOver;
    std::uint64_t lastEnded = 0;
    for (const std::string& line : child.lines) {
      std::istringstream in(line);
      char kind = 0;
      in >> kind;
      if (kind == 'S') {
        Counters read{};
        in >> read[0] >> read[1] >> read[2];
        ASSERT_EQ(read, verified) << context << ": the child opened other values than were verified";
      } else if (kind == 'B') {
        std::size_t key = 0;
        int value = 0;
        in >> key >> value;
        ASSERT_LT(key, 3u) << context << ": " << line;
        pending[key] = value;
      } else if (kind == 'Q') {
        std::uint64_t number = 0;
        in >> number;
        ASSERT_EQ(handedOver.count(number), 0u) << context << ": save " << number << " handed over twice";
        handedOver[number] = pending;
      } else if (kind == 'F') {
        int ok = 0;
        std::uint64_t number = 0;
        in >> ok >> number;
        ASSERT_EQ(ok, 1) << context << ": a save failed";
        ASSERT_GT(number, lastEnded) << context << ": saves ended out of order";
        ASSERT_EQ(handedOver.count(number), 1u) << context << ": save " << number << " ended before it was handed over";
        overtaken += number - lastEnded - 1;
        lastEnded = number;
        saved = handedOver[number];
        ++saves;
      } else {
        FAIL() << context << ": the child reported " << line;
      }
    }

    const Counters now = reopen(context);
    bool allowed = now == saved;
    for (auto it = handedOver.upper_bound(lastEnded); it != handedOver.end() && !allowed; ++it)
      allowed = now == it->second;
    ASSERT_TRUE(allowed) << context << ": the store holds " << now[0] << " " << now[1] << " " << now[2]
                         << "; the last save that ended held " << saved[0] << " " << saved[1] << " " << saved[2]
                         << " (save " << lastEnded << " of " << handedOver.size() << " handed over)";
    verified = now;
  }
  std::cout << kills << " kills, " << saves << " saves ended, " << overtaken
            << " saves replaced by newer ones while waiting, " << insideSave << " kills inside a save" << std::endl;
  EXPECT_GT(insideSave, kills / 4);
  EXPECT_GT(overtaken, 0) << "the steps never outran the saves, so waiting saves were never replaced";
}

// The child left to itself saves every step and exits; the counters follow their cycles.
TEST_F(StoreCrash, AChildThatIsNotKilledSavesEveryStep) {
  const ChildRun child = run(7, /*launch=*/true, std::chrono::microseconds(-1), false, /*steps=*/30);
  ASSERT_TRUE(WIFEXITED(child.status) && WEXITSTATUS(child.status) == 0) << child.status;
  long flushes = 0;
  for (const std::string& line : child.lines) flushes += line == "F 1";
  EXPECT_EQ(flushes, 30);
  const Counters now = reopen("after 30 steps");
  EXPECT_GE(now[0], 0);
  EXPECT_LE(now[0], 3);
  EXPECT_GE(now[1], 0);
  EXPECT_LE(now[1], 2);
  EXPECT_GE(now[2], 0);
  EXPECT_LE(now[2], 3);
}

}  // namespace
