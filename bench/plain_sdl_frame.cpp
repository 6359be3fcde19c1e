/*
 * Records draw lists as plain SDL calls in screen pixels, then replays a chosen frame from that
 * recording. Recording turns each visible quad into a fill or a texture copy, with clip calls
 * between them where the clip changes, and makes a texture the first time a picture's serial turns
 * up. The optional scaling pass must follow the last recording, because it counts across all
 * frames and rewrites the stored calls in place. Calls hold bare texture pointers owned by the two
 * texture maps, so they are good only while this object and its renderer live.
 */
#include "plain_sdl_frame.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>

#include "kw/texture.h"

namespace kwbench {

namespace {

constexpr double kPi = 3.14159265358979323846;

bool everyPixelOpaque(const kw::Image& image) {
  // Starts at 3 to land on each pixel's alpha byte. An image with no pixels counts as opaque.
  for (std::size_t i = 3; i < image.rgba.size(); i += 4)
    if (image.rgba[i] != 255) return false;
  return true;
}

// Rounds the edges, not the size, so rectangles that share an edge in points still meet in pixels.
// Edges at 10.4 and 20.6 become 10 and 21, a width of 11, where rounding the width of 10.2 would
// give 10. Taking min and max keeps the size from going negative whichever way the view's axes
// run.
SDL_Rect pixelRect(const kw::GLView& view, const kw::Rect& r) {
  const kw::Vec2 a = view.pointsToPixels(r.origin);
  const kw::Vec2 b = view.pointsToPixels({r.maxX(), r.maxY()});
  const int x0 = static_cast<int>(std::lround(std::min(a.x, b.x))),
            x1 = static_cast<int>(std::lround(std::max(a.x, b.x)));
  const int y0 = static_cast<int>(std::lround(std::min(a.y, b.y))),
            y1 = static_cast<int>(std::lround(std::max(a.y, b.y)));
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

PlainSdlFrame::PlainSdlFrame(SDL_Renderer* renderer, std::uint32_t format) : renderer_(renderer), format_(format) {}

PlainSdlFrame::~PlainSdlFrame() {
  // Needs the renderer still alive. A scaled entry may be null after a failed creation, which
  // SDL_DestroyTexture turns down without harm.
  for (auto& [key, texture] : scaled_) SDL_DestroyTexture(texture);
  for (auto& [serial, picture] : pictures_) SDL_DestroyTexture(picture.texture);
}

std::size_t PlainSdlFrame::SizeKeyHash::operator()(const SizeKey& k) const {
  std::size_t h = std::hash<const void*>()(k.texture);
  // The multiply comes before the xor, so the order of the fields counts: 40 by 60 and 60 by 40
  // normally hash apart.
  for (int v : {k.x, k.y, k.w, k.h, k.width, k.height, k.flip}) h = h * 1000003u ^ std::hash<int>()(v);
  return h;
}

// An upright copy drawn at a size other than the picture's own, and that size.
bool PlainSdlFrame::scaledUpright(const Call& c, SizeKey& key) {
  if (c.kind != Call::Kind::Copy || c.angle != 0) return false;
  const int w = static_cast<int>(std::lround(c.target.w)), h = static_cast<int>(std::lround(c.target.h));
  // Sizes are compared after rounding: a 100-pixel source shown 99.7 wide counts as its own size.
  // A mirrored copy qualifies even at its own size, since baking the mirror in lets it be drawn as
  // a plain copy.
  if (w <= 0 || h <= 0 || (w == c.source.w && h == c.source.h && c.flip == SDL_FLIP_NONE)) return false;
  // Tint, fade and blend are left out of the key, so one scaled texture serves calls that differ
  // only in those.
  key = {c.texture, c.source.x, c.source.y, c.source.w, c.source.h, w, h, static_cast<int>(c.flip)};
  return true;
}

SDL_Texture* PlainSdlFrame::scaledOnce(const SizeKey& key) {
  SDL_Texture* made = SDL_CreateTexture(renderer_, format_, SDL_TEXTUREACCESS_TARGET, key.width, key.height);
  if (!made) return nullptr;
  SDL_Texture* before = SDL_GetRenderTarget(renderer_);
  SDL_SetRenderTarget(renderer_, made);
  // The new target's contents are undefined, so the pixels are written over it, alpha included,
  // rather than blended. The modulation is reset to keep an earlier call's tint out of the copy;
  // drawing applies each call's own.
  SDL_SetTextureBlendMode(key.texture, SDL_BLENDMODE_NONE);
  SDL_SetTextureColorMod(key.texture, 255, 255, 255);
  SDL_SetTextureAlphaMod(key.texture, 255);
  const SDL_Rect source{key.x, key.y, key.w, key.h};
  SDL_RenderCopyEx(renderer_, key.texture, &source, nullptr, 0, nullptr, static_cast<SDL_RendererFlip>(key.flip));
  SDL_RenderFlush(renderer_);
  SDL_SetRenderTarget(renderer_, before);
  return made;
}

void PlainSdlFrame::scaleFixedSizesOnce() {
  std::unordered_map<SizeKey, std::size_t, SizeKeyHash> framesShown;
  for (const std::vector<Call>& calls : frames_) {
    // Counts frames, not calls: a picture drawn three times in one frame adds one to its total and
    // stays below the threshold of two.
    std::unordered_map<SizeKey, bool, SizeKeyHash> inThisFrame;
    SizeKey key{};
    for (const Call& c : calls)
      if (scaledUpright(c, key) && !inThisFrame[key]) inThisFrame[key] = true, ++framesShown[key];
  }
  for (std::vector<Call>& calls : frames_) {
    for (Call& c : calls) {
      SizeKey key{};
      if (!scaledUpright(c, key) || framesShown[key] < 2) continue;
      auto known = scaled_.find(key);
      // A failed creation is stored as null too, so it is not tried again and its calls keep
      // scaling the original picture.
      if (known == scaled_.end()) known = scaled_.emplace(key, scaledOnce(key)).first;
      if (!known->second) continue;
      c.texture = known->second;
      c.source = {0, 0, key.width, key.height};
      c.flip = SDL_FLIP_NONE;
      // The rounded size makes source and target match exactly, so nothing is resampled for size:
      // a target 99.7 wide becomes 100. It also makes a rewritten call fail the scaledUpright test
      // if the pass is run again.
      c.target.w = static_cast<float>(key.width), c.target.h = static_cast<float>(key.height);
    }
  }
}

const PlainSdlFrame::Picture* PlainSdlFrame::pictureOf(const kw::DrawQuad& quad) {
  if (const auto known = pictures_.find(quad.texture->serial); known != pictures_.end()) return &known->second;
  const std::shared_ptr<const kw::Image> image = quad.texture->pixels();
  if (!image) throw std::runtime_error("no pixels for " + quad.texture->name);
  SDL_Texture* t = SDL_CreateTexture(renderer_, format_, SDL_TEXTUREACCESS_STATIC, image->width, image->height);
  if (!t) throw std::runtime_error("cannot make a texture for " + quad.texture->name + ": " + SDL_GetError());
  const int pitch = image->width * static_cast<int>(SDL_BYTESPERPIXEL(format_));
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(pitch) * static_cast<std::size_t>(image->height));
  SDL_ConvertPixels(image->width, image->height, SDL_PIXELFORMAT_RGBA32, image->rgba.data(), image->width * 4, format_,
                    pixels.data(), pitch);
  SDL_UpdateTexture(t, nullptr, pixels.data(), pitch);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  // The returned pointer stays good as more pictures are added, because unordered_map does not
  // move its elements when it rehashes.
  return &pictures_.emplace(quad.texture->serial, Picture{t, everyPixelOpaque(*image)}).first->second;
}

// The picture's rectangle on screen, read off its corners: centre, width along its bottom edge,
// height along its left edge, the bottom edge's turn, mirrored when the corners go round the
// other way. A perspective turn becomes the squeezed copy a 2D program draws for a card turning.
void PlainSdlFrame::recordQuad(const kw::DrawQuad& q, const kw::GLView& view, std::vector<Call>& calls) {
  kw::Vec2 p[4];
  for (int i = 0; i < 4; ++i) p[i] = view.pointsToPixels(q.corners[i]);
  Call call;
  call.color = q.color;
  // Without a texture, the upright box round the four corners is filled.
  if (!q.texture) {
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const kw::Vec2& v : p)
      x0 = std::min(x0, v.x), x1 = std::max(x1, v.x), y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
    call.kind = Call::Kind::Fill;
    call.target = {x0, y0, x1 - x0, y1 - y0};
    call.blend = q.color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
    calls.push_back(call);
    return;
  }
  const Picture* picture = pictureOf(q);
  call.texture = picture->texture;
  call.blend = picture->opaque && q.color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
  call.source = {static_cast<int>(std::lround(q.source.origin.x)), static_cast<int>(std::lround(q.source.origin.y)),
                 static_cast<int>(std::lround(q.source.size.width)),
                 static_cast<int>(std::lround(q.source.size.height))};
  // The source size is given for the upright picture, while its stored pixels lie on their side:
  // 60 by 100 is read as 100 by 60.
  if (q.sourceRotated) std::swap(call.source.w, call.source.h);
  const kw::Vec2 centre = (p[0] + p[2]) * 0.5f;
  float width = 0, height = 0;
  // The box round the corners gives the squeezed size and the angle stays 0, so a card caught at
  // the same rounded width in two frames can be scaled once as well.
  if (!q.affine) {
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const kw::Vec2& v : p)
      x0 = std::min(x0, v.x), x1 = std::max(x1, v.x), y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
    width = x1 - x0, height = y1 - y0;
    call.flip = (p[1].x < p[0].x) ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE;
  } else {
    kw::Vec2 across = p[1] - p[0];
    const kw::Vec2 up = p[3] - p[0];
    width = across.length(), height = up.length();
    // Screen y runs down: corners going round clockwise on screen are the picture mirrored.
    if (across.x * up.y - across.y * up.x > 0) {
      call.flip = SDL_FLIP_HORIZONTAL;
      across = across * -1.0f;
    }
    call.angle = std::atan2(across.y, across.x) * 180.0 / kPi;
  }
  if (q.flippedX) call.flip = static_cast<SDL_RendererFlip>(call.flip ^ SDL_FLIP_HORIZONTAL);
  if (q.flippedY) call.flip = static_cast<SDL_RendererFlip>(call.flip ^ SDL_FLIP_VERTICAL);
  if (q.sourceRotated) {  // stored a quarter turn clockwise: turned back as it is drawn
    // SDL turns the target about its centre, so the box is laid on its side first: 100 by 60
    // turned by -90 covers 60 by 100.
    std::swap(width, height);
    call.angle -= 90;
  }
  call.target = {centre.x - width / 2, centre.y - height / 2, width, height};
  calls.push_back(call);
}

