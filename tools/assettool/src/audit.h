// The audit: every file the game can ask for must be in the asset folder and readable.
#pragma once

#include <string>
#include <vector>

#include "util.h"

namespace at {

// Every path below the asset folder that the game's screens name, built from their patterns.
// Kept apart from the generator on purpose: it is the game's view of the pack.
std::vector<std::string> expectedPaths();

// Checks the files; prints the problems and returns the exit code (0 when all is well). The
// figures measured on every sound go to `mixReport` as a table when it is given.
int runAudit(const fs::path& assetDir, unsigned threads, const fs::path& mixReport = {});

}  // namespace at
