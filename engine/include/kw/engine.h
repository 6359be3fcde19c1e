#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "kw/action_manager.h"
#include "kw/audio_engine.h"
#include "kw/director.h"
#include "kw/event_dispatcher.h"
#include "kw/event_log.h"
#include "kw/file_system.h"
#include "kw/file_utils.h"
#include "kw/font_service.h"
#include "kw/image.h"
#include "kw/key_value_store.h"
#include "kw/log.h"
#include "kw/scheduler.h"
#include "kw/services.h"
#include "kw/sprite_frame_cache.h"
#include "kw/texture.h"

namespace kw {

// Makes the platform's GL view when the application asks for one.
class ViewFactory {
 public:
  virtual ~ViewFactory() = default;
  virtual std::unique_ptr<GLView> createView(const std::string& windowName) = 0;
};

// The backends an engine runs on; the runtime (desktop, headless) supplies them.
struct EngineBackends {
  std::filesystem::path resourceRoot;  // the folder that holds "2x"
  std::filesystem::path storeFile;     // the key-value store's file
  std::unique_ptr<Log> log;
  std::unique_ptr<ImageDecoder> images;
  std::unique_ptr<FontService> fonts;
  std::unique_ptr<AudioEngine> audio;
  std::unique_ptr<RandomSource> random;
  std::unique_ptr<Analytics> analytics;
  std::unique_ptr<LinkOpener> links;
  std::unique_ptr<HostBridge> host;
  std::unique_ptr<FileSystem> files;
  std::unique_ptr<ViewFactory> views;
  std::shared_ptr<EventLog> eventLog;   // shared with the recorders; made when missing
  bool storeSavesInBackground = false;  // see KeyValueStore::setSavesInBackground
};

// One running engine: the director and every service. The engine of the current thread is
// reachable with Engine::current(), so screens built by static factories find their services;
// tests make a fresh engine for each case.
class Engine {
 public:
  explicit Engine(EngineBackends backends);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& current();
  static bool hasCurrent();

  Director& director() { return *director_; }
  EventDispatcher& events() { return events_; }
  ActionManager& actions() { return actions_; }
  Scheduler& scheduler() { return scheduler_; }
  FileUtils& files() { return *fileUtils_; }
  TextureCache& textures() { return *textures_; }
  SpriteFrameCache& spriteFrames() { return *spriteFrames_; }
  FontService& fonts() { return *backends_.fonts; }
  KeyValueStore& store() { return *store_; }
  AudioEngine& audio() { return *backends_.audio; }
  ScriptedRandom& random() { return *random_; }
  Analytics& analytics() { return *backends_.analytics; }
  LinkOpener& links() { return *backends_.links; }
  HostBridge& host() { return *backends_.host; }
  // Lines go to the platform log and to the event log.
  Log& log() { return *log_; }
  EventLog& eventLog() { return *backends_.eventLog; }
  ViewFactory& views() { return *backends_.views; }

 private:
  EngineBackends backends_;
  std::unique_ptr<Log> log_;
  EventDispatcher events_;
  ActionManager actions_;
  Scheduler scheduler_;
  std::unique_ptr<FileUtils> fileUtils_;
  std::unique_ptr<TextureCache> textures_;
  std::unique_ptr<SpriteFrameCache> spriteFrames_;
  std::unique_ptr<KeyValueStore> store_;
  std::unique_ptr<ScriptedRandom> random_;
  std::unique_ptr<Director> director_;
  Engine* previous_ = nullptr;
};

// Shorthand for Engine::current().
inline Engine& engine() { return Engine::current(); }

}  // namespace kw
