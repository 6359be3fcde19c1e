#include <unistd.h>  // getentropy: crypto.getRandomValues in a browser

#include <cstdlib>

#include "arc4random.h"

extern "C" uint32_t arc4random(void) {
  uint32_t value = 0;
  // Only fails for requests over 256 bytes; a browser without a cryptographic source cannot
  // run the page at all.
  if (getentropy(&value, sizeof value) != 0) std::abort();
  return value;
}
