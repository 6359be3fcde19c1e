// The longest frames of whole playthroughs: the game on the headless runtime with every frame
// drawn by the real renderer offscreen (1280×720), each frame timed in real time, screen
// changes included.
//
// Frames are paced at 60 a second as in the window, so one category takes as long as playing it
// does (about two and a half minutes); --unpaced runs them back to back. --as-window leaves out
// the drawing of frames that would show what the last one drawn did, as the window does, and
// the closing line says how many were drawn and what CPU time a minute of play took.
//
//   playthrough_frames [--categories N (1 to 64, default 1)] [--no-draw] [--unpaced] [--as-window] [--worst K]
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "frame_timer.h"
#include "game_session.h"
#include "statistics.h"

namespace {

struct Options {
  int categories = 1;
  bool draw = true;
  bool paced = true;
  bool asWindow = false;
  int worst = 10;
};

bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--no-draw")
      o.draw = false;
    else if (a == "--unpaced")
      o.paced = false;
    else if (a == "--as-window")
      o.asWindow = true;
    else if (a == "--categories" && i + 1 < argc)
      o.categories = std::atoi(argv[++i]);
    else if (a == "--worst" && i + 1 < argc)
      o.worst = std::atoi(argv[++i]);
    else
      return false;
  }
  return o.categories >= 1 && o.categories <= 64 && o.worst >= 0 && o.worst <= 1000;
}

constexpr double kFrameBudget = 1.0 / 60.0;

// User and system time of the whole process so far, every thread's.
double cpuSeconds() {
  rusage usage{};
  if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void report(const std::vector<kwbench::TimedFrame>& frames, int worst) {
  std::vector<double> seconds;
  for (const auto& f : frames) seconds.push_back(f.seconds);
  const auto over = std::count_if(seconds.begin(), seconds.end(), [](double s) { return s > kFrameBudget; });
  std::vector<double> sorted = seconds;
  std::sort(sorted.begin(), sorted.end());
  const double p99 = sorted[sorted.size() * 99 / 100];
  const auto faulted = std::count_if(frames.begin(), frames.end(), [](const auto& f) { return f.diskFaults > 0; });
  std::printf(
      "frames %zu: median %.2f ms, 99th percentile %.2f ms, longest %.2f ms, %td over 16.7 ms; %td waited for "
      "pages read again from disk\n",
      seconds.size(), kwbench::median(seconds) * 1e3, p99 * 1e3, kwbench::maximum(seconds) * 1e3, over, faulted);
  std::vector<kwbench::TimedFrame> ranked = frames;
  std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.seconds > b.seconds; });
  ranked.resize(std::min(ranked.size(), static_cast<std::size_t>(worst)));
  for (const auto& f : ranked)
    std::printf(
        "  %7.2f ms at %8.3f s  %-36s %3zu pictures loaded, %3zu ahead; drawing %.2f ms: %zu copies (%zu kept "
        "scaled, %zu of them made now), %zu as triangles, %zu as strips (%zu lying still), %zu uploads; %ld "
        "page faults from disk\n",
        f.seconds * 1e3, f.gameTime, f.screen.c_str(), f.pictures, f.ahead, f.drawSeconds * 1e3, f.drawn.copies,
        f.drawn.scaledCopies, f.drawn.scaledCopiesMade, f.drawn.geometry, f.drawn.strips, f.drawn.keptTurns,
        f.drawn.uploads, f.diskFaults);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parse(argc, argv, options)) {
    std::fprintf(
        stderr,
        "usage: playthrough_frames [--categories N (1 to 64)] [--no-draw] [--unpaced] [--as-window] [--worst K]\n");
    return 2;
  }
  kwbench::GameSession session;
  kwbench::FrameTimer timer(session.engine(), options.draw ? 1 : 0, options.paced);
  timer.skipUnchanged(options.asWindow);
  session.runtime().setFrameObserver([&timer] { timer.frameEnded(); });
  session.launch();
  timer.restart();  // the launch is start-up, timed on its own
  std::string error;
  if (!session.openStrip(error)) {
    std::fprintf(stderr, "playthrough_frames: %s\n", error.c_str());
    return 1;
  }
  for (int c = 0; c < options.categories; ++c) {
    if (!session.playCategory(error)) {
      std::fprintf(stderr, "playthrough_frames: %s\n", error.c_str());
      return 1;
    }
  }
  report(timer.frames(), options.worst);
  std::printf("frames drawn: %zu of %zu; CPU %.2f s a minute of play\n", timer.framesDrawn(), timer.frames().size(),
              cpuSeconds() / (session.engine().director().elapsed() / 60.0));
  return 0;
}
