#pragma once

#include <memory>
#include <string>

#include "kw/node.h"

namespace kw {

struct SpriteFrame;
struct Texture;

// A picture, anchored at its centre; from a file or from a sprite-sheet frame.
class Sprite : public Node {
 public:
  Sprite();
  // A missing file shows the placeholder picture (logged once).
  static std::shared_ptr<Sprite> create(const std::string& file);
  static std::shared_ptr<Sprite> createWithSpriteFrameName(const std::string& frameName);
  static std::shared_ptr<Sprite> createWithSpriteFrame(std::shared_ptr<SpriteFrame> frame);
  std::string typeName() const override { return "Sprite"; }

  void setTexture(const std::string& file);
  void setTexture(std::shared_ptr<Texture> texture);
  void setSpriteFrame(std::shared_ptr<SpriteFrame> frame);
  void setSpriteFrame(const std::string& frameName);
  const std::shared_ptr<SpriteFrame>& spriteFrame() const { return frame_; }
  const std::shared_ptr<Texture>& texture() const { return texture_; }
  // The asset path of the picture, or the frame name for sheet frames.
  const std::string& pictureName() const { return pictureName_; }

  bool isFlippedX() const { return flippedX_; }
  bool isFlippedY() const { return flippedY_; }
  void setFlippedX(bool f) { flippedX_ = f; }
  void setFlippedY(bool f) { flippedY_ = f; }

  void describe(nlohmann::json& out) const override;

 protected:
  void draw(DrawList& list, const Affine& world, unsigned char opacity, Color3B color) override;

 private:
  std::shared_ptr<Texture> texture_;
  std::shared_ptr<SpriteFrame> frame_;
  std::string pictureName_;
  Rect source_;    // texture pixels
  Rect drawRect_;  // node space: where the (trimmed) picture sits inside the content size
  bool rotated_ = false;
  bool flippedX_ = false;
  bool flippedY_ = false;
};

// Emits one quad for a rectangle of node space under `world`, with perspective when the node
// (or an ancestor) turns about the vertical axis. Shared by every picture-drawing node.
void drawTexturedRect(DrawList& list, const Node& node, const Affine& world, const Texture* texture, Rect source,
                      bool rotated, Rect localRect, unsigned char opacity, Color3B color, bool flipX, bool flipY);

}  // namespace kw
