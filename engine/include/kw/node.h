#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "kw/geometry.h"

namespace kw {

class Action;
class DrawList;
class Engine;
class Scene;

// Everything in the scene graph. The graph owns its children through shared pointers; the
// parent link is plain. Anything that must outlive a node refers to it with a weak pointer.
//
// Transform: translate(position) · rotate(rotation, clockwise) · scale · translate(−anchor ×
// content size). A turn about the vertical axis (rotationY) is drawn in perspective.
class Node : public std::enable_shared_from_this<Node> {
 public:
  Node();
  virtual ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  static std::shared_ptr<Node> create() { return std::make_shared<Node>(); }
  // Nodes alive in this process, of every type: what leak and growth checks compare.
  static std::size_t liveCount();
  // Class name as tools see it; each class that matters to them says its own.
  virtual std::string typeName() const { return "Node"; }

  // --- hierarchy
  void addChild(std::shared_ptr<Node> child);
  void addChild(std::shared_ptr<Node> child, int zOrder);
  // A null child, the node itself or one of its ancestors is refused: nothing changes and the
  // log says why and what to do ("addChild refused on TYPE "NAME": ...").
  void addChild(std::shared_ptr<Node> child, int zOrder, int tag);
  // With clean-up the child's actions, schedules and listeners (and its subtree's) are stopped.
  void removeChild(Node* child, bool cleanup = true);
  void removeFromParent(bool cleanup = true);
  void removeAllChildren(bool cleanup = true);
  Node* parent() const { return parent_; }
  const std::vector<std::shared_ptr<Node>>& children() const { return children_; }
  Node* getChildByTag(int tag) const;
  Node* getChildByName(const std::string& name) const;
  // The scene this node is part of, or nothing.
  Scene* scene() const;
  std::shared_ptr<Node> self() { return shared_from_this(); }

  // --- identity and ordering
  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }
  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  int localZOrder() const { return zOrder_; }
  void setLocalZOrder(int z);

  // --- geometry
  Vec2 position() const { return position_; }
  void setPosition(Vec2 p) { position_ = p; }
  void setPosition(float x, float y) { position_ = {x, y}; }
  Vec2 anchorPoint() const { return anchor_; }
  void setAnchorPoint(Vec2 a) { anchor_ = a; }
  Size contentSize() const { return contentSize_; }
  virtual void setContentSize(Size s) { contentSize_ = s; }
  float scaleX() const { return scaleX_; }
  float scaleY() const { return scaleY_; }
  float scale() const { return scaleX_; }
  void setScale(float s) { scaleX_ = scaleY_ = s; }
  void setScale(float sx, float sy) {
    scaleX_ = sx;
    scaleY_ = sy;
  }
  void setScaleX(float s) { scaleX_ = s; }
  void setScaleY(float s) { scaleY_ = s; }
  float rotation() const { return rotation_; }
  void setRotation(float degrees) { rotation_ = degrees; }
  float rotationY() const { return rotationY_; }
  void setRotationY(float degrees) { rotationY_ = degrees; }

  // Node space to parent space (a turn about the vertical axis counts as its projected width).
  Affine nodeToParentTransform() const;
  Affine nodeToWorldTransform() const;
  Vec2 convertToNodeSpace(Vec2 world) const;
  Vec2 convertToWorldSpace(Vec2 local) const;
  // The axis-aligned box of the content rectangle, in the parent's coordinates.
  Rect boundingBox() const;
  Rect worldBoundingBox() const;
  // The four corners of the content rectangle in world space, perspective included.
  void worldCorners(Vec2 (&out)[4]) const;
  // Maps node-space points to world space for drawing, with this node's perspective turn;
  // `world` is the node's flat world transform of this frame's visit.
  void projectForDrawing(Vec2* pts, int count, const Affine& world) const;

