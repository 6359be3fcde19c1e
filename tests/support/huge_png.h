#pragma once

#include <cstdint>
#include <string>

namespace kwtest {

// A complete, valid PNG of the given size, one bit of grey a pixel, every pixel black: small on
// disk (about a thousandth of its pixels) however large it declares itself.
std::string blackPng(std::uint32_t width, std::uint32_t height);

}  // namespace kwtest
