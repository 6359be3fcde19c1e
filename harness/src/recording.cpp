#include "harness/recording.h"

namespace kwharness {

std::vector<nlohmann::json> takeEvents(kw::headless::HeadlessRuntime& runtime, const std::string& kind) {
  std::vector<nlohmann::json> out;
  for (auto& e : runtime.events().take())
    if (kind.empty() || e.value("kind", "") == kind) out.push_back(std::move(e));
  return out;
}

std::vector<std::string> effectPaths(const std::vector<nlohmann::json>& events) {
  std::vector<std::string> out;
  for (const auto& e : events)
    if (e.value("kind", "") == "audio" && e.value("op", "") == "effect") out.push_back(e["path"]);
  return out;
}

std::vector<std::string> logLines(const std::vector<nlohmann::json>& events, const std::string& prefix) {
  std::vector<std::string> out;
  for (const auto& e : events) {
    if (e.value("kind", "") != "log") continue;
    const std::string line = e.value("line", "");
    if (line.starts_with(prefix)) out.push_back(line);
  }
  return out;
}

}  // namespace kwharness
