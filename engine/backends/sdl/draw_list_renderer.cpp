#include "kw/sdl/draw_list_renderer.h"

#include <SDL.h>

#include <algorithm>
#include <string>

#include "kw/gl_view.h"
#include "kw/image.h"
#include "kw/log.h"
#include "kw/sdl/render_plan.h"
#include "kw/texture.h"
#include "pixel_layout.h"
#include "plan_executor.h"
#include "render_planner.h"
#include "renderer_life.h"
#include "software_shortcuts.h"
#include "texture_uploads.h"

namespace kw::sdl {

namespace {

constexpr std::size_t kKeptConversionBytes = std::size_t{1} << 20;

// What a Texture's deviceHandle holds: one SDL texture per renderer that drew it (the window
// and the offscreen renderer may both draw the same picture).
struct DeviceTextures {
  struct Entry {
    std::weak_ptr<RendererLife> owner;
    const RendererLife* key = nullptr;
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
      if (life->shortcuts) life->shortcuts->forget(e.texture);
      life->live.erase(e.texture);
      SDL_DestroyTexture(e.texture);
    }
    e.texture = nullptr;
  }
};

// Pictures are decoded as RGBA bytes. A renderer on a GPU that takes those as they are gets them
// so: no conversion of every picture on the way up (a few milliseconds of the first frame for
// the splash alone). SDL's software renderer gets the first format it lists with an alpha
// channel, its own, in which its blitters and the shortcuts work.
std::uint32_t chooseFormat(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0) return SDL_PIXELFORMAT_ARGB8888;
  const Uint32* formats = info.texture_formats;
  if ((info.flags & SDL_RENDERER_SOFTWARE) == 0 &&
      std::find(formats, formats + info.num_texture_formats, SDL_PIXELFORMAT_RGBA32) !=
          formats + info.num_texture_formats)
    return SDL_PIXELFORMAT_RGBA32;
  for (Uint32 i = 0; i < info.num_texture_formats; ++i) {
    const Uint32 f = formats[i];
    if (!SDL_ISPIXELFORMAT_FOURCC(f) && SDL_ISPIXELFORMAT_ALPHA(f) && SDL_BYTESPERPIXEL(f) == 4) return f;
  }
  return SDL_PIXELFORMAT_ARGB8888;
}

bool everyPixelOpaque(const Image& image) {
  for (std::size_t i = 3; i < image.rgba.size(); i += 4)
    if (image.rgba[i] != 255) return false;
  return true;
}

}  // namespace

TextureUploads::TextureUploads(SDL_Renderer* renderer, Log* log, RenderStats& stats)
    : renderer_(renderer), log_(log), stats_(stats), life_(std::make_shared<RendererLife>()) {
  format_ = chooseFormat(renderer_);
  life_->layout = channelShifts(format_);
  bool software = false;  // SDL's software renderer, which scales a copy on every draw
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer_, &info) == 0) {
    maxTextureWidth_ = info.max_texture_width;
    maxTextureHeight_ = info.max_texture_height;
    software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  }
  life_->shortcuts = SoftwareShortcuts::forRenderer(renderer_, software, format_, life_->layout, life_->live, stats_);
}

TextureUploads::~TextureUploads() {
  life_->shortcuts.reset();
  for (const auto& [t, state] : life_->live) SDL_DestroyTexture(t);
  life_->live.clear();
}

bool TextureUploads::isUploaded(const Texture& texture) const {
  if (const auto* known = static_cast<const DeviceTextures*>(texture.deviceHandle.get())) {
    for (const auto& e : known->entries) {
      if (e.key == life_.get() && !e.owner.expired()) return true;  // refused ones too: tried once
    }
  }
  return false;
}

