#pragma once

#include <cstdint>

namespace kinderwink {

// Reads the stored integer at `key`, writes next(value) and saves the store at once.
void advanceStoredCounter(const char* key, std::int32_t (*next)(std::int32_t));

// v + 1 without overflow: a stored value is whatever the file said, INT32_MAX included, and
// wraps round as the device's arithmetic would.
std::int32_t successor(std::int32_t v);

}  // namespace kinderwink
