#include "kw/engine.h"

#include <stdexcept>

#include "kw/outside_text.h"

namespace kw {

namespace {
thread_local Engine* currentEngine = nullptr;

// Every diagnostic line goes to the platform log and into the event log, on one line and fit
// for a terminal whatever outside text (a file name, an address, a title) it carries.
class TeeLog final : public Log {
 public:
  TeeLog(Log& platform, EventLog& events) : platform_(platform), events_(events) {}
  void write(const std::string& line) override {
    const std::string shown = printable(line);
    platform_.write(shown);
    events_.record({{"kind", "log"}, {"line", shown}});
  }

 private:
  Log& platform_;
  EventLog& events_;
};

template <class T>
void require(const std::unique_ptr<T>& p, const char* what) {
  if (!p) throw std::invalid_argument(std::string("Engine needs a backend for ") + what);
}
}  // namespace

Engine::Engine(EngineBackends backends) : backends_(std::move(backends)) {
  require(backends_.log, "the log");
  require(backends_.images, "images");
  require(backends_.fonts, "fonts");
  require(backends_.audio, "audio");
  require(backends_.random, "random numbers");
  require(backends_.analytics, "analytics");
  require(backends_.links, "links");
  require(backends_.host, "the host bridge");
  require(backends_.files, "the file system");
  require(backends_.views, "views");
  if (!backends_.eventLog) backends_.eventLog = std::make_shared<EventLog>();

  previous_ = currentEngine;
  currentEngine = this;

  log_ = std::make_unique<TeeLog>(*backends_.log, *backends_.eventLog);
  fileUtils_ = std::make_unique<FileUtils>(backends_.resourceRoot, *log_);
  textures_ = std::make_unique<TextureCache>(*fileUtils_, *backends_.images, *log_);
  spriteFrames_ = std::make_unique<SpriteFrameCache>(*fileUtils_, *textures_, *log_);
  store_ = std::make_unique<KeyValueStore>(*backends_.files, backends_.storeFile, *log_);
  random_ = std::make_unique<ScriptedRandom>(std::move(backends_.random));
  director_ = std::make_unique<Director>(*this);

  EventLog& events = *backends_.eventLog;
  events.setClock([this] { return director_ ? director_->elapsed() : 0.0; });
  store_->setObserver({[&events](const std::string& key, int value) {
                         events.record({{"kind", "store"}, {"op", "set"}, {"key", key}, {"value", value}});
                       },
                       [&events](bool) {
                         events.record({{"kind", "store"}, {"op", "flush"}});
                       },
                       [&events](std::uint64_t) {
                         events.record({{"kind", "store"}, {"op", "flush"}});
                       }});
  store_->setSavesInBackground(backends_.storeSavesInBackground);
}

Engine::~Engine() {
  // Scenes go first, while the services their nodes talk to still exist.
  director_.reset();
  backends_.eventLog->setClock(nullptr);
  currentEngine = previous_;
}

Engine& Engine::current() {
  if (!currentEngine) throw std::logic_error("No engine on this thread: make a kw::Engine (or a runtime) first");
  return *currentEngine;
}

bool Engine::hasCurrent() { return currentEngine != nullptr; }

}  // namespace kw
