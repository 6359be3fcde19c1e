#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "kw/image.h"

namespace kw {

// Decodes picture files on a thread of its own, in the order asked, so that a screen's pictures
// are ready before the screen is built. A result is taken at most once; asking for one that has
// not started yet decodes it at once on the caller's thread instead of waiting behind others.
// Without a thread (a browser page without shared memory has none) the files wait in the queue
// for the caller to lend it time between frames (decodeQueued).
class BackgroundDecoder {
 public:
  // The outcome of one file, exactly as the decoder gave it.
  struct Result {
    std::shared_ptr<const Image> image;
    std::string error;
  };
  class Job;

  // `decoder` must be safe to call from two threads at once and outlive this object. Without
  // `ownThread` (or where no thread can be started) the queue waits for decodeQueued.
  explicit BackgroundDecoder(ImageDecoder& decoder, bool ownThread = true);
  ~BackgroundDecoder();  // finishes the file in hand, drops the rest
  BackgroundDecoder(const BackgroundDecoder&) = delete;
  BackgroundDecoder& operator=(const BackgroundDecoder&) = delete;

  // Queues a file; the job is dropped unstarted when nobody holds it any more.
  std::shared_ptr<Job> start(const std::string& fullPath);
  // The job's result, waiting for it when the thread has it in hand.
  Result take(Job& job);

  // False where no thread could be started.
  bool hasThread() const { return thread_.joinable(); }
  // Without a thread: decodes queued files here, in order, for about `seconds`. Files the
  // decoder can decode in steps (ImageDecoder::decodeInSteps) are handed to it a few at a time
  // and their parts taken in as they come. Any other file is begun only when its decode is
  // expected to end in time (judged by its size against the decodes so far); one expected to
  // take longer than `longestSeconds` is begun only when at least that much is left, since no
  // share of a frame will ever fit it. True while files are left queued. With a thread it does
  // nothing: the thread decodes them.
  bool decodeQueued(double seconds, double longestSeconds);

 private:
  void run();
  std::shared_ptr<Job> nextQueued();  // the mutex held
  double expectedSeconds(const Job& job) const;
  // Starts the stepped decodes of the first few queued files and takes in their parts while
  // time is `left`.
  void stepQueued(const std::function<double()>& left);
  void decodeAtOnce(Job& job, std::unique_lock<std::mutex>& lock);

  ImageDecoder& decoder_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::weak_ptr<Job>> queue_;
  bool stopping_ = false;
  // The slowest decode so far per byte of file, for decodeQueued's guesses (its caller's thread).
  double secondsPerByte_ = 0;
  std::thread thread_;
};

}  // namespace kw
