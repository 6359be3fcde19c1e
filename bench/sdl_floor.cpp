/*
 * Replays recorded render plans using textures of its own. Recording gives each distinct picture
 * one slot and notes, for each command, which slot it uses; replaying looks the slot up, brings
 * its tint up to date and issues the call. Plans and slot lists are kept side by side under the
 * same frame number, and slots are numbered in order of first use across all frames.
 */
#include "sdl_floor.h"

#include <stdexcept>
#include <string>

#include "kw/texture.h"
#include "plain_render_call.h"

namespace kwbench {

SdlFloor::SdlFloor(SDL_Renderer* renderer, std::uint32_t format) : renderer_(renderer), format_(format) {}

SdlFloor::~SdlFloor() {
  // The renderer must still exist here, since the textures belong to it.
  for (const Modulation& m : modulations_) SDL_DestroyTexture(m.texture);
}

SDL_Texture* SdlFloor::copyOf(const kw::Image& image, const std::string& name) {
  SDL_Texture* t = SDL_CreateTexture(renderer_, format_, SDL_TEXTUREACCESS_STATIC, image.width, image.height);
  if (!t) throw std::runtime_error("cannot copy " + name + " for the floor: " + SDL_GetError());
  const int pitch = image.width * static_cast<int>(SDL_BYTESPERPIXEL(format_));
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(pitch) * static_cast<std::size_t>(image.height));
  SDL_ConvertPixels(image.width, image.height, SDL_PIXELFORMAT_RGBA32, image.rgba.data(), image.width * 4, format_,
                    pixels.data(), pitch);
  SDL_UpdateTexture(t, nullptr, pixels.data(), pitch);
  // Blend and scale modes are set once here and not for each call; only the colour and alpha
  // modulation changes in replay.
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  return t;
}

void SdlFloor::record(const kw::sdl::RenderPlan& plan) {
  // Stays -1 for a command without a texture, which replay then passes on with a null one.
  std::vector<int> slots(plan.commands.size(), -1);
  for (std::size_t i = 0; i < plan.commands.size(); ++i) {
    const kw::sdl::RenderCommand& c = plan.commands[i];
    if (!c.texture) continue;
    std::shared_ptr<const kw::Image> pixels = c.picture ? c.picture->pixels() : nullptr;
    if (!pixels) throw std::runtime_error("a textured call without its picture");
    auto known = slotOf_.find(pixels.get());
    if (known == slotOf_.end()) {
      // The size before the push is the index the new entry will get: with three slots in use, the
      // fourth picture gets slot 3.
      known = slotOf_.emplace(pixels.get(), static_cast<int>(modulations_.size())).first;
      modulations_.push_back({copyOf(*pixels, c.picture->name)});
      pictures_.push_back(std::move(pixels));
    }
    slots[i] = known->second;
  }
  frames_.push_back(plan);
  slots_.push_back(std::move(slots));
}

void SdlFloor::modulate(Modulation& m, kw::Color4B color) {
  // The stored colour mirrors what the texture holds, so repeated tints cost no SDL calls.
  // Changing a texture's modulation anywhere else would make this skip wrong.
  if (m.r == color.r && m.g == color.g && m.b == color.b && m.a == color.a) return;
  m.r = color.r, m.g = color.g, m.b = color.b, m.a = color.a;
  SDL_SetTextureColorMod(m.texture, color.r, color.g, color.b);
  SDL_SetTextureAlphaMod(m.texture, color.a);
}

void SdlFloor::replay(std::size_t frame) {
  const kw::sdl::RenderPlan& plan = frames_.at(frame);
  // Needs no range check of its own: at() above has thrown for a bad number, and both lists grow
  // together.
  const std::vector<int>& slots = slots_[frame];
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  for (std::size_t i = 0; i < plan.commands.size(); ++i) {
    const kw::sdl::RenderCommand& c = plan.commands[i];
    SDL_Texture* texture = nullptr;
    if (slots[i] >= 0) {
      Modulation& m = modulations_[static_cast<std::size_t>(slots[i])];
      modulate(m, c.color);
      texture = m.texture;
    }
    kwtest::makePlainCall(renderer_, c, plan, texture);
  }
  SDL_RenderSetClipRect(renderer_, nullptr);
  // Carries out calls still queued by batching, so their cost falls inside the replay.
  SDL_RenderFlush(renderer_);
}

}  // namespace kwbench
