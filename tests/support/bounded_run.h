#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace kwtest {

// One run of a program: given its standard input, read to the end of its output, and killed
// if it has not ended by the deadline (so that a program that hangs fails the test instead of
// blocking it).
struct BoundedRun {
  bool timedOut = false;
  int exitCode = -1;  // -1 when it did not exit normally
  std::string out;
  std::string err;
  double seconds = 0;
};

BoundedRun runBounded(const std::vector<std::string>& args, const std::string& input, std::chrono::seconds deadline);

}  // namespace kwtest