void PlainSdlFrame::record(const kw::DrawList& list, const kw::GLView& view) {
  std::vector<Call> calls;
  int clip = -1;
  for (const kw::DrawQuad& q : list.quads) {
    // Skipped before the clip is compared, so an invisible quad adds no clip change.
    if (q.color.a == 0) continue;
    if (q.clip != clip) {
      clip = q.clip;
      Call c;
      c.kind = clip < 0 ? Call::Kind::NoClip : Call::Kind::Clip;
      if (clip >= 0) c.clip = pixelRect(view, list.clips[static_cast<std::size_t>(clip)]);
      calls.push_back(c);
    }
    recordQuad(q, view, calls);
  }
  frames_.push_back(std::move(calls));
}

void PlainSdlFrame::draw(std::size_t frame) {
  // Recording starts from no clip and notes only changes, so each frame must begin without one.
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  for (const Call& c : frames_.at(frame)) {
    switch (c.kind) {
      case Call::Kind::Clip: SDL_RenderSetClipRect(renderer_, &c.clip); break;
      case Call::Kind::NoClip: SDL_RenderSetClipRect(renderer_, nullptr); break;
      case Call::Kind::Fill:
        SDL_SetRenderDrawBlendMode(renderer_, c.blend);
        SDL_SetRenderDrawColor(renderer_, c.color.r, c.color.g, c.color.b, c.color.a);
        SDL_RenderFillRectF(renderer_, &c.target);
        break;
      case Call::Kind::Copy:
        // Set for every copy because calls with different tints and blends share a texture, which
        // keeps whatever was set last.
        SDL_SetTextureBlendMode(c.texture, c.blend);
        SDL_SetTextureColorMod(c.texture, c.color.r, c.color.g, c.color.b);
        SDL_SetTextureAlphaMod(c.texture, c.color.a);
        if (c.angle == 0 && c.flip == SDL_FLIP_NONE) {
          SDL_RenderCopyF(renderer_, c.texture, &c.source, &c.target);
        } else {
          SDL_RenderCopyExF(renderer_, c.texture, &c.source, &c.target, c.angle, nullptr, c.flip);
        }
        break;
    }
  }
  SDL_RenderSetClipRect(renderer_, nullptr);
  // Batched calls may still be queued here; the flush carries them out within the draw.
  SDL_RenderFlush(renderer_);
}

}  // namespace kwbench
