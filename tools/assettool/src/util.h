// Small helpers shared by the asset tool: hashing, files, child processes, a thread pool.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace at {

namespace fs = std::filesystem;

// 64-bit FNV-1a, fed piece by piece. Stable across runs and machines.
class Hasher {
 public:
  Hasher& add(std::string_view s);
  Hasher& add(std::int64_t v);
  Hasher& addDouble(double v);
  Hasher& addFile(const fs::path& p);  // contents; a missing file hashes as a marker
  std::uint64_t value() const { return h_; }
  std::string hex() const;

 private:
  std::uint64_t h_ = 1469598103934665603ULL;
};

std::string readFile(const fs::path& p);
// Writes through a temporary file in the same folder and renames it into place.
void writeFileAtomic(const fs::path& p, std::string_view data);
void ensureParent(const fs::path& p);

// Runs a program (looked up in PATH) with the given arguments, no shell. Returns the exit code,
// or -1 when it could not be started. Standard output and error go to `logFile` when given.
int runProgram(const std::vector<std::string>& argv, const fs::path& logFile = {});
bool haveProgram(const std::string& name);

std::vector<std::string> split(std::string_view s, char sep);
std::string trim(std::string_view s);
std::string toLower(std::string_view s);
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Runs tasks on n threads; run() returns when every task has finished. Exceptions thrown by
// tasks are collected and reported as failures.
class ThreadPool {
 public:
  explicit ThreadPool(unsigned threads) : threads_(threads == 0 ? 1 : threads) {}
  // Returns the number of failed tasks; messages go to `errors`.
  std::size_t run(const std::vector<std::function<void()>>& tasks, std::vector<std::string>& errors);

 private:
  unsigned threads_;
};

}  // namespace at
