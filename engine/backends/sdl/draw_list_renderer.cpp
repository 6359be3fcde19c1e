#include "kw/sdl/draw_list_renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "kw/gl_view.h"
#include "kw/log.h"
#include "kw/sdl/render_plan.h"
#include "kw/texture.h"
#include "pixel_layout.h"
#include "projective_map.h"
#include "renderer_life.h"

namespace kw::sdl {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr std::size_t kKeptConversionBytes = std::size_t{1} << 20;

// What a Texture's deviceHandle holds: one SDL texture per renderer that drew it (the window
// and the offscreen renderer may both draw the same picture).
struct DeviceTextures {
  struct Entry {
    std::weak_ptr<DrawListRenderer::Life> owner;
    const DrawListRenderer::Life* key = nullptr;
    SDL_Texture* texture = nullptr;  // null: the device refused it (not retried)
  };
  std::vector<Entry> entries;

  DeviceTextures() = default;
  DeviceTextures(const DeviceTextures&) = delete;
  DeviceTextures& operator=(const DeviceTextures&) = delete;
  ~DeviceTextures() {
    for (Entry& e : entries) release(e);
  }
  static void release(Entry& e) {
    if (!e.texture) return;
    if (auto life = e.owner.lock()) {
      life->scaled.forget(e.texture);
      life->live.erase(e.texture);
      SDL_DestroyTexture(e.texture);
    }
    e.texture = nullptr;
  }
};

std::uint32_t chooseFormat(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) == 0) {
    for (Uint32 i = 0; i < info.num_texture_formats; ++i) {
      const Uint32 f = info.texture_formats[i];
      if (!SDL_ISPIXELFORMAT_FOURCC(f) && SDL_ISPIXELFORMAT_ALPHA(f) && SDL_BYTESPERPIXEL(f) == 4) return f;
    }
  }
  return SDL_PIXELFORMAT_ARGB8888;
}

bool everyPixelOpaque(const Image& image) {
  for (std::size_t i = 3; i < image.rgba.size(); i += 4)
    if (image.rgba[i] != 255) return false;
  return true;
}

// Asked of SDL once rather than assumed: a locked streaming texture holding what was put in it.
bool locksShowPixels(SDL_Renderer* renderer, std::uint32_t format) {
  SDL_Texture* probe = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, 2, 1);
  if (!probe) return false;
  const std::uint32_t put[2] = {0x12345678u, 0x9abcdef0u};
  void* pixels = nullptr;
  int pitch = 0;
  bool shown = SDL_UpdateTexture(probe, nullptr, put, sizeof put) == 0 &&
               SDL_LockTexture(probe, nullptr, &pixels, &pitch) == 0;
  if (shown) {
    shown = std::memcmp(pixels, put, sizeof put) == 0;
    SDL_UnlockTexture(probe);
  }
  SDL_DestroyTexture(probe);
  return shown;
}

bool near(float a, float b, float tolerance) { return std::fabs(a - b) <= tolerance; }

// All four corners past the same edge of a width × height target, with a pixel to spare.
bool outside(const Vec2 (&corners)[4], int width, int height) {
  float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
  for (const Vec2& p : corners) {
    x0 = std::fmin(x0, p.x), x1 = std::fmax(x1, p.x);
    y0 = std::fmin(y0, p.y), y1 = std::fmax(y1, p.y);
  }
  return x1 < -1 || y1 < -1 || x0 > static_cast<float>(width) + 1 || y0 > static_cast<float>(height) + 1;
}

SDL_FPoint toSdl(Vec2 p) { return {p.x, p.y}; }

}  // namespace


DrawListRenderer::DrawListRenderer(SDL_Renderer* renderer, Log* log)
    : renderer_(renderer), log_(log), life_(std::make_shared<Life>()) {
  format_ = chooseFormat(renderer_);
  life_->layout = channelShifts(format_);
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer_, &info) == 0) {
    maxTextureWidth_ = info.max_texture_width;
    maxTextureHeight_ = info.max_texture_height;
    software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  }
  life_->locksShowPixels = software_ && locksShowPixels(renderer_, format_);
  life_->scaled.keepReadable(life_->locksShowPixels);
}

DrawListRenderer::~DrawListRenderer() {
  life_->scaled.clear();
  life_->bands.release();
  life_->modulated.release();
  life_->fillTile.release();
  for (const auto& [t, state] : life_->live) SDL_DestroyTexture(t);
  life_->live.clear();
}

