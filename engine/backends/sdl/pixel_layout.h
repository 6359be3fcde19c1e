#pragma once

#include <cstdint>
#include <optional>

#include "kw/draw_list.h"

namespace kw::sdl {

// Where the four 8-bit channels of a 32-bit pixel format lie, as shifts within the pixel.
struct ChannelShifts {
  int r = 0, g = 0, b = 0, a = 0;
};

// The shifts of a 32-bit format with four 8-bit channels; nothing for any other format.
std::optional<ChannelShifts> channelShifts(std::uint32_t format);

// RGBA bytes (R, G, B, A in memory order) rewritten as pixels of the layout `to`; rows of
// `width` pixels, `height` of them. True when every pixel is opaque.
bool convertRgbaRows(const std::uint8_t* from, int fromPitch, std::uint8_t* to, int toPitch, int width, int height,
                     const ChannelShifts& layout);

// Pixels multiplied by a colour as SDL's software blitters modulate them (each channel times
// the colour's, divided by 255 and rounded down), so that blending the result without
// modulation gives what blending the original with it would. `from` and `to` may be the same.
void modulateRows(const std::uint8_t* from, int fromPitch, std::uint8_t* to, int toPitch, int width, int height,
                  Color4B color, const ChannelShifts& layout);

// Pixels faded to `alpha` (as modulateRows would) blended over `to` exactly as SDL's software
// blitter blends 32-bit pixels of alpha: the colour channels and the alpha alike,
// c = (s × a >> 8) + (d × (255 − a) >> 8), an opaque pixel copied, a clear one left out. For
// layouts with the alpha at the top (shift 24).
void blendFadedRows(const std::uint8_t* from, int fromPitch, std::uint8_t* to, int toPitch, int width, int height,
                    std::uint8_t alpha);
// The same blending at full strength: what SDL's blitter does for a plain blended copy.
void blendRows(const std::uint8_t* from, int fromPitch, std::uint8_t* to, int toPitch, int width, int height);

}  // namespace kw::sdl
