// The program that store_crash_test kills. It opens the settings store of a data folder the way
// the game does, optionally runs the application's launch, and then advances the three stored
// counters through AppShell's own operations, one after another, until it is killed.
//
//   store_crash_child DATA_DIR PROBE_FILE SEED [--launch] [--steps N] [--pause-us N] [--background]
//
// --pause-us N stretches every file-system step by up to N microseconds, before and after the
// real call, so that kills land inside each step however fast the disk is.
//
// Standard output gets one short line per event, each in a single write() so that a kill never
// leaves half a line:
//   "S <rate> <completed> <aborted>"  the values the store opened with
//   "B <key> <value>"                 a value set and not yet saved
//   "F <0|1>"                         a save ended (1: it succeeded)
// With --background the store saves on its own thread, as in the window, and the steps come a
// random 0 to 2 ms apart, so that saves sometimes overlap; then
//   "Q <n>"                           save n was handed over (the values set so far)
//   "F <0|1> <n>"                     the store's thread ended a save holding save n
//   "E <line>"                        a log line about the settings file
// PROBE_FILE holds one integer, shared through mmap, that says which file-system step the
// process is in, so the parent can tell where each kill landed (see crash_probe.h).

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "app/app_shell.h"
#include "app/stored_keys.h"
#include "crash_probe.h"
#include "kw/engine.h"
#include "kw/headless/headless_runtime.h"
#include "kw/headless/recorders.h"
#include "kw/sdl/sdl_image_decoder.h"
#include "kw/sdl/ttf_font_service.h"

namespace {

using kwreliability::CrashStep;

std::atomic<int>* probe = nullptr;
long pauseMicros = 0;
std::minstd_rand pauseRandom;

void mark(CrashStep step) {
  if (probe) probe->store(static_cast<int>(step), std::memory_order_relaxed);
}

void pause() {
  if (pauseMicros > 0) ::usleep(static_cast<useconds_t>(pauseRandom() % static_cast<unsigned long>(pauseMicros + 1)));
}

void report(const std::string& line) {
  const std::string out = line + "\n";
  // A pipe takes a write of fewer than PIPE_BUF bytes whole.
  if (::write(STDOUT_FILENO, out.data(), out.size()) != static_cast<ssize_t>(out.size())) std::_Exit(3);
}

// The real disk, with every call announced on the probe before and after it runs.
class ProbedFileSystem final : public kw::FileSystem {
 public:
  explicit ProbedFileSystem(std::unique_ptr<kw::FileSystem> disk) : disk_(std::move(disk)) {}

  std::optional<std::string> read(const std::filesystem::path& file, std::size_t limit,
                                  std::error_code& error) override {
    Step s(CrashStep::Read);
    return disk_->read(file, limit, error);
  }
  std::unique_ptr<WriteHandle> createTemporary(const std::filesystem::path& beside, std::filesystem::path& created,
                                               std::error_code& error) override {
    Step s(CrashStep::Create);
    auto handle = disk_->createTemporary(beside, created, error);
    return handle ? std::make_unique<Handle>(std::move(handle)) : nullptr;
  }
  void removeStaleTemporaries(const std::filesystem::path& beside) override {
    Step s(CrashStep::RemoveStaleTemporaries);
    disk_->removeStaleTemporaries(beside);
  }
  std::error_code rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
    Step s(CrashStep::Rename);
    return disk_->rename(from, to);
  }
  std::error_code syncDirectory(const std::filesystem::path& folder) override {
    Step s(CrashStep::SyncDirectory);
    return disk_->syncDirectory(folder);
  }
  std::error_code remove(const std::filesystem::path& file) override {
    Step s(CrashStep::Remove);
    return disk_->remove(file);
  }
  std::error_code createDirectories(const std::filesystem::path& folder) override {
    Step s(CrashStep::CreateDirectories);
    return disk_->createDirectories(folder);
  }
  bool exists(const std::filesystem::path& file) override {
    Step s(CrashStep::Exists);
    return disk_->exists(file);
  }

 private:
  // In the step while it runs; just after it once it returned.
  struct Step {
    explicit Step(CrashStep step) : step_(step) {
      mark(step);
      pause();
    }
    ~Step() {
      pause();
      mark(kwreliability::after(step_));
    }
    Step(const Step&) = delete;
    Step& operator=(const Step&) = delete;
    CrashStep step_;
  };

  class Handle final : public WriteHandle {
   public:
    explicit Handle(std::unique_ptr<WriteHandle> inner) : inner_(std::move(inner)) {}
    std::error_code write(std::string_view data) override {
      Step s(CrashStep::Write);
      return inner_->write(data);
    }
    std::error_code sync() override {
      Step s(CrashStep::Sync);
      return inner_->sync();
    }
    std::error_code close() override {
      Step s(CrashStep::Close);
      return inner_->close();
    }

   private:
    std::unique_ptr<WriteHandle> inner_;
  };

  std::unique_ptr<kw::FileSystem> disk_;
};

