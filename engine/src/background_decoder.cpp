#include "kw/background_decoder.h"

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
  // Guarded by the decoder's mutex.
  enum class State { Queued, Decoding, Done } state = State::Queued;
  Result result;
};

BackgroundDecoder::BackgroundDecoder(ImageDecoder& decoder) : decoder_(decoder) {
  try {
    thread_ = std::thread([this] { run(); });
  } catch (const std::system_error&) {
    // A platform without threads (a browser page without shared memory): nothing is decoded
    // ahead, and take() decodes each picture when it is wanted.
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
  if (!thread_.joinable()) return job;  // no thread to hand it to: take() decodes it
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(job);
  }
  wake_.notify_all();
  return job;
}

BackgroundDecoder::Result BackgroundDecoder::take(Job& job) {
  std::unique_lock lock(mutex_);
  if (job.state == Job::State::Queued) {
    // Not started: the thread will skip it once it sees it done.
    job.state = Job::State::Decoding;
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
