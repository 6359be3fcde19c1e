#include "kw/actions.h"

#include <algorithm>
#include <cmath>

#include "kw/node.h"
#include "kw/sprite.h"
#include "kw/sprite_frame_cache.h"

namespace kw {

void Action::start(Node* target) {
  target_ = target;
  done_ = false;
}

namespace {

// Finishing within a microsecond counts as finished, so that sixty frames of 1/60 s make one
// second despite rounding.
constexpr double kTimeSlack = 1e-6;

class Interval : public Action {
 public:
  explicit Interval(float seconds) : duration_(std::max(0.0f, seconds)) {}
  float duration() const override { return duration_; }
  void start(Node* target) override {
    Action::start(target);
    begin();
  }
  void advanceTo(double t) override {
    if (done_ || isStopped()) return;
    const bool finished = t + kTimeSlack >= duration_;
    const double p = duration_ <= 0 || finished ? 1.0 : t / duration_;
    apply(static_cast<float>(p));
    if (finished) done_ = true;
  }
  // Progress p from 0 to 1.
  virtual void apply(float p) = 0;
  virtual void begin() {}

 private:
  float duration_;
};

class Delay final : public Interval {
 public:
  using Interval::Interval;
  void apply(float) override {}
};

class CallFunc final : public Action {
 public:
  explicit CallFunc(std::function<void()> fn) : fn_(std::move(fn)) {}
  void advanceTo(double) override {
    if (done_ || isStopped()) return;
    done_ = true;
    // Keep the target alive: the call may remove it.
    auto keep = target_ ? target_->weak_from_this().lock() : nullptr;
    if (fn_) fn_();
  }

 private:
  std::function<void()> fn_;
};

class Sequence final : public Action {
 public:
  explicit Sequence(std::vector<ActionPtr> steps) : steps_(std::move(steps)) {
    steps_.erase(std::remove(steps_.begin(), steps_.end(), nullptr), steps_.end());
    for (auto& s : steps_) total_ += s->duration();
  }
  float duration() const override { return total_; }
  void shareLife(const std::shared_ptr<bool>& alive) override {
    Action::shareLife(alive);
    for (auto& s : steps_) s->shareLife(alive);
  }
  void start(Node* target) override {
    Action::start(target);
    for (auto& s : steps_) s->shareLife(alive_);
    index_ = 0;
    stepStart_ = 0;
    started_ = false;
  }
  void advanceTo(double t) override {
    if (done_) return;
    while (index_ < steps_.size()) {
      if (isStopped()) return;
      Action& step = *steps_[index_];
      if (!started_) {
        step.start(target_);
        started_ = true;
      }
      step.advanceTo(std::min<double>(t - stepStart_, step.duration()));
      if (isStopped() || !step.isDone()) return;
      stepStart_ += step.duration();
      ++index_;
      started_ = false;
    }
    done_ = true;
  }

 private:
  std::vector<ActionPtr> steps_;
  float total_ = 0;
  std::size_t index_ = 0;
  double stepStart_ = 0;
  bool started_ = false;
};

class Spawn final : public Action {
 public:
  explicit Spawn(std::vector<ActionPtr> parts) : parts_(std::move(parts)) {
    parts_.erase(std::remove(parts_.begin(), parts_.end(), nullptr), parts_.end());
    for (auto& p : parts_) longest_ = std::max(longest_, p->duration());
  }
  float duration() const override { return longest_; }
  void shareLife(const std::shared_ptr<bool>& alive) override {
    Action::shareLife(alive);
    for (auto& p : parts_) p->shareLife(alive);
  }
  void start(Node* target) override {
    Action::start(target);
    for (auto& p : parts_) {
      p->shareLife(alive_);
      p->start(target);
    }
  }
  void advanceTo(double t) override {
    if (done_) return;
    bool all = true;
    for (auto& p : parts_) {
      if (isStopped()) return;
      if (!p->isDone()) p->advanceTo(std::min<double>(t, p->duration()));
      all = all && p->isDone();
    }
    done_ = all;
  }

 private:
  std::vector<ActionPtr> parts_;
  float longest_ = 0;
};

class Repeat final : public Action {
 public:
  Repeat(ActionPtr inner, unsigned times, bool forever) : inner_(std::move(inner)), times_(times), forever_(forever) {}
  float duration() const override { return forever_ ? 0 : inner_->duration() * static_cast<float>(times_); }
  bool isForever() const override { return forever_; }
  void shareLife(const std::shared_ptr<bool>& alive) override {
    Action::shareLife(alive);
    inner_->shareLife(alive);
  }
  void start(Node* target) override {
    Action::start(target);
    inner_->shareLife(alive_);
    inner_->start(target);
    round_ = 0;
    roundStart_ = 0;
  }
  void advanceTo(double t) override {
    if (done_) return;
    const double d = inner_->duration();
    // A repeat of something instant runs it once per frame; never loop without end.
    unsigned guard = 0;
    while (!isStopped()) {
      inner_->advanceTo(std::min(t - roundStart_, d));
      if (isStopped() || !inner_->isDone()) return;
      ++round_;
      if (!forever_ && round_ >= times_) {
        done_ = true;
        return;
      }
      roundStart_ += d;
      inner_->start(target_);
      if (d <= 0 || ++guard > 1000) return;
      if (t - roundStart_ <= 0) return;
    }
  }

