#include "kw/headless/headless_runtime.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "kw/sdl/sdl_image_decoder.h"
#include "kw/sdl/ttf_font_service.h"

#ifndef KW_DEFAULT_RESOURCES_DIR
#define KW_DEFAULT_RESOURCES_DIR "resources"
#endif

namespace kw::headless {

namespace {
class FixedViewFactory final : public ViewFactory {
 public:
  explicit FixedViewFactory(Size frame) : frame_(frame) {}
  std::unique_ptr<GLView> createView(const std::string& name) override {
    return std::make_unique<GLView>(name, frame_);
  }

 private:
  Size frame_;
};

// Lends a decoder that outlives the runtime to the engine, which wants one of its own.
class SharedDecoder final : public ImageDecoder {
 public:
  explicit SharedDecoder(std::shared_ptr<ImageDecoder> inner) : inner_(std::move(inner)) {}
  std::shared_ptr<const Image> decode(const std::string& fullPath, std::string* error) override {
    return inner_->decode(fullPath, error);
  }

 private:
  std::shared_ptr<ImageDecoder> inner_;
};

std::filesystem::path makeTemporaryFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kinderwink-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("Cannot make a temporary data folder in " + pattern);
  return pattern;
}
}  // namespace

std::filesystem::path defaultResourceRoot() {
  if (const char* env = std::getenv("KINDERWINK_RESOURCES"); env && *env) return env;
  return KW_DEFAULT_RESOURCES_DIR;
}

HeadlessRuntime::HeadlessRuntime(HeadlessOptions options) : events_(std::make_shared<EventLog>()) {
  dataDir_ = options.dataDir;
  if (dataDir_.empty()) {
    dataDir_ = makeTemporaryFolder();
    ownsDataDir_ = true;
  }
  EngineBackends b;
  b.resourceRoot = options.resourceRoot.empty() ? defaultResourceRoot() : options.resourceRoot;
  b.storeFile = dataDir_ / "settings.json";
  b.log = std::make_unique<StderrLog>(options.quietLog);
  if (options.images)
    b.images = std::make_unique<SharedDecoder>(options.images);
  else
    b.images = std::make_unique<sdl::SdlImageDecoder>();
  b.fonts = std::make_unique<sdl::TtfFontService>(*b.log);
  b.audio = std::make_unique<RecordingAudio>(events_);
  b.random = makeSeededRandom(options.seed);
  b.analytics = std::make_unique<RecordingAnalytics>(events_);
  b.links = std::make_unique<RecordingLinks>(events_);
  auto host = std::make_unique<RecordingHost>(events_);
  host_ = host.get();
  b.host = std::move(host);
  b.files = makePosixFileSystem();
  b.views = std::make_unique<FixedViewFactory>(options.frame);
  b.eventLog = events_;
  b.storeSavesInBackground = options.storeSavesInBackground;
  engine_ = std::make_unique<Engine>(std::move(b));
}

HeadlessRuntime::~HeadlessRuntime() {
  engine_.reset();
  if (ownsDataDir_) {
    std::error_code ignored;
    std::filesystem::remove_all(dataDir_, ignored);
  }
}

void HeadlessRuntime::launch(Application& app) {
  app.initGLContextAttrs();
  app.applicationDidFinishLaunching();
}

void HeadlessRuntime::frame() {
  engine_->director().tick(kFrameSeconds);
  if (frameObserver_) frameObserver_();
}

void HeadlessRuntime::advance(double seconds) {
  if (!(seconds > 0)) return;
  // Whole frames; a remainder of more than a thousandth of a frame makes one more.
  const double frames = seconds / kFrameSeconds;
  const long count = std::max(1L, static_cast<long>(std::ceil(frames - 1e-3)));
  for (long i = 0; i < count && !engine_->director().hasEnded(); ++i) frame();
}

double HeadlessRuntime::time() const { return engine_->director().elapsed(); }

void HeadlessRuntime::touch(TouchPhase phase, Vec2 point, int id) {
  engine_->director().dispatchTouch(static_cast<int>(phase), id, point);
}

void HeadlessRuntime::tap(Vec2 point) {
  touch(TouchPhase::Began, point);
  touch(TouchPhase::Ended, point);
}

void HeadlessRuntime::drag(Vec2 from, Vec2 to, double seconds) {
  touch(TouchPhase::Began, from);
  const long steps = std::max(1L, std::lround(seconds / kFrameSeconds));
  for (long i = 1; i <= steps; ++i) {
    const float p = static_cast<float>(i) / static_cast<float>(steps);
    frame();
    touch(TouchPhase::Moved, from + (to - from) * p);
  }
  touch(TouchPhase::Ended, to);
}

void HeadlessRuntime::key(int code) {
  engine_->director().dispatchKey(code, true);
  engine_->director().dispatchKey(code, false);
}

}  // namespace kw::headless
