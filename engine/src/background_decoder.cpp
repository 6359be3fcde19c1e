#include "kw/background_decoder.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>

#if defined(__linux__)
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace kw {

class BackgroundDecoder::Job {
 public:
  explicit Job(std::string fullPath) : path(std::move(fullPath)) {}
  const std::string path;
  // Of the file, for guessing how long it takes without a thread; 0 when unknown (or unasked).
  double bytes = 0;
  // Without a thread: the decoder's stepped decode of it, once asked for (the caller's thread).
  std::unique_ptr<SteppedDecode> steps;
  bool stepsAsked = false;
  // Guarded by the decoder's mutex.
  enum class State { Queued, Decoding, Done } state = State::Queued;
  Result result;
};

BackgroundDecoder::BackgroundDecoder(ImageDecoder& decoder, bool ownThread) : decoder_(decoder) {
  if (!ownThread) return;
  try {
    thread_ = std::thread([this] { run(); });
  } catch (const std::system_error&) {
    // A platform without threads (a browser page without shared memory): the queue waits for
    // decodeQueued, and take() decodes what it has not got to when it is wanted.
  }
}

BackgroundDecoder::~BackgroundDecoder() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

std::shared_ptr<BackgroundDecoder::Job> BackgroundDecoder::start(const std::string& fullPath) {
  auto job = std::make_shared<Job>(fullPath);
  if (!thread_.joinable()) {
    // Only decodeQueued guesses from the size: a thread decodes whatever comes next.
    std::error_code failed;
    const std::uintmax_t size = std::filesystem::file_size(job->path, failed);
    job->bytes = failed ? 0 : static_cast<double>(size);
  }
  {
    std::lock_guard lock(mutex_);
    // Nobody may lend a threadless queue time (a driver's frames): what was dropped goes here.
    if (!thread_.joinable()) std::erase_if(queue_, [](const std::weak_ptr<Job>& j) { return j.expired(); });
    queue_.push_back(job);
  }
  wake_.notify_all();
  return job;
}

std::shared_ptr<BackgroundDecoder::Job> BackgroundDecoder::nextQueued() {
  while (!queue_.empty()) {
    std::shared_ptr<Job> job = queue_.front().lock();
    if (job && job->state == Job::State::Queued) return job;
    queue_.pop_front();
  }
  return nullptr;
}

double BackgroundDecoder::expectedSeconds(const Job& job) const { return job.bytes * secondsPerByte_; }

bool BackgroundDecoder::decodeQueued(double seconds, double longestSeconds) {
  if (thread_.joinable()) return false;
  using Clock = std::chrono::steady_clock;
  const Clock::time_point began = Clock::now();
  const std::function<double()> left = [&] {
    return seconds - std::chrono::duration<double>(Clock::now() - began).count();
  };
  std::unique_lock lock(mutex_);
  for (;;) {
    stepQueued(left);
    if (!nextQueued()) return false;
    // The first file the decoder does not decode in steps; the others' parts come in later frames.
    std::shared_ptr<Job> job;
    for (const std::weak_ptr<Job>& queued : queue_) {
      std::shared_ptr<Job> j = queued.lock();
      if (!j || j->state != Job::State::Queued || j->steps) continue;
      if (j->stepsAsked) job = std::move(j);
      break;  // one not asked yet may be one to decode in steps: it waits to be asked
    }
    if (!job) return true;
    const double expected = expectedSeconds(*job);
    const double time = left();
    if (expected > time && (expected <= longestSeconds || time < longestSeconds)) return true;
    decodeAtOnce(*job, lock);
  }
}

void BackgroundDecoder::stepQueued(const std::function<double()>& left) {
  // The other decoder works on a few files at once; more would only hold their pixels longer.
  constexpr int kSteppedAtOnce = 8;
  int inFlight = 0;
  for (std::size_t i = 0; i < queue_.size(); ++i) {
    const std::shared_ptr<Job> job = queue_[i].lock();
    if (!job || job->state != Job::State::Queued) continue;
    if (!job->stepsAsked) {
      if (inFlight >= kSteppedAtOnce || left() <= 0) break;  // asking costs a little too
      job->stepsAsked = true;
      job->steps = decoder_.decodeInSteps(job->path);
    }
    if (!job->steps) continue;
    ++inFlight;
    if (left() <= 0 || !job->steps->step(left())) continue;
    std::shared_ptr<const Image> image = job->steps->take();
    job->steps.reset();
    --inFlight;
    if (!image) continue;  // decoded in one go in its turn, for decode()'s outcome
    job->result.image = std::move(image);
    job->state = Job::State::Done;
  }
}

void BackgroundDecoder::decodeAtOnce(Job& job, std::unique_lock<std::mutex>& lock) {
  job.state = Job::State::Decoding;
  lock.unlock();
  using Clock = std::chrono::steady_clock;
  const Clock::time_point began = Clock::now();
  Result result;
  result.image = decoder_.decode(job.path, &result.error);
  const double took = std::chrono::duration<double>(Clock::now() - began).count();
  if (job.bytes > 0) secondsPerByte_ = std::max(secondsPerByte_, took / job.bytes);
  lock.lock();
  job.result = std::move(result);
  job.state = Job::State::Done;
}

BackgroundDecoder::Result BackgroundDecoder::take(Job& job) {
  std::unique_lock lock(mutex_);
  if (job.state == Job::State::Queued) {
    // Not started: the thread will skip it once it sees it done.
    job.state = Job::State::Decoding;
    job.steps.reset();  // wanted now: its parts would come too late
    lock.unlock();
    Result result;
    result.image = decoder_.decode(job.path, &result.error);
    lock.lock();
    job.state = Job::State::Done;
    return result;
  }
  wake_.wait(lock, [&job] { return job.state == Job::State::Done; });
  return std::move(job.result);
}

void BackgroundDecoder::run() {
#if defined(__linux__)
  // Work ahead must never slow the frame being made: on a machine with few processors the
  // frame loop's thread comes first. (Linux gives each thread a niceness of its own.)
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
#endif
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (stopping_) break;
    std::shared_ptr<Job> job = queue_.front().lock();
    queue_.pop_front();
    if (!job || job->state != Job::State::Queued) continue;
    job->state = Job::State::Decoding;
    lock.unlock();
    Result result;
    result.image = decoder_.decode(job->path, &result.error);
    lock.lock();
    job->result = std::move(result);
    job->state = Job::State::Done;
    wake_.notify_all();
  }
  lock.unlock();
  decoder_.threadFinished();
}

}  // namespace kw
