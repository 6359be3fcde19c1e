#pragma once

#include <sys/types.h>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace kw {

// The write(2) call that puts bytes in a file; tests put one in its place that fails part way,
// as a full disk does.
using WriteCall = std::function<ssize_t(int fd, const char* data, std::size_t size)>;

// Puts `bytes` in the place of `path`, whole or not at all: written with checked writes to a
// fresh temporary file in the same folder, synced, and renamed over `path` (through a link, onto
// the file it names). A path that names something other than a regular file (a folder, a device
// such as /dev/full, a pipe) is refused. False and a message when a step fails; the temporary
// file is gone again then and `path` is as it was. `write` empty: the real write(2).
bool replaceFileWith(const std::filesystem::path& path, std::string_view bytes, std::string& error,
                     const WriteCall& write = {});

}  // namespace kw
