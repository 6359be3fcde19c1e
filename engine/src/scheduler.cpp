#include "kw/scheduler.h"

#include <algorithm>

#include "kw/node.h"

namespace kw {

void Scheduler::schedule(Node* target, std::function<void(float)> fn, float interval, bool once,
                         const std::string& key) {
  auto [it, inserted] = entries_.try_emplace(target);
  if (inserted) {
    it->second.node = target->weak_from_this();
    order_.push_back(target);
  }
  auto& timers = it->second.timers;
  for (auto& t : timers)
    if (t->key == key) t->cancelled = true;
  timers.erase(std::remove_if(timers.begin(), timers.end(), [](const auto& t) { return t->cancelled; }), timers.end());
  auto timer = std::make_shared<Timer>();
  timer->key = key;
  timer->fn = std::move(fn);
  timer->interval = interval;
  timer->once = once;
  timers.push_back(std::move(timer));
}

void Scheduler::unschedule(Node* target, const std::string& key) {
  auto it = entries_.find(target);
  if (it == entries_.end()) return;
  auto& timers = it->second.timers;
  for (auto& t : timers)
    if (t->key == key) t->cancelled = true;
  timers.erase(std::remove_if(timers.begin(), timers.end(), [](const auto& t) { return t->cancelled; }), timers.end());
}

void Scheduler::unscheduleAll(Node* target) {
  auto it = entries_.find(target);
  if (it == entries_.end()) return;
  for (auto& t : it->second.timers) t->cancelled = true;
  entries_.erase(it);
  order_.erase(std::remove(order_.begin(), order_.end(), target), order_.end());
}

std::size_t Scheduler::count(const Node* target) const {
  auto it = entries_.find(const_cast<Node*>(target));
  return it == entries_.end() ? 0 : it->second.timers.size();
}

void Scheduler::update(double dt) {
  // Timers may schedule, cancel or remove nodes while they run: work on snapshots, kept in
  // buffers from frame to frame (update is never re-entered).
  targetSnapshot_.assign(order_.begin(), order_.end());
  for (Node* target : targetSnapshot_) {
    auto it = entries_.find(target);
    if (it == entries_.end()) continue;
    std::shared_ptr<Node> alive = it->second.node.lock();
    if (!alive || !alive->isRunning()) continue;
    auto& timers = timerSnapshot_;
    timers.assign(it->second.timers.begin(), it->second.timers.end());
    for (const auto& timer : timers) {
      if (timer->cancelled) continue;
      timer->elapsed += dt;
      // An interval of 0 fires every frame with that frame's time.
      const double due = timer->interval;
      if (timer->elapsed + 1e-6 < due) continue;
      const float passed = static_cast<float>(due > 0 ? timer->elapsed : dt);
      timer->elapsed = due > 0 ? timer->elapsed - due : 0;
      if (timer->once) timer->cancelled = true;
      timer->fn(passed);
    }
    timers.clear();
    auto e = entries_.find(target);
    if (e == entries_.end()) continue;
    auto& list = e->second.timers;
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& t) { return t->cancelled; }), list.end());
    if (list.empty()) {
      entries_.erase(e);
      order_.erase(std::remove(order_.begin(), order_.end(), target), order_.end());
    }
  }
}

}  // namespace kw
