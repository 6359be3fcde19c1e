#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "kw/headless/headless_runtime.h"

namespace kwharness {

// What the runtime recorded since the last take (every take empties it), oldest first; only the
// events of `kind` ("audio", "scene", "host", "store", "log", ...) when one is given.
std::vector<nlohmann::json> takeEvents(kw::headless::HeadlessRuntime& runtime, const std::string& kind = "");
// The paths of the effects played among `events`, in order.
std::vector<std::string> effectPaths(const std::vector<nlohmann::json>& events);
// The log lines among `events` that start with `prefix`, in order.
std::vector<std::string> logLines(const std::vector<nlohmann::json>& events, const std::string& prefix = "");

}  // namespace kwharness
