#include "kw/director.h"

#include <nlohmann/json.hpp>

#include "kw/engine.h"
#include "kw/scene.h"

namespace kw {

Director::Director(Engine& engine) : engine_(engine) {}

Director::~Director() {
  if (pending_ && pending_->scene) pending_->scene->cleanup();
  if (fade_ && fade_->outgoing) fade_->outgoing->cleanup();
  if (running_) {
    if (running_->isRunning()) running_->onExit();
    running_->cleanup();
  }
}

Size Director::visibleSize() const { return view_ ? view_->visibleSize() : Size{}; }
Size Director::winSize() const { return view_ ? view_->designResolutionSize() : Size{}; }

void Director::runWithScene(std::shared_ptr<Scene> scene) {
  if (!scene) return;
  if (!running_) {
    startScene({std::move(scene), std::nullopt, true});
    return;
  }
  replaceScene(std::move(scene));
}

void Director::replaceScene(std::shared_ptr<Scene> scene) {
  if (!scene) return;
  if (pending_ && pending_->scene) pending_->scene->cleanup();  // the last request wins
  pending_ = PendingChange{std::move(scene), std::nullopt, false};
}

void Director::replaceScene(std::shared_ptr<Scene> scene, Fade fade) {
  if (!scene) return;
  if (pending_ && pending_->scene) pending_->scene->cleanup();
  pending_ = PendingChange{std::move(scene), fade, false};
}

float Director::transitionProgress() const {
  if (!fade_) return 0;
  return fade_->fade.duration <= 0 ? 1.0f : static_cast<float>(fade_->elapsed / fade_->fade.duration);
}

void Director::end() {
  if (ended_) return;
  if (endCheck_ && !endCheck_()) return;
  ended_ = true;
  engine_.eventLog().record({{"kind", "scene"}, {"op", "end"}});
  engine_.store().flush();
}

void Director::tick(double dt) {
  if (ended_ || !animating_) return;
  elapsed_ += dt;
  ++frames_;
  engine_.scheduler().update(dt);
  engine_.actions().update(dt);
  if (fade_) {
    fade_->elapsed += dt;
    if (fade_->elapsed + 1e-6 >= fade_->fade.duration) finishFade();
  }
  applyPendingChange();
}

void Director::applyPendingChange() {
  if (!pending_) return;
  PendingChange change = std::move(*pending_);
  pending_.reset();
  startScene(std::move(change));
}

void Director::startScene(PendingChange change) {
  if (fade_) finishFade();
  engine_.events().cancelAllTouches();
  std::shared_ptr<Scene> outgoing = std::move(running_);
  if (outgoing && outgoing->isRunning()) outgoing->onExit();
  running_ = change.scene;
  recordSceneEvent(change);
  if (change.fade && change.fade->duration > 0 && outgoing) {
    fade_ = ActiveFade{*change.fade, outgoing, 0};
  } else if (outgoing) {
    retire(std::move(outgoing));
  }
  running_->onEnter();
}

void Director::finishFade() {
  if (!fade_) return;
  std::shared_ptr<Scene> old = std::move(fade_->outgoing);
  fade_.reset();
  if (old) retire(std::move(old));
}

void Director::retire(std::shared_ptr<Scene> scene) {
  scene->cleanup();
  scene.reset();
  // Pictures only the old screen showed go now: kept, every screen ever shown would stay in
  // memory. Sheets in the sprite-frame cache keep theirs.
  engine_.textures().removeUnused();
}

void Director::recordSceneEvent(const PendingChange& change) {
  nlohmann::json event{{"kind", "scene"}, {"op", change.first ? "run" : "replace"}};
  const auto& kids = change.scene->children();
  event["layer"] = kids.empty() ? change.scene->typeName() : kids.front()->typeName();
  if (change.fade) {
    event["transition"] = "fade";
    event["duration"] = change.fade->duration;
    event["color"] = {change.fade->color.r, change.fade->color.g, change.fade->color.b};
  } else {
    event["transition"] = "none";
  }
  engine_.eventLog().record(std::move(event));
}

void Director::buildDrawList(DrawList& list) {
  list.clear();
  const Size visible = visibleSize();
  Scene* shown = running_.get();
  float overlay = 0;
  if (fade_) {
    const float p = std::min(1.0f, transitionProgress());
    if (p < 0.5f) {
      shown = fade_->outgoing.get();
      overlay = p * 2;
    } else {
      overlay = (1 - p) * 2;
    }
  }
  if (shown) shown->visit(list, Affine{}, 255, kWhite);
  if (fade_ && overlay > 0) {
    DrawQuad q;
    q.corners[0] = {0, 0};
    q.corners[1] = {visible.width, 0};
    q.corners[2] = {visible.width, visible.height};
    q.corners[3] = {0, visible.height};
    const Color3B c = fade_->fade.color;
    q.color = {c.r, c.g, c.b, static_cast<unsigned char>(std::lround(overlay * 255))};
    list.add(q);
  }
}

void Director::dispatchTouch(int phase, int id, Vec2 location) {
  if (ended_ || fade_ || !running_) return;
  engine_.events().dispatchTouch(running_.get(), static_cast<TouchPhase>(phase), id, location);
}

void Director::dispatchKey(int keyCode, bool pressed) {
  if (ended_ || !running_) return;
  engine_.events().dispatchKey(running_.get(), keyCode, pressed);
}

}  // namespace kw
