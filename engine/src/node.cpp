#include "kw/node.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <nlohmann/json.hpp>

#include "kw/draw_list.h"
#include "kw/engine.h"
#include "kw/scene.h"

namespace kw {

namespace {
std::atomic<std::size_t> liveNodes{0};

unsigned nextArrival() {
  static unsigned counter = 0;
  return ++counter;
}

// Distance of the eye from the turning plane, in multiples of the node's larger side: far
// enough for a gentle perspective, near enough to read as a turn.
constexpr float kEyeDistance = 2.5f;

unsigned char multiplyOpacity(unsigned char a, unsigned char b) {
  return static_cast<unsigned char>((static_cast<unsigned>(a) * b + 127) / 255);
}
Color3B multiplyColor(Color3B a, Color3B b) {
  return {multiplyOpacity(a.r, b.r), multiplyOpacity(a.g, b.g), multiplyOpacity(a.b, b.b)};
}
}  // namespace

Node::Node() : orderOfArrival_(nextArrival()) { ++liveNodes; }

std::size_t Node::liveCount() { return liveNodes.load(); }

Node::~Node() {
  --liveNodes;
  for (auto& child : children_) child->setParent(nullptr);
  if (Engine::hasCurrent()) {
    Engine& e = Engine::current();
    e.actions().removeAll(this);
    e.scheduler().unscheduleAll(this);
    e.events().removeListenersForNode(this, false);
  }
}

void Node::addChild(std::shared_ptr<Node> child) { addChild(std::move(child), child ? child->zOrder_ : 0); }

void Node::addChild(std::shared_ptr<Node> child, int zOrder) {
  const int tag = child ? child->tag_ : 0;
  addChild(std::move(child), zOrder, tag);
}

void Node::addChild(std::shared_ptr<Node> child, int zOrder, int tag) {
  if (const char* reason = whyNotAChild(child.get())) {
    refuseChild(reason);
    return;
  }
  if (child->parent_) child->removeFromParent(false);
  child->zOrder_ = zOrder;
  child->tag_ = tag;
  child->orderOfArrival_ = nextArrival();
  child->setParent(this);
  children_.push_back(child);
  childrenNeedSort_ = true;
  if (running_) child->onEnter();
}

const char* Node::whyNotAChild(const Node* child) const {
  if (!child) return "it is null: make the child before adding it";
  if (child == this) return "it is the node itself: a node cannot hold itself";
  for (const Node* up = parent_; up; up = up->parent_)
    if (up == child) return "it is an ancestor of the node: remove it from the tree first, or add it elsewhere";
  return nullptr;
}

void Node::refuseChild(const char* reason) const {
  // A refused child is a programming slip that would otherwise pass silently (or, for an
  // ancestor, make a loop that no walk of the tree ever leaves).
  if (Engine::hasCurrent())
    Engine::current().log().write("addChild refused on " + typeName() + " \"" + name_ + "\": " + reason);
}

void Node::detachChild(std::vector<std::shared_ptr<Node>>::iterator it, bool cleanupChild) {
  std::shared_ptr<Node> child = *it;  // keeps it alive until it is fully detached
  children_.erase(it);
  if (child->running_) child->onExit();
  if (cleanupChild) child->cleanup();
  child->setParent(nullptr);
}

void Node::removeChild(Node* child, bool cleanupChild) {
  auto it = std::find_if(children_.begin(), children_.end(), [child](const auto& c) { return c.get() == child; });
  if (it != children_.end()) detachChild(it, cleanupChild);
}

void Node::removeFromParent(bool cleanupChild) {
  if (parent_) parent_->removeChild(this, cleanupChild);
}

void Node::removeAllChildren(bool cleanupChildren) {
  // Last to first, so that a child's clean-up never sees a sibling half removed.
  while (!children_.empty()) detachChild(children_.end() - 1, cleanupChildren);
}

Node* Node::getChildByTag(int tag) const {
  for (const auto& c : children_)
    if (c->tag_ == tag) return c.get();
  return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
  for (const auto& c : children_)
    if (c->name_ == name) return c.get();
  return nullptr;
}

Scene* Node::scene() const {
  const Node* n = this;
  while (n->parent_) n = n->parent_;
  return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

void Node::setLocalZOrder(int z) {
  zOrder_ = z;
  if (parent_) parent_->childrenNeedSort_ = true;
}

void Node::sortChildrenIfNeeded() {
  if (!childrenNeedSort_) return;
  std::stable_sort(children_.begin(), children_.end(), [](const auto& a, const auto& b) {
    if (a->zOrder_ != b->zOrder_) return a->zOrder_ < b->zOrder_;
    return a->orderOfArrival_ < b->orderOfArrival_;
  });
  childrenNeedSort_ = false;
}

// --- geometry

Affine Node::nodeToParentTransform() const {
  // The turn about the vertical axis counts as its projected width here; drawing adds the
  // perspective on top (see worldCorners).
  const float turn = std::cos(rotationY_ * 3.14159265358979f / 180.0f);
  const Vec2 a = anchorInPoints();
  return Affine::translation(position_.x, position_.y) * Affine::rotationDegrees(rotation_) *
         Affine::scaling(scaleX_ * turn, scaleY_) * Affine::translation(-a.x, -a.y);
}

Affine Node::nodeToWorldTransform() const {
  Affine t = nodeToParentTransform();
  for (const Node* p = parent_; p; p = p->parent_) t = p->nodeToParentTransform() * t;
  return t;
}

Vec2 Node::convertToNodeSpace(Vec2 world) const { return nodeToWorldTransform().inverse().apply(world); }
Vec2 Node::convertToWorldSpace(Vec2 local) const { return nodeToWorldTransform().apply(local); }

void Node::localCorners(Vec2 (&out)[4]) const {
  out[0] = {0, 0};
  out[1] = {contentSize_.width, 0};
  out[2] = {contentSize_.width, contentSize_.height};
  out[3] = {0, contentSize_.height};
}

namespace {
// Projects node-space corners for a turn of `degrees` about the vertical line through the
// anchor, into the node space of an unturned node (so the usual transform can follow).
void projectTurn(Vec2 (&pts)[4], float degrees, Vec2 anchorPts, Size size) {
  const float r = degrees * 3.14159265358979f / 180.0f;
  const float cs = std::cos(r), sn = std::sin(r);
  const float eye = kEyeDistance * std::max({size.width, size.height, 1.0f});
  for (Vec2& p : pts) {
    const float x = p.x - anchorPts.x, y = p.y - anchorPts.y;
    const float depth = x * sn;  // towards the eye is positive
    const float k = eye / std::max(eye - depth, 1.0f);
    p = {anchorPts.x + x * cs * k, anchorPts.y + y * k};
  }
}
}  // namespace

void Node::projectForDrawing(Vec2* pts, int count, const Affine& world) const {
  if (rotationY_ == 0) {
    for (int i = 0; i < count; ++i) pts[i] = world.apply(pts[i]);
    return;
  }
  const Affine toWorld = parentWorldAtVisit_ * untwistedToParent();
  for (int start = 0; start + 4 <= count; start += 4) {
    Vec2 quad[4] = {pts[start], pts[start + 1], pts[start + 2], pts[start + 3]};
    projectTurn(quad, rotationY_, anchorInPoints(), contentSize_);
    for (int i = 0; i < 4; ++i) pts[start + i] = toWorld.apply(quad[i]);
  }
}

void Node::worldCorners(Vec2 (&out)[4]) const {
  localCorners(out);
  if (rotationY_ == 0) {
    const Affine toWorld = nodeToWorldTransform();
    for (Vec2& p : out) p = toWorld.apply(p);
    return;
  }
  projectTurn(out, rotationY_, anchorInPoints(), contentSize_);
  const Affine toWorld = (parent_ ? parent_->nodeToWorldTransform() : Affine{}) * untwistedToParent();
  for (Vec2& p : out) p = toWorld.apply(p);
}

Rect Node::boundingBox() const {
  Vec2 c[4];
  localCorners(c);
  Affine t = nodeToParentTransform();
  if (rotationY_ != 0) {
    projectTurn(c, rotationY_, anchorInPoints(), contentSize_);
    t = untwistedToParent();
  }
  for (Vec2& p : c) p = t.apply(p);
  return boundsOfQuad(c);
}

Vec2 Node::anchorInPoints() const { return {anchor_.x * contentSize_.width, anchor_.y * contentSize_.height}; }

Affine Node::untwistedToParent() const {
  const Vec2 a = anchorInPoints();
  return Affine::translation(position_.x, position_.y) * Affine::rotationDegrees(rotation_) *
         Affine::scaling(scaleX_, scaleY_) * Affine::translation(-a.x, -a.y);
}

Rect Node::worldBoundingBox() const {
  Vec2 c[4];
  worldCorners(c);
  return boundsOfQuad(c);
}

// --- appearance

bool Node::isVisibleInHierarchy() const {
  for (const Node* n = this; n; n = n->parent_)
    if (!n->visible_) return false;
  return true;
}

unsigned char Node::displayedOpacity() const {
  unsigned char o = opacity_;
  for (const Node* c = this; c->parent_ && c->parent_->cascadeOpacity_; c = c->parent_)
    o = multiplyOpacity(o, c->parent_->opacity_);
  return o;
}

Color3B Node::displayedColor() const {
  Color3B col = color_;
  for (const Node* c = this; c->parent_ && c->parent_->cascadeColor_; c = c->parent_)
    col = multiplyColor(col, c->parent_->color_);
  return col;
}

// --- actions and schedules

Action* Node::runAction(std::shared_ptr<Action> action) {
  if (!action) return nullptr;
  return engine().actions().add(this, std::move(action));
}
void Node::stopAllActions() { engine().actions().removeAll(this); }
void Node::stopAction(Action* action) { engine().actions().remove(this, action); }
void Node::stopActionByTag(int tag) { engine().actions().removeByTag(this, tag); }
std::size_t Node::numberOfRunningActions() const { return engine().actions().count(this); }

void Node::scheduleOnce(std::function<void(float)> callback, float delaySeconds, const std::string& key) {
  engine().scheduler().schedule(this, std::move(callback), delaySeconds, true, key);
}
void Node::schedule(std::function<void(float)> callback, float interval, const std::string& key) {
  engine().scheduler().schedule(this, std::move(callback), interval, false, key);
}
void Node::unschedule(const std::string& key) { engine().scheduler().unschedule(this, key); }
void Node::scheduleUpdate() {
  engine().scheduler().schedule(
      this, [this](float dt) { update(dt); }, 0, false, "__update");
}
void Node::unscheduleUpdate() { unschedule("__update"); }
void Node::unscheduleAllCallbacks() { engine().scheduler().unscheduleAll(this); }

// --- life

void Node::onEnter() {
  running_ = true;
  // A copy: a child's onEnter may add or remove siblings.
  auto kids = children_;
  for (auto& c : kids)
    if (c->parent_ == this && !c->running_) c->onEnter();
}

void Node::onExit() {
  running_ = false;
  auto kids = children_;
  for (auto& c : kids)
    if (c->running_) c->onExit();
}

void Node::cleanup() {
  if (!Engine::hasCurrent()) return;
  Engine& e = engine();
  e.actions().removeAll(this);
  e.scheduler().unscheduleAll(this);
  e.events().removeListenersForNode(this, false);
  auto kids = children_;
  for (auto& c : kids) c->cleanup();
}

// --- drawing

void Node::visit(DrawList& list, const Affine& parentWorld, unsigned char parentOpacity, Color3B parentColor) {
  if (!visible_) return;
  sortChildrenIfNeeded();
  parentWorldAtVisit_ = parentWorld;
  const Affine world = parentWorld * nodeToParentTransform();
  const unsigned char shownOpacity = multiplyOpacity(opacity_, parentOpacity);
  const Color3B shownColor = multiplyColor(color_, parentColor);
  const unsigned char passOpacity = cascadeOpacity_ ? shownOpacity : 255;
  const Color3B passColor = cascadeColor_ ? shownColor : kWhite;

  const std::optional<Rect> clip = childClip();
  // Drawing never changes the tree (nothing a visit calls adds or removes nodes), so the
  // children are walked in place rather than copied every frame.
  std::size_t i = 0;
  if (clip) list.pushClip(*clip);
  for (; i < children_.size() && children_[i]->zOrder_ < 0; ++i)
    children_[i]->visit(list, world, passOpacity, passColor);
  if (clip) list.popClip();
  draw(list, world, shownOpacity, shownColor);
  if (clip) list.pushClip(*clip);
  for (; i < children_.size(); ++i) children_[i]->visit(list, world, passOpacity, passColor);
  if (clip) list.popClip();
}

void Node::describe(nlohmann::json& out) const {
  out["type"] = typeName();
  if (!name_.empty()) out["name"] = name_;
  out["tag"] = tag_;
  out["z"] = zOrder_;
  out["visible"] = visible_;
  out["opacity"] = displayedOpacity();
  const Color3B c = displayedColor();
  out["color"] = {c.r, c.g, c.b};
  out["position"] = {position_.x, position_.y};
  const Rect box = worldBoundingBox();
  out["box"] = {box.origin.x, box.origin.y, box.size.width, box.size.height};
  out["scale"] = {scaleX_, scaleY_};
  out["rotation"] = rotation_;
  out["rotationY"] = rotationY_;
  nlohmann::json kids = nlohmann::json::array();
  auto sorted = children_;
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
    if (a->zOrder_ != b->zOrder_) return a->zOrder_ < b->zOrder_;
    return a->orderOfArrival_ < b->orderOfArrival_;
  });
  for (const auto& child : sorted) {
    nlohmann::json j;
    child->describe(j);
    kids.push_back(std::move(j));
  }
  out["children"] = std::move(kids);
}

}  // namespace kw