// Log lines stay quiet, except any about the settings file: those go to the parent, which
// fails the run on them.
class ReportingLog final : public kw::Log {
 public:
  void write(const std::string& line) override {
    if (line.find("ettings") != std::string::npos) report("E " + line.substr(0, 200));
  }
};

class FixedViews final : public kw::ViewFactory {
 public:
  std::unique_ptr<kw::GLView> createView(const std::string& name) override {
    return std::make_unique<kw::GLView>(name, kw::Size{1280, 720});
  }
};

int keyIndex(const std::string& key) {
  namespace keys = kinderwink::keys;
  if (key == keys::kRateCounter) return 0;
  if (key == keys::kKidozCompleted) return 1;
  if (key == keys::kKidozAborted) return 2;
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s DATA_DIR PROBE_FILE SEED [--launch] [--steps N] [--pause-us N] [--background]\n",
                 argv[0]);
    return 2;
  }
  const std::filesystem::path dataDir = argv[1];
  const unsigned long seed = std::strtoul(argv[3], nullptr, 10);
  bool launch = false;
  long steps = -1;  // until killed
  bool background = false;
  for (int i = 4; i < argc; ++i) {
    if (std::strcmp(argv[i], "--launch") == 0) launch = true;
    if (std::strcmp(argv[i], "--background") == 0) background = true;
    if (std::strcmp(argv[i], "--steps") == 0 && i + 1 < argc) steps = std::strtol(argv[++i], nullptr, 10);
    if (std::strcmp(argv[i], "--pause-us") == 0 && i + 1 < argc) pauseMicros = std::strtol(argv[++i], nullptr, 10);
  }
  pauseRandom.seed(static_cast<std::minstd_rand::result_type>(seed));

  const int fd = ::open(argv[2], O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    std::perror("probe file");
    return 2;
  }
  void* shared = ::mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (shared == MAP_FAILED) {
    std::perror("mmap");
    return 2;
  }
  probe = static_cast<std::atomic<int>*>(shared);
  mark(CrashStep::Starting);

  // The headless runtime's backends, with the disk behind the probe.
  auto events = std::make_shared<kw::EventLog>();
  kw::EngineBackends b;
  b.resourceRoot = kw::headless::defaultResourceRoot();
  b.storeFile = dataDir / "settings.json";
  b.log = std::make_unique<ReportingLog>();
  b.images = std::make_unique<kw::sdl::SdlImageDecoder>();
  b.fonts = std::make_unique<kw::sdl::TtfFontService>(*b.log);
  b.audio = std::make_unique<kw::headless::RecordingAudio>(events);
  b.random = kw::makeSeededRandom(seed);
  b.analytics = std::make_unique<kw::headless::RecordingAnalytics>(events);
  b.links = std::make_unique<kw::headless::RecordingLinks>(events);
  b.host = std::make_unique<kw::headless::RecordingHost>(events);
  b.files = std::make_unique<ProbedFileSystem>(kw::makePosixFileSystem());
  b.views = std::make_unique<FixedViews>();
  b.eventLog = events;
  b.storeSavesInBackground = background;
  kw::Engine engine(std::move(b));
  mark(CrashStep::Idle);

  kw::KeyValueStore& store = engine.store();
  namespace keys = kinderwink::keys;
  report("S " + std::to_string(store.getIntegerForKey(keys::kRateCounter)) + " " +
         std::to_string(store.getIntegerForKey(keys::kKidozCompleted)) + " " +
         std::to_string(store.getIntegerForKey(keys::kKidozAborted)));
  store.setObserver(
      {.onSet = [](const std::string& key,
                   int value) { report("B " + std::to_string(keyIndex(key)) + " " + std::to_string(value)); },
       .onFlush = [](bool saved) { report(saved ? "F 1" : "F 0"); },
       .onFlushAsked = [](std::uint64_t save) { report("Q " + std::to_string(save)); },
       .onSaved = [](bool saved,
                     std::uint64_t save) { report(std::string(saved ? "F 1 " : "F 0 ") + std::to_string(save)); }});

  kinderwink::AppShell app;
  if (launch) {
    mark(CrashStep::Launching);
    app.initGLContextAttrs();
    app.applicationDidFinishLaunching();  // sets both ad counters to 0, unsaved
    mark(CrashStep::Idle);
  }

  std::mt19937 pick(static_cast<std::mt19937::result_type>(seed));
  for (long done = 0; steps < 0 || done < steps; ++done) {
    switch (pick() % 3) {
      case 0: app.incRateCounter(); break;
      case 1: app.incKidozCounterComplete(); break;
      default: app.incKidozCounterAbort(); break;
    }
    if (background) {
      // The store's thread marks the probe; this one only waits for the next step.
      ::usleep(static_cast<useconds_t>(pick() % 2001));
    } else {
      mark(CrashStep::Idle);
    }
  }
  if (background) engine.store().waitForSaves();
  return 0;
}
