#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace kwtest {

// The real kinderwink executable in driver mode, spoken to through its standard input and output.
class DriverProcess {
 public:
  // `stderrFile` not empty: the driver's standard error (its log) goes to that file.
  explicit DriverProcess(const std::vector<std::string>& extraArgs = {}, const std::string& stderrFile = "");
  ~DriverProcess();
  DriverProcess(const DriverProcess&) = delete;
  DriverProcess& operator=(const DriverProcess&) = delete;

  // Sends one line and reads one reply line.
  nlohmann::json send(const std::string& line);
  nlohmann::json send(const nlohmann::json& command) { return send(command.dump()); }
  // Closes standard input and waits; the exit status, or -1 when it did not exit normally.
  int wait();
  // The most memory the driver has held so far (its peak resident size), in kilobytes.
  long peakResidentKilobytes() const;

 private:
  int pid_ = -1;
  int toChild_ = -1;
  int fromChild_ = -1;
  std::string buffer_;
};

// Where a driver's replies go when they cannot be written.
enum class UnwritableReplies {
  FullDevice,  // standard output is /dev/full
  Closed,      // standard output is closed
  NoReader,    // a pipe whose reading end is closed
};

// Runs the driver with `input` on its standard input and its replies sent `where`; the exit
// status, or -1 when it did not exit normally.
int runDriverWithUnwritableReplies(const std::string& input, UnwritableReplies where);

}  // namespace kwtest