std::size_t DrawListRenderer::liveTextures() const { return life_->live.size(); }

bool DrawListRenderer::isUploaded(const Texture& texture) const {
  if (const auto* known = static_cast<const DeviceTextures*>(texture.deviceHandle.get())) {
    for (const auto& e : known->entries) {
      if (e.key == life_.get() && !e.owner.expired()) return true;  // refused ones too: tried once
    }
  }
  return false;
}

SDL_Texture* DrawListRenderer::deviceTexture(const Texture& texture) {
  // Every quad asks, so the usual answer is found without touching reference counts. An entry
  // of a renderer that is gone never answers, even if this renderer took over its address.
  if (const auto* known = static_cast<const DeviceTextures*>(texture.deviceHandle.get())) {
    for (const auto& e : known->entries) {
      if (e.key == life_.get() && !e.owner.expired()) return e.texture;
    }
  }
  auto set = std::static_pointer_cast<DeviceTextures>(texture.deviceHandle);
  if (!set) {
    set = std::make_shared<DeviceTextures>();
    texture.deviceHandle = set;
  }
  // Entries of renderers that are gone are dropped first; their textures went with them.
  std::erase_if(set->entries, [](const DeviceTextures::Entry& e) { return e.owner.expired(); });
  // From here on the answer is remembered, a refusal too: a picture is tried once.
  set->entries.push_back({life_, life_.get(), nullptr});
  SDL_Texture* made = upload(texture);
  set->entries.back().texture = made;
  if (made && !keepPixels_) texture.releasePixels();
  return made;
}

SDL_Texture* DrawListRenderer::upload(const Texture& texture) {
  const std::shared_ptr<const Image> pixels = texture.pixels();
  if (!pixels || pixels->width <= 0 || pixels->height <= 0) return nullptr;
  const Image& image = *pixels;
  if ((maxTextureWidth_ > 0 && image.width > maxTextureWidth_) ||
      (maxTextureHeight_ > 0 && image.height > maxTextureHeight_)) {
    if (log_) {
      log_->writeOnce("texture too large:" + texture.name,
                      "Picture " + texture.name + " is " + std::to_string(image.width) + "x" +
                          std::to_string(image.height) + ", more than this device's limit of " +
                          std::to_string(maxTextureWidth_) + "x" + std::to_string(maxTextureHeight_) +
                          "; it is not drawn (make it smaller)");
    }
    return nullptr;
  }
  // On the software renderer a streaming texture is the picture's own surface: the pixels are
  // converted straight into it, and read back when a frame draws it modulated.
  const int access = software_ ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC;
  SDL_Texture* t = SDL_CreateTexture(renderer_, format_, access, image.width, image.height);
  if (!t) {
    if (log_) log_->writeOnce("texture failed:" + texture.name, "Cannot upload " + texture.name + ": " + SDL_GetError());
    return nullptr;
  }
  TextureState state;
  state.opaque = fill(t, image);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  life_->live.emplace(t, state);
  ++stats_.uploads;
  ++uploadsTotal_;
  return t;
}

// The picture's pixels put into `t`, converted once here rather than on every draw (a texture
// in another format than the target costs about a quarter more per copy on the software
// renderer). True when every pixel is opaque.
bool DrawListRenderer::fill(SDL_Texture* t, const Image& image) {
  const int sourcePitch = image.width * 4;
  if (format_ == SDL_PIXELFORMAT_RGBA32 && !software_) {
    SDL_UpdateTexture(t, nullptr, image.rgba.data(), sourcePitch);
    return everyPixelOpaque(image);
  }
  void* locked = nullptr;
  int lockedPitch = 0;
  if (life_->layout && software_ && SDL_LockTexture(t, nullptr, &locked, &lockedPitch) == 0) {
    const bool opaque = convertRgbaRows(image.rgba.data(), sourcePitch, static_cast<std::uint8_t*>(locked),
                                        lockedPitch, image.width, image.height, *life_->layout);
    SDL_UnlockTexture(t);
    return opaque;
  }
  const int pitch = image.width * static_cast<int>(SDL_BYTESPERPIXEL(format_));
  conversion_.resize(static_cast<std::size_t>(pitch) * static_cast<std::size_t>(image.height));
  bool opaque = false;
  if (life_->layout) {
    opaque = convertRgbaRows(image.rgba.data(), sourcePitch, conversion_.data(), pitch, image.width, image.height,
                             *life_->layout);
  } else {
    SDL_ConvertPixels(image.width, image.height, SDL_PIXELFORMAT_RGBA32, image.rgba.data(), sourcePitch, format_,
                      conversion_.data(), pitch);
    opaque = everyPixelOpaque(image);
  }
  SDL_UpdateTexture(t, nullptr, conversion_.data(), pitch);
  // Small pictures (text, most of the game's) reuse the buffer; a large one's goes with it.
  if (conversion_.capacity() > kKeptConversionBytes) std::vector<std::uint8_t>().swap(conversion_);
  return opaque;
}

