/*
 * Breaks text into lines, measures it and draws it as white RGBA pixels whose alpha holds the
 * glyph coverage. Measuring and rendering share layout(), so both see the same line breaks and
 * box; render() then takes a second face at the scaled pixel size and composites each line into
 * one image. Faces come from a cache that starts the font library on the first request and
 * remembers failures. Without a usable face, layout() estimates widths and render() returns a
 * transparent picture. Expected texts can be laid out ahead, one per call, to fill that cache.
 */
#include "kw/sdl/ttf_font_service.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "kw/log.h"
#include "kw/sdl/ttf_library.h"

namespace kw::sdl {
namespace {

struct SurfaceDeleter {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

using WidthOf = std::function<float(const std::string&)>;

// TrueType faces come in whole pixel sizes; fractional sizes are measured at the nearest one
// and scaled.
int wholeSize(float size) { return std::max(1, static_cast<int>(std::lround(size))); }

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx), so the two bytes of "é" count
// once.
std::size_t codePoints(const std::string& text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0u) != 0x80u; }));
}

std::vector<std::string> split(const std::string& text, char separator) {
  // Starting with one empty part means empty text still yields one line, and "a\n\nb" keeps its
  // blank middle line.
  std::vector<std::string> parts(1);
  for (char c : text) {
    if (c == separator) {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

// Greedy wrapping at spaces; a word wider than the limit keeps a line of its own.
void wrapInto(std::vector<std::string>& lines, const std::string& paragraph, float wrapWidth, const WidthOf& widthOf) {
  std::string current;
  // Tells "no word yet" from an empty first word: a leading space splits off an empty word, and
  // the space is put back when the next word joins it.
  bool started = false;
  for (const std::string& word : split(paragraph, ' ')) {
    std::string candidate = started ? current + " " + word : word;
    // Only a line that already has a word can break. With a limit of 50, words 30 wide and a space
    // of 5, the pair needs 65, so the second word starts a new line.
    if (started && widthOf(candidate) > wrapWidth) {
      lines.push_back(std::move(current));
      candidate = word;
    }
    current = std::move(candidate);
    started = true;
  }
  lines.push_back(std::move(current));
}

// The offset is negative when the line is wider than the box: 120 in 100 centred gives -10, and
// composite() cuts both ends.
int alignedX(TextAlignment alignment, int boxWidth, int lineWidth) {
  switch (alignment) {
    case TextAlignment::Center: return (boxWidth - lineWidth) / 2;
    case TextAlignment::Right: return boxWidth - lineWidth;
    default: return 0;
  }
}

// Lays white glyph coverage over the picture; lines whose boxes overlap keep both inks.
void composite(Image& image, const SDL_Surface& line, int left, int top) {
  const auto* pixels = static_cast<const std::uint8_t*>(line.pixels);
  // Starting at -top (and -left below) skips the part of the line outside the picture, so negative
  // offsets never index before the pixels.
  for (int y = std::max(0, -top); y < line.h && top + y < image.height; ++y) {
    for (int x = std::max(0, -left); x < line.w && left + x < image.width; ++x) {
      const unsigned ink = pixels[static_cast<std::ptrdiff_t>(line.pitch) * y + x * 4 + 3];
      std::uint8_t& alpha = image.rgba[(static_cast<std::size_t>(top + y) * static_cast<std::size_t>(image.width) +
                                        static_cast<std::size_t>(left + x)) *
                                           4 +
                                       3];
      // Source-over on alpha alone, as the colour is already white. Ink 128 over alpha 128 gives
      // 128 + 63 = 191, and the sum cannot pass 255.
      alpha = static_cast<std::uint8_t>(ink + alpha * (255u - ink) / 255u);
    }
  }
}

// Transparent white, so that filtering at glyph edges never pulls in a dark fringe.
std::shared_ptr<Image> blankImage(int width, int height) {
  auto image = std::make_shared<Image>();
  image->width = width;
  image->height = height;
  image->rgba.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 255);
  for (std::size_t i = 3; i < image->rgba.size(); i += 4) image->rgba[i] = 0;
  return image;
}

}  // namespace

// Open faces by (file, pixel size); failed opens are kept as null so they are not retried. The
// library is started with the first face asked for: nothing before the first frame needs text,
// and on the desktop starting it means loading it.
struct TtfFontService::Faces {
  explicit Faces(Log& into) : log(into) {}

  Log& log;
  bool tried = false;
  bool ready = false;
  TtfLibrary ttf;
  std::map<std::pair<std::string, int>, TTF_Font*> open;

  void start() {
    // Set before anything can fail, so a library that does not start is tried and logged once.
    tried = true;
    std::string why;
    if (!reachTtf(ttf, why)) {
      log.write("Cannot start the font library: " + why + "; text is measured by estimate and drawn blank");
      return;
    }
    // TTF_Init counts its callers, so each service pairs its own init with its own quit.
    ready = ttf.init() == 0;
    if (!ready) log.write(std::string("Cannot start the font library: ") + TTF_GetError());
  }

  TTF_Font* get(const std::string& path, int pixels) {
    if (!tried) start();
    const auto key = std::make_pair(path, pixels);
    if (const auto found = open.find(key); found != open.end()) return found->second;
    // When the library is not ready or the path is empty, null is cached like a failed open.
    TTF_Font* face = ready && !path.empty() ? ttf.openFont(path.c_str(), pixels) : nullptr;
    open.emplace(key, face);
    return face;
  }

  ~Faces() {
    // Faces must be closed before the library quits, and quit is called only if this object's init
    // succeeded.
    for (const auto& entry : open) {
      if (entry.second) ttf.closeFont(entry.second);
    }
    if (ready) ttf.quit();
  }
};

struct TtfFontService::Layout {
  TTF_Font* face = nullptr;  // at the point size; null when no font could be opened
  std::vector<std::string> lines;
  float lineHeight = 0;
  Size box;
};

TtfFontService::TtfFontService(Log& log, std::string fallbackFontPath)
    : log_(log), fallbackFontPath_(std::move(fallbackFontPath)), faces_(std::make_unique<Faces>(log)) {}

TtfFontService::~TtfFontService() = default;

TtfFontService::Layout TtfFontService::layout(const TextRequest& request) {
  Layout result;
  // The negated comparison also catches NaN. The empty layout returned has zero height, which
  // render() turns into a 1×1 picture.
  if (!(request.size > 0) || !std::isfinite(request.size)) return result;
  const int points = wholeSize(request.size);
  // Brings whole-size measurements back to the requested size: 13.5 is measured at 14, so a width
  // of 140 becomes 135.
  const float factor = request.size / static_cast<float>(points);
  result.face = faces_->get(request.fontPath, points);
  if (!result.face && !request.fontPath.empty()) {
    log_.writeOnce("font:" + request.fontPath,
                   "Missing font: " + request.fontPath + " (" + TTF_GetError() + "); using " + fallbackFontPath_);
  }
  if (!result.face) result.face = faces_->get(fallbackFontPath_, points);
  if (!result.face) {
    log_.writeOnce("font:" + fallbackFontPath_,
                   "Missing fallback font: " + fallbackFontPath_ + "; text is measured by estimate and drawn blank");
  }

  TTF_Font* face = result.face;
  const float size = request.size;
  const TtfLibrary& ttf = faces_->ttf;
  const WidthOf widthOf = [face, factor, size, &ttf](const std::string& text) -> float {
    if (text.empty()) return 0;
    int width = 0;
    if (face && ttf.sizeUtf8(face, text.c_str(), &width, nullptr) == 0) return static_cast<float>(width) * factor;
    // The estimate is 0.6 of the size per character: four characters at size 20 measure 48.
    return 0.6f * size * static_cast<float>(codePoints(text));
  };
  result.lineHeight = face ? static_cast<float>(ttf.fontLineSkip(face)) * factor : size;

  for (const std::string& paragraph : split(request.text, '\n')) {
    if (request.wrapWidth > 0) {
      wrapInto(result.lines, paragraph, request.wrapWidth, widthOf);
    } else {
      result.lines.push_back(paragraph);
    }
  }
  float widest = 0;
  for (const std::string& line : result.lines) widest = std::max(widest, widthOf(line));
  // With wrapping on, the box is as wide as the limit even if the lines are shorter, so alignment
  // works across the full wrap width.
  result.box = {request.wrapWidth > 0 ? request.wrapWidth : widest,
                static_cast<float>(result.lines.size()) * result.lineHeight};
  return result;
}

Size TtfFontService::measure(const TextRequest& request) { return layout(request).box; }

void TtfFontService::expectText(const std::vector<TextRequest>& requests) {
  expected_.assign(requests.begin(), requests.end());
}

bool TtfFontService::prepareExpectedText() {
  if (expected_.empty()) return false;
  // The layout is discarded; what lasts is the face it leaves open in the cache, at the unscaled
  // size.
  layout(expected_.front());
  expected_.pop_front();
  return true;
}

std::shared_ptr<const Image> TtfFontService::render(const TextRequest& request, float scale) {
  if (!(scale > 0) || !std::isfinite(scale)) scale = 1;
  const Layout lines = layout(request);
  if (request.text.empty() || !(lines.box.height > 0)) return blankImage(1, 1);
  // Rounded up so that a fractional last column or row still has room, and kept to at least one
  // pixel.
  const int width = std::max(1, static_cast<int>(std::ceil(lines.box.width * scale)));
  const int height = std::max(1, static_cast<int>(std::ceil(lines.box.height * scale)));
  std::shared_ptr<Image> image = blankImage(width, height);
  if (!lines.face) return image;

  // The layout above is in points; the glyphs are drawn from a face opened at the pixel size.
  const int pixels = wholeSize(request.size * scale);
  // A size of 16 at scale 1.5 is laid out at 16 but drawn from a face of 24, rather than enlarging
  // smaller glyphs.
  TTF_Font* face = faces_->get(request.fontPath, pixels);
  if (!face) face = faces_->get(fallbackFontPath_, pixels);
  if (!face) return image;
  for (std::size_t i = 0; i < lines.lines.size(); ++i) {
    // An empty line draws nothing but still advances i, so its height stays in the picture.
    if (lines.lines[i].empty()) continue;
    const SurfacePtr drawn(faces_->ttf.renderUtf8Blended(face, lines.lines[i].c_str(), SDL_Color{255, 255, 255, 255}));
    if (!drawn) continue;
    const SurfacePtr rgba(SDL_ConvertSurfaceFormat(drawn.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!rgba) continue;
    // Each top is rounded from the exact position so that errors do not add up: a line height of
    // 18.4 gives 0, 18, 37, 55.
    const int top = static_cast<int>(std::lround(static_cast<float>(i) * lines.lineHeight * scale));
    composite(*image, *rgba, alignedX(request.alignment, width, rgba->w), top);
  }
  return image;
}

}  // namespace kw::sdl
