#pragma once

#include <deque>
#include <memory>
#include <string>

#include "kw/log.h"

namespace kw::web {

// The page's log, whose lines go to the browser's console (a few milliseconds for a handful of
// lines, more with developer tools attached) only when the frame loop lets them out: in a frame
// with time to spare, or as the page goes to the background or ends. The engine's event stream
// still gets each line as it is written.
class HeldLog final : public Log {
 public:
  explicit HeldLog(std::unique_ptr<Log> console) : console_(std::move(console)) {}
  ~HeldLog() override { release(); }
  HeldLog(const HeldLog&) = delete;
  HeldLog& operator=(const HeldLog&) = delete;

  void write(const std::string& line) override;
  // Writes the lines held so far to the console, in order.
  void release();

 private:
  // Lines held past this many go out at once, so that a page whose frames are all busy does
  // not hold them without bound.
  static constexpr std::size_t kMostHeld = 256;

  std::unique_ptr<Log> console_;
  std::deque<std::string> held_;
};

}  // namespace kw::web
