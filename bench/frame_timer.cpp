#include "frame_timer.h"

#include <thread>

#if defined(__linux__)
#include <sys/resource.h>
#endif

#include "harness/category_controller.h"
#include "kw/scene.h"
#include "kw/sdl/frame_presentation.h"

namespace kwbench {

namespace {

// Major page faults of the calling thread so far: pages (of code, or of files mapped) that the
// system had let go of and read again from disk. A frame that waits for them stalls for reasons
// of the machine, not of the game.
long diskFaultsSoFar() {
#if defined(__linux__) && defined(RUSAGE_THREAD)
  rusage usage{};
  if (getrusage(RUSAGE_THREAD, &usage) == 0) return usage.ru_majflt;
#endif
  return 0;
}

}  // namespace

void FrameTimer::restart() {
  last_ = Clock::now();
  diskFaultsBefore_ = diskFaultsSoFar();
}

void FrameTimer::frameEnded() {
  kw::sdl::OffscreenFrame* drawn = nullptr;
  const Clock::time_point drawing = Clock::now();
  if (drawEvery_ > 0 && frames_.size() % static_cast<std::size_t>(drawEvery_) == 0 && showsSomethingNew()) {
    drawn = capture_.render(engine_);
    ++drawnCount_;
  }
  const Clock::time_point now = Clock::now();
  const long diskFaults = diskFaultsSoFar();
  frames_.push_back({std::chrono::duration<double>(now - last_).count(), engine_.director().elapsed(), screen(),
                     engine_.textures().size(), engine_.textures().prefetchedCount(),
                     std::chrono::duration<double>(now - drawing).count(),
                     drawn ? drawn->renderer().lastFrame() : kw::sdl::RenderStats{}, diskFaults - diskFaultsBefore_});
  const Clock::time_point next = last_ + std::chrono::microseconds(16667);
  if (paced_ && now < next) std::this_thread::sleep_until(next);
  last_ = Clock::now();
  diskFaultsBefore_ = diskFaultsSoFar();
}

bool FrameTimer::showsSomethingNew() {
  if (!skipUnchanged_ || !engine_.director().openGLView()) return true;
  engine_.director().buildDrawList(list_);
  const std::uint64_t signature =
      kw::sdl::FramePresentation::signature(list_, none_, engine_.director().openGLView()->frameSize());
  if (shown_ == signature) return false;
  shown_ = signature;
  return true;
}

std::string FrameTimer::screen() const {
  kw::Scene* scene = engine_.director().runningScene();
  if (!scene || scene->children().empty()) return "(none)";
  std::string name = scene->children().front()->typeName();
  if (const kw::Node* game = kwharness::currentGameLayer(engine_)) name += "/" + game->typeName();
  return name;
}

}  // namespace kwbench
