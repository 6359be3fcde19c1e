#include "crash_report.h"

#include <unistd.h>
#include <csignal>
#include <cstring>

namespace kwmonkey {

namespace {

char prefix[512];
volatile std::sig_atomic_t currentStep = 0;

void put(const char* text) {
  const std::size_t n = std::strlen(text);
  if (write(STDERR_FILENO, text, n) < 0) return;
}

void putNumber(long value) {
  char digits[24];
  int i = static_cast<int>(sizeof digits) - 1;
  digits[i] = '\0';
  if (value == 0) digits[--i] = '0';
  while (value > 0 && i > 0) {
    digits[--i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  put(digits + i);
}

extern "C" void onFatalSignal(int signal) {
  put("\nmonkey: the game crashed (signal ");
  putNumber(signal);
  put(") at step ");
  putNumber(static_cast<long>(currentStep));
  put("\nreplay: ");
  put(prefix);
  putNumber(static_cast<long>(currentStep));
  put("\n");
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

}  // namespace

void installCrashReport(const std::string& replayPrefix) {
  std::strncpy(prefix, replayPrefix.c_str(), sizeof prefix - 1);
  for (int s : {SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS}) std::signal(s, onFatalSignal);
}

void setCrashStep(long step) { currentStep = static_cast<std::sig_atomic_t>(step); }

}  // namespace kwmonkey