bool DrawListRenderer::planClip(const DrawList& list, const GLView& view, int clip, RenderPlan& out) {
  if (clip < 0 || static_cast<std::size_t>(clip) >= list.clips.size()) clip = -1;
  if (clip == currentClip_) return currentClip_ < 0 || clipVisible_;
  currentClip_ = clip;
  RenderCommand command;
  command.kind = RenderCommand::Kind::Clip;
  if (clip < 0) {
    command.noClip = true;
    out.commands.push_back(command);
    return true;
  }
  const Rect& r = list.clips[static_cast<std::size_t>(clip)];
  const Vec2 a = view.pointsToPixels(r.origin);
  const Vec2 b = view.pointsToPixels({r.maxX(), r.maxY()});
  const int x0 = static_cast<int>(std::lround(std::min(a.x, b.x)));
  const int x1 = static_cast<int>(std::lround(std::max(a.x, b.x)));
  const int y0 = static_cast<int>(std::lround(std::min(a.y, b.y)));
  const int y1 = static_cast<int>(std::lround(std::max(a.y, b.y)));
  clipVisible_ = x1 > x0 && y1 > y0;
  if (clipVisible_) {
    command.rect = {x0, y0, x1 - x0, y1 - y0};
    out.commands.push_back(command);
  }
  return clipVisible_;
}

void DrawListRenderer::draw(const DrawList& list, const GLView& view, bool clear) {
  if (!plan_) plan_ = std::make_unique<RenderPlan>();
  plan(list, view, *plan_);
  execute(*plan_, clear);
}

void DrawListRenderer::plan(const DrawList& list, const GLView& view, RenderPlan& out) {
  out.clear();
  stats_ = {};
  stats_.quads = list.quads.size();
  currentClip_ = -1;
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  if (software_) {
    const std::size_t budget = scaledCopyBudgetFor(width, height);
    if (budget != life_->scaled.budget()) life_->scaled.setBudget(budget);
  }
  for (const DrawQuad& q : list.quads) {
    if (q.color.a == 0 || !planClip(list, view, q.clip, out)) {
      ++stats_.skipped;
      continue;
    }
    Corners c;
    for (int i = 0; i < 4; ++i) c.p[i] = view.pointsToPixels(q.corners[i]);
    // Off the target: not planned, and its picture not uploaded until it comes into view (the
    // strip's sixteen pictures would otherwise all be uploaded in its first frame).
    if (width > 0 && height > 0 && outside(c.p, width, height)) {
      ++stats_.hidden;
      continue;
    }
    planQuad(q, c, out);
  }
  currentClip_ = -1;
}

void DrawListRenderer::planQuad(const DrawQuad& q, const Corners& corners, RenderPlan& out) {
  if (!q.texture) {
    planFill(q, corners, out);
    return;
  }
  SDL_Texture* texture = deviceTexture(*q.texture);
  if (!texture) {
    ++stats_.skipped;
    return;
  }
  // The upright picture's corners (u to the right, v up), flipped as asked, then looked up in
  // the sheet. A frame stored turned was packed a quarter turn clockwise, as texture-packing
  // tools do: the picture's bottom-left corner sits at the stored block's top left.
  Corners c = corners;
  const Rect& s = q.source;
  static constexpr float kU[4] = {0, 1, 1, 0};
  static constexpr float kV[4] = {0, 0, 1, 1};
  for (int i = 0; i < 4; ++i) {
    const float u = q.flippedX ? 1 - kU[i] : kU[i];
    const float v = q.flippedY ? 1 - kV[i] : kV[i];
    if (q.sourceRotated) {
      c.t[i] = {s.origin.x + v * s.size.height, s.origin.y + u * s.size.width};
    } else {
      c.t[i] = {s.origin.x + u * s.size.width, s.origin.y + (1 - v) * s.size.height};
    }
  }
  RenderCommand command;
  command.texture = texture;
  command.picture = q.texture;
  command.color = q.color;
  // A turn seen nearly face on is a rectangle to within half a pixel: one copy draws it.
  if (planCopy(command, c, out)) return;
  if (!q.affine && software_ && planStrips(command, c, out)) return;
  planTriangles(command, c, !q.affine, out);
}

