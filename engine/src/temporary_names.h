#pragma once

#include <sys/types.h>
#include <optional>
#include <string>

namespace kw::temporary_names {

// "<file>.tmp-<pid>-<six letters or digits>": the writer's process id says, after a crash,
// whether the save that made it can still finish; the letters keep two saves of one process
// apart.
std::string make(const std::string& fileName, pid_t writer);

// The writer of `candidate` when it is a name make() gives for `fileName`.
std::optional<pid_t> writerOf(const std::string& fileName, const std::string& candidate);

}  // namespace kw::temporary_names
