#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "kw/application.h"
#include "kw/headless/driver_command.h"
#include "kw/headless/headless_runtime.h"

namespace kw::headless {

struct DriverOptions {
  Size frame{1280, 720};
  std::uint64_t seed = 1;
  std::filesystem::path dataDir;  // empty: a fresh temporary folder
  std::filesystem::path resources;
  bool soundOff = false;
};

// Writes the current frame as a PNG; supplied by a build that can draw offscreen.
class Screenshooter {
 public:
  virtual ~Screenshooter() = default;
  // False and a message when the picture could not be written.
  virtual bool capture(Engine& engine, const std::string& path, int& width, int& height, std::string& error) = 0;
};

using AppFactory = std::function<std::unique_ptr<Application>(const DriverOptions&)>;

// The automation driver: one JSON command per line in, one JSON reply per line out. A bad line
// gets an error reply and the driver goes on. Once the game has ended every reply says so, and
// only what can still be read (events, the store) and quit are answered.
class Driver {
 public:
  Driver(DriverOptions options, const AppFactory& makeApp, std::unique_ptr<Screenshooter> screenshots = nullptr);
  ~Driver();

  // The reply to one line of input.
  nlohmann::json handle(const std::string& line);
  // True once `quit` was handled.
  bool finished() const { return finished_; }
  // True once the game has ended itself (the back key on the main menu).
  bool ended() const;
  HeadlessRuntime& runtime() { return *runtime_; }

 private:
  nlohmann::json answer(const std::string& line);
  nlohmann::json run(const command::Advance& c);
  nlohmann::json run(const command::Touch& c);
  nlohmann::json run(const command::Tap& c);
  nlohmann::json run(const command::Drag& c);
  nlohmann::json run(const command::Key& c);
  nlohmann::json run(const command::Tree& c);
  nlohmann::json run(const command::Events& c);
  nlohmann::json run(const command::Store& c);
  nlohmann::json run(const command::Random& c);
  nlohmann::json run(const command::Screenshot& c);
  nlohmann::json run(const command::Quit& c);

  std::unique_ptr<HeadlessRuntime> runtime_;
  std::unique_ptr<Application> app_;
  std::unique_ptr<Screenshooter> screenshots_;
  bool finished_ = false;
};

// Reads commands until the input ends or `quit`; returns the exit status, 0 unless a reply could
// not be written.
int runDriver(Driver& driver, std::istream& in, std::ostream& out);

}  // namespace kw::headless
