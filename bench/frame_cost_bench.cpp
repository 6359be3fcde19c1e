// What one frame of the game's busiest moments costs: the whole frame drawn offscreen by SDL's
// software renderer through the project's renderer, next to the floor (a plain SDL program
// drawing the same pictures at the same places), the replay of the renderer's own calls, and
// the engine's own share with nothing drawn. KINDERWINK_FRAME=WxH draws at another frame size.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

#include "frame_moments.h"
#include "kw/sdl/draw_list_renderer.h"
#include "kw/sdl/offscreen_frame.h"
#include "kw/texture.h"
#include "plain_sdl_frame.h"
#include "sdl_floor.h"

namespace {
// Allocations made so far on this thread, to count those a frame makes (pictures decoded ahead
// on the texture cache's own thread are not the frame's).
thread_local std::size_t tAllocations = 0;
}  // namespace

// The replacements pair malloc with free; GCC, seeing operator new inlined into callers,
// takes the pair for a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  ++tAllocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

using Clock = std::chrono::steady_clock;
using kwbench::FrameMoment;

// One moment with everything its frames are drawn with.
struct Rig {
  std::unique_ptr<FrameMoment> moment;
  std::unique_ptr<kw::sdl::OffscreenFrame> target;
  std::unique_ptr<kwbench::SdlFloor> replay;
  std::unique_ptr<kwbench::PlainSdlFrame> floor;
  kw::DrawList list;
  kw::sdl::RenderPlan plan;
  int placeholders = 0;  // quads showing the stand-in for a missing picture

  kw::Director& director() { return moment->engine().director(); }
  const kw::GLView& view() { return *director().openGLView(); }
};

// Kept from one run of a benchmark to the next; one moment at a time, since the game manager
// and the engine the game reaches are the process's own.
std::unique_ptr<Rig> gRig;

int countPlaceholders(const kw::DrawList& list) {
  int n = 0;
  for (const kw::DrawQuad& q : list.quads) n += q.texture && q.texture->placeholder;
  return n;
}

// With KINDERWINK_FRAME_SHOTS naming a folder, the middle frame of each moment's recorded cycle
// is written there as a picture, to see what is measured.
void saveShot(Rig& rig) {
  const char* folder = std::getenv("KINDERWINK_FRAME_SHOTS");
  if (!folder || !*folder || rig.moment->frameInCycle() != rig.moment->cycleFrames() / 2) return;
  rig.target->draw(rig.list, rig.view());
  std::string error;
  const std::string path = std::string(folder) + "/" + rig.moment->name() + ".png";
  if (!rig.target->savePng(path, error)) throw std::runtime_error(error);
}

// The rig back at the start of a cycle. Pictures that a new cycle brings (a layer made again)
// are sent to the renderer here, as the frames before the moment would have done in the game.
void restart(Rig& rig) {
  rig.moment->restartCycle();
  rig.director().buildDrawList(rig.list);
  kw::sdl::planFrame(rig.target->renderer(), rig.list, rig.view(), rig.plan);
}

// The moment brought up, its first cycle recorded for the floor (its pictures uploaded on the
// way, as the game's first frames would), and rewound to the start of a cycle.
std::unique_ptr<Rig> makeRig(const std::string& name) {
  auto rig = std::make_unique<Rig>();
  rig->moment = kwbench::makeMoment(name);
  rig->moment->bringUp();
  const kw::Size frame = rig->view().frameSize();
  rig->target = std::make_unique<kw::sdl::OffscreenFrame>(static_cast<int>(std::lround(frame.width)),
                                                          static_cast<int>(std::lround(frame.height)),
                                                          &rig->moment->engine().log());
  kw::sdl::DrawListRenderer& renderer = rig->target->renderer();
  renderer.keepPixels(true);  // the floor uploads the same pixels to its own textures
  rig->replay = std::make_unique<kwbench::SdlFloor>(renderer.sdlRenderer(), renderer.textureFormat());
  rig->floor = std::make_unique<kwbench::PlainSdlFrame>(renderer.sdlRenderer(), renderer.textureFormat());
  while (!rig->moment->cycleOver()) {
    rig->moment->step();
    rig->director().buildDrawList(rig->list);
    rig->placeholders = std::max(rig->placeholders, countPlaceholders(rig->list));
    kw::sdl::planFrame(renderer, rig->list, rig->view(), rig->plan);
    rig->replay->record(rig->plan);
    rig->floor->record(rig->list, rig->view());
    saveShot(*rig);
  }
  rig->floor->scaleFixedSizesOnce();
  restart(*rig);
  return rig;
}

