#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kw/geometry.h"
#include "kw/image.h"

namespace kw {

enum class TextAlignment { Left, Center, Right };

struct TextRequest {
  std::string fontPath;  // full path; a missing font falls back to a default face, logged once
  float size = 12;       // in points
  std::string text;      // UTF-8; "\n" starts a new line
  float wrapWidth = 0;   // 0: no wrapping, lines as wide as their text
  TextAlignment alignment = TextAlignment::Left;
};

// Measures and draws text with real TrueType fonts.
class FontService {
 public:
  virtual ~FontService() = default;
  // The size of the text's box: the widest line (or wrapWidth when set) by the lines' height.
  virtual Size measure(const TextRequest& request) = 0;
  // White glyphs on transparency, `scale` times the point size in pixels; labels tint them.
  virtual std::shared_ptr<const Image> render(const TextRequest& request, float scale) = 0;

  // Text the screens to come will measure, in place of any named before. A frame loop with time
  // to spare measures it ahead (prepareExpectedText), so that its faces are opened and its
  // glyphs loaded before the frame that builds the screen; measuring is no different after.
  virtual void expectText(const std::vector<TextRequest>& requests) { (void)requests; }
  // Measures one expected text: true when it did, false when none is left (or the service
  // keeps nothing ahead).
  virtual bool prepareExpectedText() { return false; }
};

}  // namespace kw