void DrawListRenderer::planFill(const DrawQuad& q, const Corners& c, RenderPlan& out) {
  RenderCommand command;
  command.color = q.color;
  const Vec2* p = c.p;
  const bool rectangle = near(p[0].y, p[1].y, 0.01f) && near(p[3].y, p[2].y, 0.01f) && near(p[0].x, p[3].x, 0.01f) &&
                         near(p[1].x, p[2].x, 0.01f);
  if (!rectangle) {
    planTriangles(command, c, false, out);
    return;
  }
  const int x0 = static_cast<int>(std::lround(std::min(p[0].x, p[1].x)));
  const int x1 = static_cast<int>(std::lround(std::max(p[0].x, p[1].x)));
  const int y0 = static_cast<int>(std::lround(std::min(p[0].y, p[3].y)));
  const int y1 = static_cast<int>(std::lround(std::max(p[0].y, p[3].y)));
  if (x1 <= x0 || y1 <= y0) {
    ++stats_.skipped;
    return;
  }
  command.kind = RenderCommand::Kind::Fill;
  command.rect = {x0, y0, x1 - x0, y1 - y0};
  out.commands.push_back(command);
  ++stats_.fills;
}

// A quad that is a rectangle on screen becomes one copy: the destination rectangle, its turn
// about its centre and a mirror, read off the map from texture pixels to screen pixels.
bool DrawListRenderer::planCopy(RenderCommand& command, const Corners& c, RenderPlan& out) {
  const Vec2 dT1 = c.t[1] - c.t[0], dT2 = c.t[3] - c.t[0];
  const Vec2 dP1 = c.p[1] - c.p[0], dP2 = c.p[3] - c.p[0];
  const double det = static_cast<double>(dT1.x) * dT2.y - static_cast<double>(dT2.x) * dT1.y;
  if (std::fabs(det) < 1e-9) {
    ++stats_.skipped;
    return true;  // an empty source rectangle shows nothing
  }
  // A maps texture offsets to screen offsets: A·dT1 = dP1, A·dT2 = dP2.
  const double a00 = (dP1.x * dT2.y - dP2.x * dT1.y) / det, a01 = (dP2.x * dT1.x - dP1.x * dT2.x) / det;
  const double a10 = (dP1.y * dT2.y - dP2.y * dT1.y) / det, a11 = (dP2.y * dT1.x - dP1.y * dT2.x) / det;
  if (!near(c.p[2].x, c.p[1].x + c.p[3].x - c.p[0].x, 0.5f) || !near(c.p[2].y, c.p[1].y + c.p[3].y - c.p[0].y, 0.5f))
    return false;

  float minX = c.t[0].x, maxX = c.t[0].x, minY = c.t[0].y, maxY = c.t[0].y;
  for (const Vec2& t : c.t) {
    minX = std::min(minX, t.x);
    maxX = std::max(maxX, t.x);
    minY = std::min(minY, t.y);
    maxY = std::max(maxY, t.y);
  }
  const double rw = maxX - minX, rh = maxY - minY;
  const double ux = a00 * rw, uy = a10 * rw;  // the texture's x axis across the region, on screen
  const double vx = a01 * rh, vy = a11 * rh;  // its y axis (downwards in the texture)
  const double lenU = std::hypot(ux, uy), lenV = std::hypot(vx, vy);
  if (lenU < 1e-3 || lenV < 1e-3) {
    ++stats_.skipped;
    return true;
  }
  if (std::fabs(ux * vx + uy * vy) / (lenU * lenV) > 1e-3) return false;  // skewed: triangles

  int flip = SDL_FLIP_NONE;
  double xAxisX = ux, xAxisY = uy;
  if (ux * vy - uy * vx < 0) {  // mirrored on screen
    flip = SDL_FLIP_HORIZONTAL;
    xAxisX = -ux;
    xAxisY = -uy;
  }
  double angle = std::atan2(xAxisY, xAxisX) * 180.0 / kPi;
  const double quarter = std::round(angle / 90.0);
  if (std::fabs(angle - quarter * 90.0) < 0.01) angle = quarter * 90.0;
  if (std::fabs(std::fabs(angle) - 180.0) < 1e-9) {  // a half turn is a mirror both ways
    angle = 0;
    flip ^= SDL_FLIP_HORIZONTAL | SDL_FLIP_VERTICAL;
  }
  const double mx = (minX + maxX) / 2 - c.t[0].x, my = (minY + maxY) / 2 - c.t[0].y;
  const double cx = c.p[0].x + a00 * mx + a01 * my, cy = c.p[0].y + a10 * mx + a11 * my;

  command.rect = {static_cast<int>(std::lround(minX)), static_cast<int>(std::lround(minY)),
                  static_cast<int>(std::lround(rw)), static_cast<int>(std::lround(rh))};
  if (angle == 0) {
    // Whole pixels, edges rounded, so that neighbouring tiles neither overlap nor gap.
    const double x0 = std::round(cx - lenU / 2), x1 = std::round(cx + lenU / 2);
    const double y0 = std::round(cy - lenV / 2), y1 = std::round(cy + lenV / 2);
    if (x1 <= x0 || y1 <= y0) {
      ++stats_.skipped;
      return true;
    }
    command.target = {static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1 - x0),
                      static_cast<float>(y1 - y0)};
  } else {
    command.target = {static_cast<float>(cx - lenU / 2), static_cast<float>(cy - lenV / 2), static_cast<float>(lenU),
                      static_cast<float>(lenV)};
  }
  command.kind = RenderCommand::Kind::Copy;
  command.angle = angle;
  command.flip = static_cast<SDL_RendererFlip>(flip);
  out.commands.push_back(command);
  ++stats_.copies;
  return true;
}

