#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "kw/draw_list.h"
#include "kw/geometry.h"
#include "kw/gl_view.h"

namespace kw {

class Engine;
class Scene;

struct Fade {
  float duration = 0;
  Color3B color = kBlack;
};

// Runs one scene at a time and changes scenes, plainly or through a fade: the old scene fades
// out to the colour in the first half, the new one fades in from it in the second. The new scene
// starts running when the fade begins; the old one stops. Touches are ignored during a fade.
// Scene changes wait for the end of the frame; of several asked for in one frame the last wins,
// and the others are cleaned up at once.
class Director {
 public:
  explicit Director(Engine& engine);
  ~Director();

  GLView* openGLView() const { return view_.get(); }
  void setOpenGLView(std::unique_ptr<GLView> view) { view_ = std::move(view); }
  Size visibleSize() const;
  Vec2 visibleOrigin() const { return {0, 0}; }
  Size winSize() const;

  void runWithScene(std::shared_ptr<Scene> scene);
  void replaceScene(std::shared_ptr<Scene> scene);
  void replaceScene(std::shared_ptr<Scene> scene, Fade fade);
  // The scene that is (or, during a fade, is becoming) current.
  Scene* runningScene() const { return running_.get(); }
  bool isTransitioning() const { return fade_.has_value(); }
  float transitionProgress() const;

  // Quits after this frame; the store is flushed. With an end check set, the check is asked
  // first and may keep the game running (the game then goes on as if end had not been called).
  void end();
  bool hasEnded() const { return ended_; }
  // Asked by every end(); false keeps the game running. An empty check lets every end through.
  using EndCheck = std::function<bool()>;
  void setEndCheck(EndCheck check) { endCheck_ = std::move(check); }

  // Frame loop: stopped in the background, started again in the foreground.
  void stopAnimation() { animating_ = false; }
  void startAnimation() { animating_ = true; }
  bool isAnimating() const { return animating_; }

  // One frame: schedules, actions, then pending scene changes. Nothing when stopped or ended.
  void tick(double dt);
  double elapsed() const { return elapsed_; }
  unsigned long frames() const { return frames_; }
  // The frame's quads, for a renderer.
  void buildDrawList(DrawList& list);

  // Touch and key input for the running scene.
  void dispatchTouch(int phase, int id, Vec2 location);
  void dispatchKey(int keyCode, bool pressed);

 private:
  struct PendingChange {
    std::shared_ptr<Scene> scene;
    std::optional<Fade> fade;
    bool first = false;
  };
  struct ActiveFade {
    Fade fade;
    std::shared_ptr<Scene> outgoing;
    double elapsed = 0;
  };
  void applyPendingChange();
  void startScene(PendingChange change);
  void finishFade();
  void retire(std::shared_ptr<Scene> scene);
  void recordSceneEvent(const PendingChange& change);

  Engine& engine_;
  std::unique_ptr<GLView> view_;
  std::shared_ptr<Scene> running_;
  std::optional<PendingChange> pending_;
  std::optional<ActiveFade> fade_;
  EndCheck endCheck_;
  bool ended_ = false;
  bool animating_ = true;
  double elapsed_ = 0;
  unsigned long frames_ = 0;
};

}  // namespace kw
