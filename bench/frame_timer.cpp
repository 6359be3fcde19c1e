#include "frame_timer.h"

#include <thread>

#include "game_player.h"
#include "kw/scene.h"

namespace kwbench {

void FrameTimer::frameEnded() {
  kw::sdl::OffscreenFrame* drawn = nullptr;
  const Clock::time_point drawing = Clock::now();
  if (drawEvery_ > 0 && frames_.size() % static_cast<std::size_t>(drawEvery_) == 0) drawn = capture_.render(engine_);
  const Clock::time_point now = Clock::now();
  frames_.push_back({std::chrono::duration<double>(now - last_).count(), engine_.director().elapsed(), screen(),
                     engine_.textures().size(), engine_.textures().prefetchedCount(),
                     std::chrono::duration<double>(now - drawing).count(),
                     drawn ? drawn->renderer().lastFrame() : kw::sdl::RenderStats{}});
  const Clock::time_point next = last_ + std::chrono::microseconds(16667);
  if (paced_ && now < next) std::this_thread::sleep_until(next);
  last_ = Clock::now();
}

std::string FrameTimer::screen() const {
  kw::Scene* scene = engine_.director().runningScene();
  if (!scene || scene->children().empty()) return "(none)";
  std::string name = scene->children().front()->typeName();
  if (const kw::Node* game = kwtest::currentGameLayer(engine_)) name += "/" + game->typeName();
  return name;
}

}  // namespace kwbench
