#include "kw/headless/driver.h"

#include <cstdio>
#include <iostream>
#include <variant>

#include "kw/headless/driver_command.h"
#include "kw/headless/line_reader.h"
#include "kw/scene.h"

namespace kw::headless {

using nlohmann::json;

namespace {

json ok() { return {{"ok", true}}; }
json error(const std::string& message) { return {{"ok", false}, {"error", message}}; }

}  // namespace

Driver::Driver(DriverOptions options, const AppFactory& makeApp, std::unique_ptr<Screenshooter> screenshots)
    : screenshots_(std::move(screenshots)) {
  HeadlessOptions h;
  h.frame = options.frame;
  h.seed = options.seed;
  h.dataDir = options.dataDir;
  h.resourceRoot = options.resources;
  runtime_ = std::make_unique<HeadlessRuntime>(h);
  app_ = makeApp(options);
  if (app_) runtime_->launch(*app_);
}

Driver::~Driver() {
  // The application's objects go before the engine they live in.
  runtime_.reset();
  app_.reset();
}

json Driver::handle(const std::string& line) {
  json reply = answer(line);
  if (ended()) reply["ended"] = true;
  return reply;
}

bool Driver::ended() const { return runtime_->engine().director().hasEnded(); }

json Driver::answer(const std::string& line) {
  const ParsedCommand parsed = parseDriverCommand(line);
  if (const auto* refused = std::get_if<CommandError>(&parsed)) return error(refused->message);
  const DriverCommand& command = std::get<DriverCommand>(parsed);
  // What happened up to the end stays readable; nothing else has a game to act on.
  if (ended() && !std::holds_alternative<command::Events>(command) &&
      !std::holds_alternative<command::Store>(command) && !std::holds_alternative<command::Quit>(command))
    return error("the game has ended; only events, store and quit are answered");
  try {
    return std::visit([this](const auto& c) { return run(c); }, command);
  } catch (const std::exception& e) {
    return error(std::string("command failed: ") + e.what());
  }
}

json Driver::run(const command::Advance& c) {
  runtime_->advance(c.seconds);
  json reply = ok();
  reply["time"] = runtime_->time();
  return reply;
}

json Driver::run(const command::Touch& c) {
  runtime_->touch(c.phase, c.at, c.id);
  return ok();
}

json Driver::run(const command::Tap& c) {
  runtime_->tap(c.at);
  return ok();
}

json Driver::run(const command::Drag& c) {
  runtime_->drag(c.from, c.to, c.seconds);
  return ok();
}

json Driver::run(const command::Key& c) {
  runtime_->key(c.code);
  return ok();
}

json Driver::run(const command::Tree&) {
  json reply = ok();
  Director& d = runtime_->engine().director();
  reply["transitioning"] = d.isTransitioning();
  json node = nullptr;
  if (Scene* scene = d.runningScene()) scene->describe(node);
  reply["tree"] = std::move(node);
  return reply;
}

json Driver::run(const command::Events&) {
  json reply = ok();
  reply["events"] = runtime_->events().take();
  return reply;
}

json Driver::run(const command::Store&) {
  json reply = ok();
  reply["values"] = json::object();
  for (const auto& [k, v] : runtime_->engine().store().values()) reply["values"][k] = v;
  return reply;
}

json Driver::run(const command::Random& c) {
  for (auto v : c.values) runtime_->engine().random().push(v);
  return ok();
}

json Driver::run(const command::Screenshot& c) {
  if (!screenshots_) return error("screenshots are not available in this build");
  int w = 0, h = 0;
  std::string message;
  if (!screenshots_->capture(runtime_->engine(), c.path, w, h, message)) return error(message);
  json reply = ok();
  reply["width"] = w;
  reply["height"] = h;
  return reply;
}

json Driver::run(const command::Quit&) {
  runtime_->engine().store().flush();
  finished_ = true;
  return ok();
}

int runDriver(Driver& driver, std::istream& in, std::ostream& out) {
  std::string line;
  // One byte more than a command may hold, so that a longer line is still seen to be too long.
  while (!driver.finished() && readLineKeeping(in, kMaxDriverLineBytes + 1, line)) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    out << driver.handle(line).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n' << std::flush;
    if (!out) {
      // Whoever reads the replies would be left waiting for answers that never come.
      std::fprintf(stderr, "driver: a reply could not be written (standard output closed or full); stopping\n");
      return 1;
    }
  }
  return 0;
}

}  // namespace kw::headless
