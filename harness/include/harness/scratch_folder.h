#pragma once

#include <filesystem>
#include <string>

namespace kwharness {

// A fresh folder under the system's temporary folder, removed with everything in it when the
// object goes. Throws std::runtime_error when no folder can be made.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& prefix = "kinderwink");
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace kwharness
