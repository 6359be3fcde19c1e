/*
 * Queues log lines in order; the 257th held line sends the whole queue out.
 */
#include "held_log.h"

namespace kw::web {

void HeldLog::write(const std::string& line) {
  held_.push_back(line);
  if (held_.size() > kMostHeld) release();
}

void HeldLog::release() {
  while (!held_.empty()) {
    console_->write(held_.front());
    held_.pop_front();
  }
}

}  // namespace kw::web
