#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "harness/game_session.h"

namespace kwmonkey {

// One launch of the game: the harness's session on the monkey's seed, launched at once.
// Launches share the data folder, so the stored counters carry over from one to the next as
// they do on a device.
class GameSession : public kwharness::GameSession {
 public:
  GameSession(std::uint64_t seed, const std::filesystem::path& dataDir, const std::filesystem::path& resources,
              std::shared_ptr<kw::ImageDecoder> images)
      : kwharness::GameSession(options(seed, dataDir, resources, std::move(images))) {
    launch();
  }

 private:
  static kwharness::SessionOptions options(std::uint64_t seed, const std::filesystem::path& dataDir,
                                           const std::filesystem::path& resources,
                                           std::shared_ptr<kw::ImageDecoder> images) {
    kwharness::SessionOptions o;
    o.seed = seed;
    o.dataDir = dataDir;
    o.resources = resources;
    o.images = std::move(images);
    return o;
  }
};

}  // namespace kwmonkey
