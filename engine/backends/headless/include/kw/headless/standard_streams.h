#pragma once

#include <string>

namespace kw::headless {

// Makes the process's standard streams fit for the driver before anything else is opened. A
// closed standard input or error gets /dev/null in its place, so that no file opened later takes
// its number and is read as commands or written with log lines; SIGPIPE is ignored, so that a
// reader that went away shows as a reply that could not be written. False, with the reason, when
// standard output is closed: the replies would have nowhere to go.
bool prepareStandardStreams(std::string& error);

}  // namespace kw::headless
