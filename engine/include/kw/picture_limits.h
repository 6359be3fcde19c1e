#pragma once

#include <cstdint>
#include <string>

namespace kw {

// The largest picture the game decodes; far beyond any picture of the content (the largest is a
// 2732×2048 background) and small enough that decoding one costs at most 64 MB. The content
// audit holds the pack to the same limits.
inline constexpr std::uint32_t kMaxPictureSide = 8192;
inline constexpr std::uint64_t kMaxPicturePixels = 16ULL * 1024 * 1024;

inline bool pictureSizeAllowed(std::uint32_t width, std::uint32_t height) {
  return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
         std::uint64_t{width} * height <= kMaxPicturePixels;
}

// Why a picture of that size is refused, for the log.
inline std::string pictureTooLargeReason(std::uint32_t width, std::uint32_t height) {
  return "it declares " + std::to_string(width) + "x" + std::to_string(height) + " pixels, more than " +
         std::to_string(kMaxPictureSide) + " a side or " + std::to_string(kMaxPicturePixels / (1024 * 1024)) +
         " megapixels";
}

}  // namespace kw
