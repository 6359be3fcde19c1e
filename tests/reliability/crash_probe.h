#pragma once

#include <string>

namespace kwreliability {

// Where the crash child is when it is killed, as it announces on its shared probe. Every
// file-system step has a value while it runs and one (its value + kAfter) once it returned.
enum class CrashStep : int {
  NotStarted = 0,
  Starting = 1,  // before the engine is made
  Idle = 2,      // between saves (the game's own code)
  Launching = 3,
  Read = 10,
  Exists,
  CreateDirectories,
  Create,
  Write,
  Sync,
  Close,
  Rename,
  SyncDirectory,
  Remove,
  RemoveStaleTemporaries,
};

inline constexpr int kAfter = 100;

inline CrashStep after(CrashStep step) { return static_cast<CrashStep>(static_cast<int>(step) + kAfter); }

inline std::string crashStepName(int value) {
  const bool done = value >= kAfter;
  switch (static_cast<CrashStep>(done ? value - kAfter : value)) {
    case CrashStep::NotStarted: return "not started";
    case CrashStep::Starting: return "starting";
    case CrashStep::Idle: return "between saves";
    case CrashStep::Launching: return "launching";
    case CrashStep::Read: return done ? "after read" : "in read";
    case CrashStep::Exists: return done ? "after exists" : "in exists";
    case CrashStep::CreateDirectories: return done ? "after createDirectories" : "in createDirectories";
    case CrashStep::Create: return done ? "after create" : "in create";
    case CrashStep::Write: return done ? "after write" : "in write";
    case CrashStep::Sync: return done ? "after sync" : "in sync";
    case CrashStep::Close: return done ? "after close" : "in close";
    case CrashStep::Rename: return done ? "after rename" : "in rename";
    case CrashStep::SyncDirectory: return done ? "after syncDirectory" : "in syncDirectory";
    case CrashStep::Remove: return done ? "after remove" : "in remove";
    case CrashStep::RemoveStaleTemporaries: return done ? "after removeStaleTemporaries" : "in removeStaleTemporaries";
  }
  return "unknown " + std::to_string(value);
}

// True for the points inside a save, from creating the folder to syncing it.
inline bool isSaveStep(int value) {
  const int v = value >= kAfter ? value - kAfter : value;
  return v >= static_cast<int>(CrashStep::CreateDirectories) && v <= static_cast<int>(CrashStep::SyncDirectory);
}

}  // namespace kwreliability
