#include "kw/label.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "kw/draw_list.h"
#include "kw/engine.h"
#include "kw/sprite.h"
#include "kw/texture.h"

namespace kw {

Label::Label() { setAnchorPoint({0.5f, 0.5f}); }

std::shared_ptr<Label> Label::createWithTTF(const std::string& text, const std::string& fontFile, float size,
                                            Size dimensions, TextAlignment alignment) {
  auto label = std::make_shared<Label>();
  label->text_ = text;
  label->dimensions_ = dimensions;
  label->alignment_ = alignment;
  label->setFont(fontFile, size);
  return label;
}

void Label::setString(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  relayout();
}

void Label::setFont(const std::string& fontFile, float size) {
  fontFile_ = fontFile;
  fontSize_ = size;
  fontPath_ = engine().files().fullPathForFilename(fontFile);
  if (fontPath_.empty())
    engine().log().writeOnce("font:" + fontFile, "Missing font: " + fontFile + " (using the default face)");
  relayout();
}

void Label::setDimensions(Size dimensions) {
  dimensions_ = dimensions;
  relayout();
}

void Label::setAlignment(TextAlignment alignment) {
  alignment_ = alignment;
  relayout();
}

TextRequest Label::request() const { return {fontPath_, fontSize_, text_, dimensions_.width, alignment_}; }

void Label::relayout() {
  rendered_.reset();
  const Size measured = engine().fonts().measure(request());
  Size size = measured;
  if (dimensions_.width > 0) size.width = dimensions_.width;
  if (dimensions_.height > 0) size.height = dimensions_.height;
  setContentSize(size);
}

void Label::draw(DrawList& list, const Affine& world, unsigned char opacity, Color3B color) {
  if (text_.empty()) return;
  const GLView* view = engine().director().openGLView();
  const float scale = view ? std::max(view->scaleX(), view->scaleY()) : 1.0f;
  if (!rendered_ || renderedScale_ != scale) {
    rendered_ = TextureCache::fromImage("text:" + text_, engine().fonts().render(request(), scale));
    renderedScale_ = scale;
  }
  const Size box = contentSize();
  const float textWidth = static_cast<float>(rendered_->width) / scale;
  const float textHeight = static_cast<float>(rendered_->height) / scale;
  float x = 0;
  if (dimensions_.width <= 0 || alignment_ == TextAlignment::Left)
    x = 0;
  else if (alignment_ == TextAlignment::Center)
    x = (box.width - textWidth) / 2;
  else
    x = box.width - textWidth;
  const Rect local{{x, (box.height - textHeight) / 2}, {textWidth, textHeight}};
  const Rect source{{0, 0}, {static_cast<float>(rendered_->width), static_cast<float>(rendered_->height)}};
  drawTexturedRect(list, *this, world, rendered_.get(), source, false, local, opacity, color, false, false);
}

void Label::describe(nlohmann::json& out) const {
  Node::describe(out);
  out["text"] = text_;
}

}  // namespace kw
