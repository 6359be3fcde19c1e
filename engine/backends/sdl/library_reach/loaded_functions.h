#pragma once

#include <SDL.h>

#include <mutex>
#include <string>

namespace kw::sdl {

// A shared library loaded at run time and the functions taken from it by name, for filling a
// table of them. The library is never unloaded: threads may still be in it at exit.
class LoadedFunctions {
 public:
  explicit LoadedFunctions(const char* file) : file_(file), handle_(SDL_LoadObject(file)) {
    if (!handle_) error_ = std::string("cannot load ") + file + " (" + SDL_GetError() + ")";
  }

  template <class Function>
  void take(const char* name, Function& out) {
    out = nullptr;
    if (!handle_) return;
    out = reinterpret_cast<Function>(SDL_LoadFunction(handle_, name));
    if (!out && error_.empty()) error_ = std::string(file_) + " has no " + name + " (too old a version?)";
  }

  // True when the library and every function taken were found; otherwise `error` says which
  // was not, and the library is let go of (nothing of it will be called).
  bool complete(std::string& error) {
    if (error_.empty()) return true;
    error = error_;
    if (handle_) SDL_UnloadObject(handle_);
    handle_ = nullptr;
    return false;
  }

 private:
  const char* file_;
  void* handle_;
  std::string error_;
};

// The table `load` fills from `file`, loaded once for the process, whoever asks first.
template <class Table>
bool reachOnce(const char* file, bool (*load)(const char*, Table&, std::string&), Table& table, std::string& error) {
  static std::once_flag once;
  static Table loaded;
  static std::string why;
  static bool found = false;
  std::call_once(once, [&] { found = load(file, loaded, why); });
  if (!found) {
    error = why;
    return false;
  }
  table = loaded;
  return true;
}

}  // namespace kw::sdl