SDL_Texture* TextureUploads::deviceTexture(const Texture& texture) {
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

SDL_Texture* TextureUploads::upload(const Texture& texture) {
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
  const int access = life_->shortcuts ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC;
  SDL_Texture* t = SDL_CreateTexture(renderer_, format_, access, image.width, image.height);
  if (!t) {
    if (log_)
      log_->writeOnce("texture failed:" + texture.name, "Cannot upload " + texture.name + ": " + SDL_GetError());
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
bool TextureUploads::fill(SDL_Texture* t, const Image& image) {
  const int sourcePitch = image.width * 4;
  if (format_ == SDL_PIXELFORMAT_RGBA32 && !life_->shortcuts) {
    SDL_UpdateTexture(t, nullptr, image.rgba.data(), sourcePitch);
    return everyPixelOpaque(image);
  }
  if (bool opaque = false; life_->shortcuts && life_->shortcuts->convertInto(t, image, opaque)) return opaque;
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

// The renderer's rooms: the textures, the planner (draw list to plan), the executor (plan to SDL
// calls) and, in the textures' keeping, the software renderer's shortcuts.
struct DrawListRenderer::Rooms {
  Rooms(SDL_Renderer* sdl, Log* log)
      : renderer(sdl),
        uploads(sdl, log, stats),
        planner(uploads, stats, uploads.shortcuts() != nullptr),
        executor(sdl, uploads.states(), stats, uploads.shortcuts()) {}

  void plan(const DrawList& list, const GLView& view, RenderPlan& out) {
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer, &width, &height);
    if (SoftwareShortcuts* shortcuts = uploads.shortcuts()) shortcuts->fitBudgetTo(width, height);
    planner.plan(list, view, width, height, out);
  }

  SDL_Renderer* renderer;
  RenderStats stats;
  TextureUploads uploads;
  RenderPlanner planner;
  PlanExecutor executor;
  RenderPlan frame;
  RenderPlan ahead;  // prepare's
  DrawList aheadList;
};

DrawListRenderer::DrawListRenderer(SDL_Renderer* renderer, Log* log) : rooms_(std::make_unique<Rooms>(renderer, log)) {}

DrawListRenderer::~DrawListRenderer() = default;

void DrawListRenderer::draw(const DrawList& list, const GLView& view, bool clear) {
  rooms_->plan(list, view, rooms_->frame);
  rooms_->executor.execute(rooms_->frame, clear);
}

void planFrame(DrawListRenderer& renderer, const DrawList& list, const GLView& view, RenderPlan& out) {
  renderer.rooms_->plan(list, view, out);
}

void DrawListRenderer::prepare(const DrawList& list, const GLView& view, double seconds) {
  const Uint64 hz = SDL_GetPerformanceFrequency();
  const Uint64 until = SDL_GetPerformanceCounter() + static_cast<Uint64>(seconds * static_cast<double>(hz));
  auto timeLeft = [until] { return SDL_GetPerformanceCounter() < until; };
  // The quads in order up to the first whose picture is still to be uploaded once the time is
  // up: uploading is most of the work, and a frame takes no more of it than its share.
  Rooms& rooms = *rooms_;
  const RenderStats frame = rooms.stats;
  DrawList& part = rooms.aheadList;
  part.clear();
  part.clips = list.clips;
  bool uploaded = false;
  for (const DrawQuad& q : list.quads) {
    if (q.texture && !rooms.uploads.isUploaded(*q.texture)) {
      if (uploaded && !timeLeft()) break;
      rooms.uploads.deviceTexture(*q.texture);
      uploaded = true;
    }
    part.quads.push_back(q);
  }
  rooms.plan(part, view, rooms.ahead);
  rooms.stats = frame;
  if (SoftwareShortcuts* shortcuts = rooms.uploads.shortcuts()) shortcuts->prepare(rooms.ahead, timeLeft);
}

void DrawListRenderer::keepPixels(bool keep) { rooms_->uploads.keepPixels(keep); }

void DrawListRenderer::drawsInto(SDL_Surface* frame) {
  if (SoftwareShortcuts* shortcuts = rooms_->uploads.shortcuts()) shortcuts->drawsInto(frame);
}

const RenderStats& DrawListRenderer::lastFrame() const { return rooms_->stats; }
std::size_t DrawListRenderer::uploadsTotal() const { return rooms_->uploads.uploadsTotal(); }
std::size_t DrawListRenderer::liveTextures() const { return rooms_->uploads.liveTextures(); }
std::uint32_t DrawListRenderer::textureFormat() const { return rooms_->uploads.format(); }
SDL_Renderer* DrawListRenderer::sdlRenderer() const { return rooms_->renderer; }

}  // namespace kw::sdl
