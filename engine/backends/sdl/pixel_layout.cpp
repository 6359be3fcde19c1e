#include "pixel_layout.h"

#include <SDL.h>

namespace kw::sdl {

namespace {

int shiftOf(Uint32 mask) {
  for (int s = 0; s < 32; s += 8)
    if (mask == (Uint32{0xff} << s)) return s;
  return -1;
}

// v / 255 rounded down, for v up to 255 × 255, without a division.
inline std::uint32_t divide255(std::uint32_t v) { return (v + 1 + (v >> 8)) >> 8; }

inline std::uint32_t channel(std::uint32_t pixel, int shift) { return (pixel >> shift) & 0xffu; }

// The loops below are a few times faster with 32-bit multiplies eight at a time, which the
// baseline x86-64 instruction set lacks; there the processor's best version is picked at load.
#if defined(__x86_64__) && defined(__ELF__) && (defined(__GNUC__) || defined(__clang__))
#define KW_PIXEL_LOOP __attribute__((target_clones("avx2", "default")))
#else
#define KW_PIXEL_LOOP
#endif

}  // namespace

std::optional<ChannelShifts> channelShifts(std::uint32_t format) {
  int bpp = 0;
  Uint32 r = 0, g = 0, b = 0, a = 0;
  if (SDL_ISPIXELFORMAT_FOURCC(format) || !SDL_PixelFormatEnumToMasks(format, &bpp, &r, &g, &b, &a) || bpp != 32)
    return std::nullopt;
  const ChannelShifts s{shiftOf(r), shiftOf(g), shiftOf(b), shiftOf(a)};
  if (s.r < 0 || s.g < 0 || s.b < 0 || s.a < 0) return std::nullopt;
  return s;
}

KW_PIXEL_LOOP bool convertRgbaRows(const std::uint8_t* from, int fromPitch, std::uint8_t* to, int toPitch, int width,
                                   int height, const ChannelShifts& layout) {
  const ChannelShifts at = layout;  // copied so that the compiler need not read it again after every store
  std::uint32_t alphas = 0xff;
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* in = from + static_cast<std::ptrdiff_t>(fromPitch) * y;
    auto* out = reinterpret_cast<std::uint32_t*>(to + static_cast<std::ptrdiff_t>(toPitch) * y);
    for (int x = 0; x < width; ++x, in += 4) {
      out[x] = std::uint32_t{in[0]} << at.r | std::uint32_t{in[1]} << at.g | std::uint32_t{in[2]} << at.b |
               std::uint32_t{in[3]} << at.a;
      alphas &= in[3];
    }
  }
  return alphas == 0xff;
}

namespace {

// One pixel of a fade: only the alpha changes.
struct Fade {
  std::uint32_t keep, a;
  int at;
  std::uint32_t operator()(std::uint32_t p) const { return (p & keep) | divide255(channel(p, at) * a) << at; }
};

struct Tint {
  std::uint32_t r, g, b, a;
  ChannelShifts at;
  std::uint32_t operator()(std::uint32_t p) const {
    return divide255(channel(p, at.r) * r) << at.r | divide255(channel(p, at.g) * g) << at.g |
           divide255(channel(p, at.b) * b) << at.b | divide255(channel(p, at.a) * a) << at.a;
  }
};

// Rows rewritten pixel by pixel; in place with one pointer, so that the compiler need not
// guard the vector loop against rows that overlap.
template <class Op>
inline void eachPixel(const std::uint8_t* from, int fromPitch, std::uint8_t* to, int toPitch, int width, int height,
                      Op op) {
  for (int y = 0; y < height; ++y) {
    auto* out = reinterpret_cast<std::uint32_t*>(to + static_cast<std::ptrdiff_t>(toPitch) * y);
    const auto* in = reinterpret_cast<const std::uint32_t*>(from + static_cast<std::ptrdiff_t>(fromPitch) * y);
    if (in == out) {
      for (int x = 0; x < width; ++x) out[x] = op(out[x]);
    } else {
      for (int x = 0; x < width; ++x) out[x] = op(in[x]);
    }
  }
}

}  // namespace

KW_PIXEL_LOOP void modulateRows(const std::uint8_t* from, int fromPitch, std::uint8_t* to, int toPitch, int width,
                                int height, Color4B color, const ChannelShifts& layout) {
  if (color.r == 255 && color.g == 255 && color.b == 255) {
    const Fade fade{~(std::uint32_t{0xff} << layout.a), color.a, layout.a};
    eachPixel(from, fromPitch, to, toPitch, width, height, fade);
  } else {
    const Tint tint{color.r, color.g, color.b, color.a, layout};
    eachPixel(from, fromPitch, to, toPitch, width, height, tint);
  }
}

namespace {

inline std::uint32_t blendChannel(std::uint32_t s, std::uint32_t d, int shift, std::uint32_t a) {
  return ((channel(s, shift) * a >> 8) + (channel(d, shift) * (255 - a) >> 8)) << shift;
}

// One pixel of `s` blended over `d` with alpha `a`, as SDL's blitter does it.
inline std::uint32_t blendPixel(std::uint32_t s, std::uint32_t d, std::uint32_t a) {
  const std::uint32_t blended = blendChannel(s, d, 0, a) | blendChannel(s, d, 8, a) | blendChannel(s, d, 16, a) |
                                ((a * 255 >> 8) + ((d >> 24) * (255 - a) >> 8)) << 24;
  return a == 0 ? d : a == 255 ? (s & 0xffffffu) | 0xff000000u : blended;
}

}  // namespace

KW_PIXEL_LOOP void blendFadedRows(const std::uint8_t* from, int fromPitch, std::uint8_t* to, int toPitch, int width,
                                  int height, std::uint8_t alpha) {
  const std::uint32_t fade = alpha;
  for (int y = 0; y < height; ++y) {
    const auto* in = reinterpret_cast<const std::uint32_t*>(from + static_cast<std::ptrdiff_t>(fromPitch) * y);
    auto* out = reinterpret_cast<std::uint32_t*>(to + static_cast<std::ptrdiff_t>(toPitch) * y);
    for (int x = 0; x < width; ++x) out[x] = blendPixel(in[x], out[x], divide255((in[x] >> 24) * fade));
  }
}

KW_PIXEL_LOOP void blendRows(const std::uint8_t* from, int fromPitch, std::uint8_t* to, int toPitch, int width,
                             int height) {
  for (int y = 0; y < height; ++y) {
    const auto* in = reinterpret_cast<const std::uint32_t*>(from + static_cast<std::ptrdiff_t>(fromPitch) * y);
    auto* out = reinterpret_cast<std::uint32_t*>(to + static_cast<std::ptrdiff_t>(toPitch) * y);
    for (int x = 0; x < width; ++x) out[x] = blendPixel(in[x], out[x], in[x] >> 24);
  }
}

}  // namespace kw::sdl