  // --- appearance
  bool isVisible() const { return visible_; }
  void setVisible(bool v) { visible_ = v; }
  // Visible and every ancestor visible.
  bool isVisibleInHierarchy() const;
  unsigned char opacity() const { return opacity_; }
  void setOpacity(unsigned char o) { opacity_ = o; }
  unsigned char displayedOpacity() const;
  Color3B color() const { return color_; }
  void setColor(Color3B c) { color_ = c; }
  Color3B displayedColor() const;
  bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
  void setCascadeOpacityEnabled(bool on) { cascadeOpacity_ = on; }
  bool isCascadeColorEnabled() const { return cascadeColor_; }
  void setCascadeColorEnabled(bool on) { cascadeColor_ = on; }

  // --- actions and schedules: they run only while the node is in the running scene
  Action* runAction(std::shared_ptr<Action> action);
  void stopAllActions();
  void stopAction(Action* action);
  void stopActionByTag(int tag);
  std::size_t numberOfRunningActions() const;
  // Calls `callback` once after `delay` seconds; a second call with the same key replaces it.
  void scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key);
  void schedule(std::function<void(float)> callback, float interval, const std::string& key);
  void unschedule(const std::string& key);
  // Calls update(dt) every frame.
  void scheduleUpdate();
  void unscheduleUpdate();
  void unscheduleAllCallbacks();
  virtual void update(float) {}

  // --- life in the running scene
  bool isRunning() const { return running_; }
  virtual void onEnter();
  virtual void onExit();
  // Stops actions, schedules and listeners of this node and its subtree.
  virtual void cleanup();

  // --- drawing and tools
  void visit(DrawList& list, const Affine& parentWorld, unsigned char parentOpacity, Color3B parentColor);
  virtual void describe(nlohmann::json& out) const;

  // Lets a scrolling ancestor take over a touch that a child control began. Returns true when
  // the ancestor has taken it; the child then treats the touch as cancelled.
  virtual bool interceptChildTouch(int touchId, int phase, Vec2 world) {
    (void)touchId, (void)phase, (void)world;
    return false;
  }

  // A world-space rectangle outside which children are not drawn (scroll views).
  virtual std::optional<Rect> childClip() const { return std::nullopt; }

  // Sequence number of insertion, used to order siblings of equal z.
  unsigned orderOfArrival() const { return orderOfArrival_; }
  void sortChildrenIfNeeded();

 protected:
  // Draws the node's own content (children are visited around it).
  virtual void draw(DrawList& list, const Affine& world, unsigned char opacity, Color3B color) {
    (void)list, (void)world, (void)opacity, (void)color;
  }
  // The quad corners in node space before the perspective turn; the content rectangle.
  void localCorners(Vec2 (&out)[4]) const;

 private:
  void setParent(Node* p) { parent_ = p; }
  Vec2 anchorInPoints() const;
  // nodeToParentTransform without the flat stand-in for a vertical-axis turn.
  Affine untwistedToParent() const;
  Affine parentWorldAtVisit_;
  void detachChild(std::vector<std::shared_ptr<Node>>::iterator it, bool cleanup);
  // Why `child` cannot be added here, or nothing when it can.
  const char* whyNotAChild(const Node* child) const;
  void refuseChild(const char* reason) const;

  Node* parent_ = nullptr;
  std::vector<std::shared_ptr<Node>> children_;
  bool childrenNeedSort_ = false;
  unsigned orderOfArrival_ = 0;
  int tag_ = -1;
  std::string name_;
  int zOrder_ = 0;
  Vec2 position_;
  Vec2 anchor_{0, 0};
  Size contentSize_;
  float scaleX_ = 1, scaleY_ = 1;
  float rotation_ = 0;
  float rotationY_ = 0;
  bool visible_ = true;
  unsigned char opacity_ = 255;
  Color3B color_ = kWhite;
  bool cascadeOpacity_ = false;
  bool cascadeColor_ = false;
  bool running_ = false;
};

// Makes a node of type T (which must be a Node) and returns it as a shared pointer.
template <class T, class... Args>
std::shared_ptr<T> make(Args&&... args) {
  return std::make_shared<T>(std::forward<Args>(args)...);
}

// The node as T when it is one, otherwise nothing: the type test that confirms what a tag found.
template <class T>
T* nodeAs(Node* node) {
  return dynamic_cast<T*>(node);
}

}  // namespace kw