 private:
  ActionPtr inner_;
  unsigned times_;
  bool forever_;
  unsigned round_ = 0;
  double roundStart_ = 0;
};

// An interval action that reads its start values from the node when it begins.
class Tween final : public Interval {
 public:
  using Begin = std::function<void(Node&)>;
  using Apply = std::function<void(Node&, float)>;
  Tween(float seconds, Begin b, Apply a) : Interval(seconds), begin_(std::move(b)), apply_(std::move(a)) {}
  void begin() override {
    if (target_ && begin_) begin_(*target_);
  }
  void apply(float p) override {
    if (target_) apply_(*target_, p);
  }

 private:
  Begin begin_;
  Apply apply_;
};

float lerp(float a, float b, float p) { return a + (b - a) * p; }

class Eased final : public Action {
 public:
  enum class Kind { In, Out, InOut };
  Eased(ActionPtr inner, Kind kind, float rate) : inner_(std::move(inner)), kind_(kind), rate_(rate) {}
  float duration() const override { return inner_->duration(); }
  void shareLife(const std::shared_ptr<bool>& alive) override {
    Action::shareLife(alive);
    inner_->shareLife(alive);
  }
  void start(Node* target) override {
    Action::start(target);
    inner_->shareLife(alive_);
    inner_->start(target);
  }
  void advanceTo(double t) override {
    if (done_) return;
    const double d = duration();
    const double p = d <= 0 ? 1.0 : std::clamp(t / d, 0.0, 1.0);
    const bool finished = t + kTimeSlack >= d;
    inner_->advanceTo(finished ? d : ease(p) * d);
    done_ = finished && inner_->isDone();
    if (finished && !inner_->isDone()) done_ = true;
  }

 private:
  double ease(double p) const {
    switch (kind_) {
      case Kind::In: return std::pow(p, rate_);
      case Kind::Out: return 1.0 - std::pow(1.0 - p, rate_);
      case Kind::InOut: p *= 2; return p < 1 ? 0.5 * std::pow(p, rate_) : 1.0 - 0.5 * std::pow(2 - p, rate_);
    }
    return p;
  }
  ActionPtr inner_;
  Kind kind_;
  float rate_;
};

class Animate final : public Interval {
 public:
  Animate(std::vector<std::shared_ptr<SpriteFrame>> frames, float frameDelay, bool restore)
      : Interval(frameDelay * static_cast<float>(frames.size())), frames_(std::move(frames)), restore_(restore) {}
  void begin() override {
    if (auto* sprite = dynamic_cast<Sprite*>(target_)) original_ = sprite->spriteFrame();
    shown_ = -1;
  }
  void apply(float p) override {
    auto* sprite = dynamic_cast<Sprite*>(target_);
    if (!sprite || frames_.empty()) return;
    if (p >= 1.0f && restore_ && original_) {
      sprite->setSpriteFrame(original_);
      return;
    }
    const int n = static_cast<int>(frames_.size());
    const int index = std::min(n - 1, static_cast<int>(p * static_cast<float>(n)));
    if (index != shown_ && frames_[static_cast<std::size_t>(index)]) {
      sprite->setSpriteFrame(frames_[static_cast<std::size_t>(index)]);
      shown_ = index;
    }
  }

