// Start-up: from the moment a program is started to its first presented frame, for the game and
// for the minimal SDL program, in turn, in the same display session. Both print
// "first-frame SECONDS" on the monotonic clock; the difference from the launch is the figure.
//
//   startup_bench --game PATH --minimal PATH [--runs N] [--resources DIR]
//
// Needs a display (scripts/bench-startup starts Xvfb when there is none).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "statistics.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Options {
  std::string game;
  std::string minimal;
  std::string resources;
  int runs = 11;
};

std::optional<Options> parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (i + 1 >= argc) return std::nullopt;
    if (a == "--game")
      o.game = argv[++i];
    else if (a == "--minimal")
      o.minimal = argv[++i];
    else if (a == "--resources")
      o.resources = argv[++i];
    else if (a == "--runs")
      o.runs = std::atoi(argv[++i]);
    else
      return std::nullopt;
  }
  if (o.game.empty() || o.minimal.empty() || o.runs < 1 || o.runs > 1000) return std::nullopt;
  return o;
}

double monotonicNow() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Starts the program, reads its "first-frame" line and waits for it to end. Seconds from the
// launch to the first frame, or nothing (with a message) when the run failed.
std::optional<double> timeFirstFrame(const std::vector<std::string>& args) {
  int out[2];
  if (pipe(out) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const double launched = monotonicNow();
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    std::fprintf(stderr, "startup_bench: cannot start %s\n", argv[0]);
    return std::nullopt;
  }
  std::string text;
  char buffer[256];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  double shown = 0;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || std::sscanf(text.c_str(), "first-frame %lf", &shown) != 1) {
    std::fprintf(stderr, "startup_bench: %s did not report a first frame (status %d)\n", argv[0], status);
    return std::nullopt;
  }
  return shown - launched;
}

void report(const char* name, const std::vector<double>& seconds) {
  std::printf("%-8s first frame: median %.1f ms (min %.1f, max %.1f) over %zu runs\n", name,
              kwbench::median(seconds) * 1e3, kwbench::minimum(seconds) * 1e3, kwbench::maximum(seconds) * 1e3,
              seconds.size());
}

}  // namespace

int main(int argc, char** argv) {
  const auto options = parse(argc, argv);
  if (!options) {
    std::fprintf(stderr, "usage: startup_bench --game PATH --minimal PATH [--runs N (1 to 1000)] [--resources DIR]\n");
    return 2;
  }
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    std::fprintf(stderr, "startup_bench: no display (DISPLAY is empty); scripts/bench-startup runs it under Xvfb\n");
    return 2;
  }
  std::string pattern = (fs::temp_directory_path() / "kw-startup-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    std::fprintf(stderr, "startup_bench: cannot make a temporary folder\n");
    return 1;
  }
  const fs::path data = pattern;
  // The same window as the minimal program's.
  std::vector<std::string> game{options->game, "--data-dir", data.string(),
                                "--frame",     "1280x720",   "--first-frame-time"};
  if (!options->resources.empty()) game.insert(game.end(), {"--resources", options->resources});
  const std::vector<std::string> minimal{options->minimal};

  // One of each first, not counted: it brings the files into the page cache.
  timeFirstFrame(game);
  timeFirstFrame(minimal);
  std::vector<double> gameTimes, minimalTimes, ratios;
  for (int run = 0; run < options->runs; ++run) {
    const auto g = timeFirstFrame(game);
    const auto m = timeFirstFrame(minimal);
    if (!g || !m) continue;
    gameTimes.push_back(*g);
    minimalTimes.push_back(*m);
    ratios.push_back(*g / *m);
  }
  std::error_code ignored;
  fs::remove_all(data, ignored);
  if (gameTimes.empty()) return 1;
  report("game", gameTimes);
  report("minimal", minimalTimes);
  std::printf("ratio game/minimal: median %.2f (of the pairs, run by run); medians' ratio %.2f\n",
              kwbench::median(ratios), kwbench::median(gameTimes) / kwbench::median(minimalTimes));
  return 0;
}