// Triangles for what a copy cannot draw. A perspective turn is cut into strips so that the
// picture follows the projection instead of bending along one diagonal.
void DrawListRenderer::planTriangles(RenderCommand command, const Corners& c, bool perspective, RenderPlan& out) {
  const Projective map(c.p);
  if (!map.valid) {
    ++stats_.skipped;
    return;
  }
  int columns = 1, rows = 1;
  if (perspective && map.perspective()) {
    const float width = std::max((c.p[1] - c.p[0]).length(), (c.p[2] - c.p[3]).length());
    const float height = std::max((c.p[3] - c.p[0]).length(), (c.p[2] - c.p[1]).length());
    columns = std::clamp(static_cast<int>(std::ceil(width / 16.0f)), 2, 24);
    if (std::fabs(map.h) > 1e-6) rows = std::clamp(static_cast<int>(std::ceil(height / 16.0f)), 2, 24);
  }
  int tw = 1, th = 1;
  if (command.texture) SDL_QueryTexture(command.texture, nullptr, nullptr, &tw, &th);
  const SDL_Color color{command.color.r, command.color.g, command.color.b, command.color.a};
  command.kind = RenderCommand::Kind::Geometry;
  command.firstVertex = static_cast<int>(out.vertices.size());
  command.firstIndex = static_cast<int>(out.indices.size());
  for (int j = 0; j <= rows; ++j) {
    const double v = static_cast<double>(j) / rows;
    for (int i = 0; i <= columns; ++i) {
      const double u = static_cast<double>(i) / columns;
      const Vec2 at = map.at(u, v);
      const Vec2 t = c.t[0] + (c.t[1] - c.t[0]) * static_cast<float>(u) + (c.t[3] - c.t[0]) * static_cast<float>(v);
      out.vertices.push_back({toSdl(at), color, {t.x / static_cast<float>(tw), t.y / static_cast<float>(th)}});
    }
  }
  for (int j = 0; j < rows; ++j) {
    for (int i = 0; i < columns; ++i) {
      const int k = j * (columns + 1) + i;
      const int up = k + columns + 1;
      out.indices.insert(out.indices.end(), {k, k + 1, up + 1, k, up + 1, up});
    }
  }
  command.vertexCount = static_cast<int>(out.vertices.size()) - command.firstVertex;
  command.indexCount = static_cast<int>(out.indices.size()) - command.firstIndex;
  out.commands.push_back(command);
  ++stats_.geometry;
}

}  // namespace kw::sdl
