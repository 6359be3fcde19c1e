#include "kw/event_dispatcher.h"

#include <algorithm>

#include "kw/node.h"
#include "kw/scene.h"

namespace kw {

void EventDispatcher::addListener(std::shared_ptr<EventListener> listener, Node* node) {
  if (!listener || !node) return;
  listener->node_ = node;
  listener->removed_ = false;
  listener->order_ = ++nextOrder_;
  byNode_[node].push_back(std::move(listener));
}

void EventDispatcher::removeListener(EventListener* listener) {
  if (!listener) return;
  auto it = byNode_.find(listener->node_);
  if (it == byNode_.end()) return;
  auto& list = it->second;
  for (auto l = list.begin(); l != list.end(); ++l) {
    if (l->get() == listener) {
      listener->removed_ = true;
      list.erase(l);
      break;
    }
  }
  if (list.empty()) byNode_.erase(it);
}

void EventDispatcher::forEachListener(Node* node, bool recursive, const std::function<void(EventListener&)>& fn) {
  auto it = byNode_.find(node);
  if (it != byNode_.end())
    for (auto& l : it->second) fn(*l);
  if (recursive)
    for (const auto& child : node->children()) forEachListener(child.get(), true, fn);
}

void EventDispatcher::removeListenersForNode(Node* node, bool recursive) {
  auto it = byNode_.find(node);
  if (it != byNode_.end()) {
    for (auto& l : it->second) l->removed_ = true;
    byNode_.erase(it);
  }
  if (recursive)
    for (const auto& child : node->children()) removeListenersForNode(child.get(), true);
}

void EventDispatcher::pauseListenersForNode(Node* node, bool recursive) {
  forEachListener(node, recursive, [](EventListener& l) { l.setPaused(true); });
}

void EventDispatcher::resumeListenersForNode(Node* node, bool recursive) {
  forEachListener(node, recursive, [](EventListener& l) { l.setPaused(false); });
}

std::size_t EventDispatcher::listenerCount(const Node* node) const {
  auto it = byNode_.find(node);
  return it == byNode_.end() ? 0 : it->second.size();
}

namespace {
// Nodes in the order they are drawn: negative z before the parent, then the parent, then the rest.
void collectDrawOrder(Node* node, std::vector<Node*>& out) {
  node->sortChildrenIfNeeded();
  const auto& kids = node->children();
  std::size_t i = 0;
  for (; i < kids.size() && kids[i]->localZOrder() < 0; ++i) collectDrawOrder(kids[i].get(), out);
  out.push_back(node);
  for (; i < kids.size(); ++i) collectDrawOrder(kids[i].get(), out);
}
}  // namespace

template <class L>
std::vector<std::shared_ptr<L>> EventDispatcher::listenersInOrder(Scene* scene) const {
  std::vector<std::shared_ptr<L>> result;
  if (!scene) return result;
  std::vector<Node*> drawn;
  collectDrawOrder(scene, drawn);
  // Topmost first: reverse draw order; on one node, the listener added last first.
  for (auto n = drawn.rbegin(); n != drawn.rend(); ++n) {
    auto it = byNode_.find(*n);
    if (it == byNode_.end() || !(*n)->isRunning()) continue;
    for (auto l = it->second.rbegin(); l != it->second.rend(); ++l)
      if (auto typed = std::dynamic_pointer_cast<L>(*l)) result.push_back(std::move(typed));
  }
  return result;
}

namespace {
bool canHear(const EventListener& l) {
  return !l.isRemoved() && !l.isPaused() && l.isEnabled() && l.node() && l.node()->isRunning();
}
}  // namespace

void EventDispatcher::dispatchTouch(Scene* scene, TouchPhase phase, int id, Vec2 location) {
  if (phase == TouchPhase::Began) {
    if (touches_.count(id)) dispatchTouch(scene, TouchPhase::Cancelled, id, touches_[id].touch.location);
    ActiveTouch active;
    active.touch = {id, location, location, location};
    for (auto& l : listenersInOrder<TouchListener>(scene)) {
      if (!canHear(*l) || !l->onTouchBegan) continue;
      if (!l->onTouchBegan(active.touch)) continue;
      active.claimed.push_back(l);
      if (l->swallowTouches) break;
    }
    touches_[id] = std::move(active);
    return;
  }
  auto it = touches_.find(id);
  if (it == touches_.end()) return;
  Touch touch = it->second.touch;
  touch.previousLocation = touch.location;
  touch.location = location;
  it->second.touch = touch;
  const auto claimed = it->second.claimed;
  if (phase != TouchPhase::Moved) touches_.erase(it);
  for (auto& weak : claimed) {
    auto l = weak.lock();
    if (!l || l->isRemoved() || !l->node() || !l->node()->isRunning()) continue;
    // A paused listener still hears the end of a touch it claimed, so nothing stays pressed.
    if (phase == TouchPhase::Moved) {
      if (!l->isPaused() && l->onTouchMoved) l->onTouchMoved(touch);
    } else if (phase == TouchPhase::Ended) {
      if (l->onTouchEnded) l->onTouchEnded(touch);
    } else if (l->onTouchCancelled) {
      l->onTouchCancelled(touch);
    }
  }
}

void EventDispatcher::dispatchKey(Scene* scene, int keyCode, bool pressed) {
  for (auto& l : listenersInOrder<KeyboardListener>(scene)) {
    if (!canHear(*l)) continue;
    auto& fn = pressed ? l->onKeyPressed : l->onKeyReleased;
    if (fn) fn(keyCode);
  }
}

void EventDispatcher::cancelAllTouches() {
  auto touches = std::move(touches_);
  touches_.clear();
  for (auto& [id, active] : touches) {
    for (auto& weak : active.claimed) {
      auto l = weak.lock();
      if (l && !l->isRemoved() && l->onTouchCancelled) l->onTouchCancelled(active.touch);
    }
  }
}

}  // namespace kw
