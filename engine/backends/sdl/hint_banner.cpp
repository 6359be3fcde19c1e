/*
 * Adds a band, an optional progress bar and a line of text to a draw list, in that order so that
 * each lies over the one before. The rendered text is kept between frames and made again only when
 * the words or the rounded size change.
 */
#include "hint_banner.h"

#include <algorithm>
#include <cmath>

#include "kw/engine.h"
#include "kw/font_service.h"

namespace kw::sdl {

const Texture* HintBanner::textTexture(const std::string& text, float pixels) {
  // Sizes that round alike share a texture: 16.2 and 16.4 both count as 16.
  const long rounded = std::lround(pixels);
  if (texture_ && text == text_ && rounded == pixels_) return texture_.get();
  TextRequest request;
  request.size = pixels;  // the font service's own face
  request.text = text;
  texture_ = TextureCache::fromImage("hint:" + text, engine().fonts().render(request, 1.0f));
  text_ = text;
  pixels_ = rounded;
  return texture_.get();
}

void HintBanner::draw(DrawList& list, Size frame, const std::string& text, double progress) {
  if (text.empty()) return;
  // A frame 1000 pixels high gives 35; below about 457 the minimum of 16 holds.
  const float size = std::max(16.0f, frame.height * 0.035f);
  const Texture* t = textTexture(text, size);
  const float textW = t ? static_cast<float>(t->width) : 0, textH = t ? static_cast<float>(t->height) : size;
  const float padding = size * 0.6f, bar = std::max(4.0f, size * 0.2f);
  const Size band{std::min(frame.width, textW + 2 * padding), textH + 2 * padding};
  // Y grows upwards, so the band hangs half a text size below the top edge.
  const Rect box{{std::round((frame.width - band.width) / 2), frame.height - band.height - size * 0.5f}, band};
  list.addRect(box, {20, 20, 30, 215});
  if (progress > 0) {
    list.addRect({{box.minX(), box.minY()}, {box.size.width * static_cast<float>(std::min(progress, 1.0)), bar}},
                 {255, 170, 0, 255});
  }
  // Without a text texture the band and bar are still drawn, one text size standing in for the
  // height.
  if (!t) return;
  const float x = std::round(box.midX() - textW / 2), y = std::round(box.midY() - textH / 2);
  DrawQuad q;
  q.texture = t;
  q.source = {{0, 0}, {textW, textH}};
  q.corners[0] = {x, y};
  q.corners[1] = {x + textW, y};
  q.corners[2] = {x + textW, y + textH};
  q.corners[3] = {x, y + textH};
  q.color = {255, 255, 255, 255};
  list.add(q);
}

}  // namespace kw::sdl
