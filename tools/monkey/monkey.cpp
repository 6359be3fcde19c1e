#include "monkey.h"

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>
#include <stdexcept>

#include "crash_report.h"
#include "game_session.h"
#include "invariants.h"
#include "kw/scene.h"
#include "kw/sdl/sdl_image_decoder.h"
#include "random_moves.h"
#include "remembered_images.h"

namespace kwmonkey {

namespace {

// The data folder all launches of one run share; removed at the end.
class DataFolder {
 public:
  DataFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kinderwink-monkey-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a data folder in " + pattern);
    path_ = pattern;
  }
  ~DataFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Enough for the menus, the strip and a few categories' pictures.
constexpr std::size_t kImageBudgetBytes = 256u << 20;

// The share of children who play the games through, and how long one keeps the device.
constexpr double kFocusedShare = 0.3;
constexpr long kStepsPerMood = 2000;

// The game's random source differs from launch to launch but follows from the seed.
std::uint64_t launchSeed(std::uint64_t seed, long launch) {
  return seed * 0x9E3779B97F4A7C15ull + static_cast<std::uint64_t>(launch);
}

void showScreen(GameSession& session, std::ostream& out) {
  kw::Director& director = session.engine().director();
  nlohmann::json tree;
  if (kw::Scene* scene = director.runningScene()) scene->describe(tree);
  out << "screen at " << session.runtime().time() << " s (transitioning: " << director.isTransitioning() << "):\n"
      << tree.dump(1) << "\n";
}

class Run {
 public:
  Run(const MonkeyOptions& options, std::ostream& trace) : options_(options), trace_(trace), random_(options.seed) {}

  MonkeyResult go() {
    installCrashReport(replayPrefix(options_));
    launch();
    for (long step = 1; step <= options_.events; ++step) {
      setCrashStep(step);
      if (auto failure = oneStep(step)) return fail(step, *failure);
      result_.stepsRun = step;
      if (options_.replayTo == step) {
        showScreen(*session_, trace_);
        break;
      }
    }
    session_.reset();
    if (auto failure = checker_.checkSessionGone()) return fail(result_.stepsRun, *failure);
    return result_;
  }

 private:
  void launch() {
    if (session_) {
      session_.reset();
      if (auto failure = checker_.checkSessionGone()) throw std::runtime_error(*failure);
    }
    session_ = std::make_unique<GameSession>(launchSeed(options_.seed, result_.launches), data_.path(),
                                             options_.resources, images_);
    ++result_.launches;
    drawMood();
  }

  // Another child takes the device now and then, and at every launch.
  void drawMood() { mood_ = random_.chance(kFocusedShare) ? Mood::Focused : Mood::Playful; }

  std::optional<std::string> oneStep(long step) {
    try {
      if (session_->ended()) launch();
      if (step % kStepsPerMood == 0) drawMood();
      kw::Director& director = session_->engine().director();
      const Move move = chooseMove(director.runningScene(), director.visibleSize(), mood_, random_);
      if (options_.trace) trace_ << "step " << step << ": " << describeMove(move) << "\n";
      playMove(*session_, move);
      const std::vector<nlohmann::json> events = session_->runtime().events().take();
      result_.coverage.record(events);
      return checker_.check(*session_, events);
    } catch (const std::exception& e) {
      return std::string("exception: ") + e.what();
    }
  }

  MonkeyResult fail(long step, const std::string& failure) {
    result_.failure = failure;
    result_.failedStep = step;
    if (session_ && options_.trace) showScreen(*session_, trace_);
    return result_;
  }

  const MonkeyOptions& options_;
  std::ostream& trace_;
  MonkeyRandom random_;
  DataFolder data_;
  std::shared_ptr<RememberedImages> images_ =
      std::make_shared<RememberedImages>(std::make_unique<kw::sdl::SdlImageDecoder>(), kImageBudgetBytes);
  InvariantChecker checker_;
  std::unique_ptr<GameSession> session_;
  Mood mood_ = Mood::Playful;
  MonkeyResult result_;
};

}  // namespace

MonkeyResult runMonkey(const MonkeyOptions& options, std::ostream& trace) { return Run(options, trace).go(); }

std::string failureReport(const MonkeyOptions& options, const MonkeyResult& result) {
  if (!result.failure) return "";
  return "monkey: " + *result.failure + "\nseed " + std::to_string(options.seed) + ", step " +
         std::to_string(result.failedStep) + "\nreplay: " + replayCommand(options, result.failedStep) + "\n";
}

}  // namespace kwmonkey
