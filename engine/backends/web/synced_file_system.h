#pragma once

#include <functional>
#include <memory>

#include "kw/file_system.h"

namespace kw::web {

// The in-memory file system of the page, whose folders the page keeps in the browser's
// storage: where a desktop save syncs its folder to the disk, this one has the page write the
// folder out (the save is durable once that has finished).
std::unique_ptr<FileSystem> makeSyncedFileSystem(std::function<void()> syncFolder);

}  // namespace kw::web
