#pragma once

#include <memory>
#include <string>

#include "kw/draw_list.h"
#include "kw/texture.h"

namespace kw::sdl {

// One line for grown-ups at the top of the window, on a dark band, with a bar along its foot
// that fills as `progress` goes from 0 to 1. Points are frame pixels, origin bottom left.
class HintBanner {
 public:
  void draw(DrawList& list, Size frame, const std::string& text, double progress);

 private:
  const Texture* textTexture(const std::string& text, float pixels);

  std::string text_;
  long pixels_ = 0;
  std::shared_ptr<Texture> texture_;
};

}  // namespace kw::sdl