Rig* rigFor(benchmark::State& state, const std::string& name) {
  if (gRig && gRig->moment->name() == name) return gRig.get();
  gRig.reset();
  try {
    gRig = makeRig(name);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return nullptr;
  }
  if (gRig->placeholders > 0) {
    state.SkipWithError("pictures are missing from the content pack (build it first, or set KINDERWINK_RESOURCES)");
    gRig.reset();
    return nullptr;
  }
  return gRig.get();
}

// Not timed: a new cycle when the last one is over.
void keepInCycle(Rig& rig) {
  if (rig.moment->cycleOver()) restart(rig);
}

double seconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// A whole frame: input, clock, draw list, and the pixels drawn.
void BM_FrameCost(benchmark::State& state, const std::string& name) {
  Rig* rig = rigFor(state, name);
  if (!rig) return;
  double engine = 0, floor = 0, replay = 0;
  std::size_t quads = 0, calls = 0, uploads = 0;
  for (auto _ : state) {
    keepInCycle(*rig);
    const auto frame = static_cast<std::size_t>(rig->moment->frameInCycle());
    const Clock::time_point t0 = Clock::now();
    rig->moment->step();
    rig->director().buildDrawList(rig->list);
    rig->target->draw(rig->list, rig->view());
    const Clock::time_point t1 = Clock::now();
    rig->floor->draw(frame);
    const Clock::time_point t2 = Clock::now();
    rig->replay->replay(frame);
    const Clock::time_point t3 = Clock::now();
    state.SetIterationTime(seconds(t0, t1));
    engine += seconds(t0, t1);
    floor += seconds(t1, t2);
    replay += seconds(t2, t3);
    const kw::sdl::RenderStats& s = rig->target->renderer().lastFrame();
    quads += s.quads;
    calls += s.copies + s.geometry + s.fills;
    uploads += s.uploads;
  }
  using benchmark::Counter;
  state.counters["engine_ms"] = Counter(engine * 1e3, Counter::kAvgIterations);
  state.counters["floor_ms"] = Counter(floor * 1e3, Counter::kAvgIterations);
  state.counters["ratio"] = floor > 0 ? engine / floor : 0;
  state.counters["replay_ms"] = Counter(replay * 1e3, Counter::kAvgIterations);
  state.counters["replay_ratio"] = replay > 0 ? engine / replay : 0;
  state.counters["quads"] = Counter(static_cast<double>(quads), Counter::kAvgIterations);
  state.counters["sdl_calls"] = Counter(static_cast<double>(calls), Counter::kAvgIterations);
  state.counters["uploads"] = Counter(static_cast<double>(uploads), Counter::kAvgIterations);
}

// The engine's own share: input, clock (actions, schedules), the draw list and the renderer's
// plan of SDL calls; nothing is drawn.
void BM_EngineShare(benchmark::State& state, const std::string& name) {
  Rig* rig = rigFor(state, name);
  if (!rig) return;
  std::size_t quads = 0, allocations = 0;
  for (auto _ : state) {
    keepInCycle(*rig);
    const std::size_t before = tAllocations;
    const Clock::time_point t0 = Clock::now();
    rig->moment->step();
    rig->director().buildDrawList(rig->list);
    kw::sdl::planFrame(rig->target->renderer(), rig->list, rig->view(), rig->plan);
    const Clock::time_point t1 = Clock::now();
    allocations += tAllocations - before;
    state.SetIterationTime(seconds(t0, t1));
    quads += rig->list.quads.size();
  }
  using benchmark::Counter;
  state.counters["quads"] = Counter(static_cast<double>(quads), Counter::kAvgIterations);
  state.counters["allocations"] = Counter(static_cast<double>(allocations), Counter::kAvgIterations);
}

}  // namespace

int main(int argc, char** argv) {
  // Offscreen only: no display and no sound card needed, unless the environment names others.
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  for (const std::string& name : kwbench::momentNames()) {
    benchmark::RegisterBenchmark(("FrameCost/" + name).c_str(), BM_FrameCost, name)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("EngineShare/" + name).c_str(), BM_EngineShare, name)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  gRig.reset();
  return 0;
}
