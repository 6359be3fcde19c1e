#pragma once

#include <deque>
#include <memory>
#include <string>

#include "kw/font_service.h"

namespace kw {
class Log;
}

namespace kw::sdl {

inline constexpr const char* kDefaultFallbackFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Text through SDL_ttf. Faces are opened once per file and pixel size. A missing font is logged
// once and replaced by the fallback face; without that either, text is measured by estimate
// (0.6 × size per character, size per line) and drawn blank.
class TtfFontService final : public FontService {
 public:
  explicit TtfFontService(Log& log, std::string fallbackFontPath = kDefaultFallbackFont);
  ~TtfFontService() override;
  TtfFontService(const TtfFontService&) = delete;
  TtfFontService& operator=(const TtfFontService&) = delete;

  Size measure(const TextRequest& request) override;
  std::shared_ptr<const Image> render(const TextRequest& request, float scale) override;
  // Kept until asked to measure (the web's frame loop asks in its spare time).
  void expectText(const std::vector<TextRequest>& requests) override;
  bool prepareExpectedText() override;

 private:
  struct Faces;
  struct Layout;

  Layout layout(const TextRequest& request);

  Log& log_;
  std::string fallbackFontPath_;
  std::unique_ptr<Faces> faces_;
  std::deque<TextRequest> expected_;
};

}  // namespace kw::sdl