 private:
  std::vector<std::shared_ptr<SpriteFrame>> frames_;
  bool restore_;
  std::shared_ptr<SpriteFrame> original_;
  int shown_ = -1;
};

unsigned char toOpacity(float v) { return static_cast<unsigned char>(std::clamp(std::lround(v), 0L, 255L)); }

}  // namespace

ActionPtr delay(float seconds) { return std::make_shared<Delay>(seconds); }
ActionPtr callFunc(std::function<void()> fn) { return std::make_shared<CallFunc>(std::move(fn)); }
ActionPtr sequence(std::vector<ActionPtr> steps) { return std::make_shared<Sequence>(std::move(steps)); }
ActionPtr spawn(std::vector<ActionPtr> parts) { return std::make_shared<Spawn>(std::move(parts)); }
ActionPtr repeat(ActionPtr action, unsigned times) { return std::make_shared<Repeat>(std::move(action), times, false); }
ActionPtr repeatForever(ActionPtr action) { return std::make_shared<Repeat>(std::move(action), 0, true); }

ActionPtr moveTo(float seconds, Vec2 to) {
  auto from = std::make_shared<Vec2>();
  return std::make_shared<Tween>(
      seconds, [from](Node& n) { *from = n.position(); },
      [from, to](Node& n, float p) { n.setPosition(lerp(from->x, to.x, p), lerp(from->y, to.y, p)); });
}

ActionPtr moveBy(float seconds, Vec2 by) {
  // Moves by the difference of progress each step, so moves that overlap on one node add up.
  auto last = std::make_shared<float>(0.0f);
  return std::make_shared<Tween>(
      seconds, [last](Node&) { *last = 0; },
      [last, by](Node& n, float p) {
        const float dp = p - *last;
        *last = p;
        n.setPosition(n.position() + by * dp);
      });
}

ActionPtr scaleTo(float seconds, float s) { return scaleTo(seconds, s, s); }

ActionPtr scaleTo(float seconds, float sx, float sy) {
  auto from = std::make_shared<Vec2>();
  return std::make_shared<Tween>(
      seconds,
      [from](Node& n) {
        *from = {n.scaleX(), n.scaleY()};
      },
      [from, sx, sy](Node& n, float p) { n.setScale(lerp(from->x, sx, p), lerp(from->y, sy, p)); });
}

ActionPtr scaleBy(float seconds, float factor) {
  auto from = std::make_shared<Vec2>();
  return std::make_shared<Tween>(
      seconds,
      [from](Node& n) {
        *from = {n.scaleX(), n.scaleY()};
      },
      [from, factor](Node& n, float p) {
        n.setScale(lerp(from->x, from->x * factor, p), lerp(from->y, from->y * factor, p));
      });
}

ActionPtr rotateBy(float seconds, float degrees) {
  auto from = std::make_shared<float>();
  return std::make_shared<Tween>(
      seconds, [from](Node& n) { *from = n.rotation(); },
      [from, degrees](Node& n, float p) { n.setRotation(*from + degrees * p); });
}

ActionPtr rotateTo(float seconds, float degrees) {
  auto from = std::make_shared<float>();
  return std::make_shared<Tween>(
      seconds, [from](Node& n) { *from = n.rotation(); },
      [from, degrees](Node& n, float p) { n.setRotation(lerp(*from, degrees, p)); });
}

ActionPtr rotateYBy(float seconds, float degrees) {
  auto from = std::make_shared<float>();
  return std::make_shared<Tween>(
      seconds, [from](Node& n) { *from = n.rotationY(); },
      [from, degrees](Node& n, float p) { n.setRotationY(*from + degrees * p); });
}

ActionPtr rotateYTo(float seconds, float degrees) {
  auto from = std::make_shared<float>();
  return std::make_shared<Tween>(
      seconds, [from](Node& n) { *from = n.rotationY(); },
      [from, degrees](Node& n, float p) { n.setRotationY(lerp(*from, degrees, p)); });
}

ActionPtr fadeTo(float seconds, unsigned char opacity) {
  auto from = std::make_shared<float>();
  return std::make_shared<Tween>(
      seconds, [from](Node& n) { *from = n.opacity(); },
      [from, opacity](Node& n, float p) { n.setOpacity(toOpacity(lerp(*from, opacity, p))); });
}

ActionPtr fadeIn(float seconds) {
  return std::make_shared<Tween>(
      seconds, [](Node&) {}, [](Node& n, float p) { n.setOpacity(toOpacity(255.0f * p)); });
}

ActionPtr fadeOut(float seconds) {
  return std::make_shared<Tween>(
      seconds, [](Node&) {}, [](Node& n, float p) { n.setOpacity(toOpacity(255.0f * (1 - p))); });
}

ActionPtr tintTo(float seconds, Color3B to) {
  auto from = std::make_shared<Color3B>();
  return std::make_shared<Tween>(
      seconds, [from](Node& n) { *from = n.color(); },
      [from, to](Node& n, float p) {
        auto mix = [p](unsigned char a, unsigned char b) { return toOpacity(lerp(a, b, p)); };
        n.setColor({mix(from->r, to.r), mix(from->g, to.g), mix(from->b, to.b)});
      });
}

ActionPtr animate(std::vector<std::shared_ptr<SpriteFrame>> frames, float frameDelay, bool restoreOriginalFrame) {
  return std::make_shared<Animate>(std::move(frames), frameDelay, restoreOriginalFrame);
}

ActionPtr easeOut(ActionPtr a, float rate) { return std::make_shared<Eased>(std::move(a), Eased::Kind::Out, rate); }
ActionPtr easeIn(ActionPtr a, float rate) { return std::make_shared<Eased>(std::move(a), Eased::Kind::In, rate); }
ActionPtr easeInOut(ActionPtr a, float rate) { return std::make_shared<Eased>(std::move(a), Eased::Kind::InOut, rate); }

ActionPtr show() {
  return std::make_shared<Tween>(
      0.0f, [](Node&) {}, [](Node& n, float) { n.setVisible(true); });
}
ActionPtr hide() {
  return std::make_shared<Tween>(
      0.0f, [](Node&) {}, [](Node& n, float) { n.setVisible(false); });
}
ActionPtr removeSelf() {
  return std::make_shared<Tween>(
      0.0f, [](Node&) {}, [](Node& n, float) { n.removeFromParent(true); });
}

}  // namespace kw
