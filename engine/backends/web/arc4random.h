#pragma once

// The C library of the web build has no arc4random; the web backend supplies one (from the
// browser's cryptographic source) so the engine's system random source builds unchanged.
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif
uint32_t arc4random(void);
#ifdef __cplusplus
}
#endif
