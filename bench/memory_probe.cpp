// Resident memory over whole playthroughs in one process: the game on the headless runtime with
// its frames drawn by the real renderer offscreen, as the window would, so the renderer's copies
// of the pictures count too (every 4th frame, which every picture on screen lives through;
// --no-draw: the game alone). Prints the peak (VmHWM) and the current size (VmRSS) after each
// playthrough.
//
//   memory_probe [--playthroughs N (1 to 100, default 20)] [--no-draw]
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "game_session.h"
#include "kw/memory_policy.h"
#include "kw/node.h"
#include "kw/sdl/offscreen_frame.h"

namespace {

// A "VmHWM:" style line of /proc/self/status, in megabytes; 0 when there is none.
double statusMegabytes(const std::string& key) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(key + ":", 0) == 0) return std::strtod(line.c_str() + key.size() + 1, nullptr) / 1024.0;
  }
  return 0;
}

constexpr unsigned long kDrawEvery = 4;

struct Sample {
  double peak = 0;
  double resident = 0;
  double allocated = 0;  // what the program holds from malloc, to tell growth from fragmentation
};

Sample sample() {
  const struct mallinfo2 heap = mallinfo2();
  return {statusMegabytes("VmHWM"), statusMegabytes("VmRSS"),
          static_cast<double>(heap.uordblks + heap.hblkhd) / (1024.0 * 1024.0)};
}

}  // namespace

int main(int argc, char** argv) {
  int playthroughs = 20;
  bool draw = true;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--no-draw")
      draw = false;
    else if (a == "--playthroughs" && i + 1 < argc)
      playthroughs = std::atoi(argv[++i]);
    else
      playthroughs = 0;
  }
  if (playthroughs < 1 || playthroughs > 100) {
    std::fprintf(stderr, "usage: memory_probe [--playthroughs N (1 to 100)] [--no-draw]\n");
    return 2;
  }
  kw::returnLargeBlocksToTheSystem();  // as the program does
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  kwbench::GameSession session;
  kw::sdl::FrameCapture capture;
  unsigned long frame = 0;
  if (draw) {
    session.runtime().setFrameObserver([&] {
      if (frame++ % kDrawEvery == 0) capture.render(session.engine());
    });
  }
  session.launch();
  std::string error;
  if (!session.openStrip(error)) {
    std::fprintf(stderr, "memory_probe: %s\n", error.c_str());
    return 1;
  }
  const Sample start = sample();
  std::printf("strip open: peak %.1f MB, resident %.1f MB\n", start.peak, start.resident);
  Sample first;
  for (int p = 1; p <= playthroughs; ++p) {
    if (!session.playCategory(error)) {
      std::fprintf(stderr, "memory_probe: %s\n", error.c_str());
      return 1;
    }
    const Sample now = sample();
    if (p == 1) first = now;
    std::printf(
        "after %2d: peak %.1f MB, resident %.1f MB, allocated %.1f MB, %zu pictures loaded, %zu decoded ahead, "
        "%zu nodes\n",
        p, now.peak, now.resident, now.allocated, session.engine().textures().size(),
        session.engine().textures().prefetchedCount(), kw::Node::liveCount());
  }
  const Sample last = sample();
  std::printf(
      "peak over the first playthrough %.1f MB; resident after 1 %.1f MB, after %d %.1f MB (%+.1f %%); "
      "peak after %d %.1f MB (%+.1f %%)\n",
      first.peak, first.resident, playthroughs, last.resident, (last.resident / first.resident - 1) * 100, playthroughs,
      last.peak, (last.peak / first.peak - 1) * 100);
  return 0;
}
