#pragma once

namespace kw {

// Has the C library give every large block (a decoded picture, a texture) straight back to the
// system when it is freed, so the program's resident size follows the screens it shows instead
// of keeping the high-water mark of every screen since the start. Call once, early in main (a
// window's program calls it once its first frame is out: see src/main.cpp).
void returnLargeBlocksToTheSystem();

}  // namespace kw
