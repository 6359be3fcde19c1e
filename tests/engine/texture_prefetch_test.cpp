// Pictures decoded ahead of need: the same outcome and the same log lines as decoding them on
// the spot, whatever the background thread has got to.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include "kw/file_utils.h"
#include "kw/log.h"
#include "kw/texture.h"

namespace {

using testing::ElementsAre;

// Appending takes no lock, so the tests rely on the cache logging from the caller's thread, not
// from its background one.
struct RecordingLog final : kw::Log {
  std::vector<std::string> lines;
  void write(const std::string& line) override { lines.push_back(line); }
};

// Has to stay well above the 1 to 10 ms lent in the tests that expect a big file to be put off,
// and far below the full second lent where the files should fit.
constexpr auto kBigDecode = std::chrono::milliseconds(30);

// Decodes a file to a 1×N picture, N its length; "broken" files fail. Files named "slow" wait
// for the gate to open, files named "big" take kBigDecode. Notes which thread decoded what.
class GatedDecoder final : public kw::ImageDecoder {
 public:
  // False makes a decoder that may be used from one thread only.
  explicit GatedDecoder(bool parallel) : parallel_(parallel) {}
  bool decodesInParallel() const override { return parallel_; }

  std::shared_ptr<const kw::Image> decode(const std::string& fullPath, std::string* error) override {
    const std::string name = std::filesystem::path(fullPath).filename().string();
    // rfind with position 0 looks at the start of the name alone, so this is a prefix test.
    if (name.rfind("slow", 0) == 0) {
      std::unique_lock lock(mutex_);
      // Set before waiting, so that waitForSlowStart can tell that a thread is now held inside
      // this call.
      started_ = true;
      changed_.notify_all();
      // Waiting releases the mutex, which lets open() and the counters in. A test that decodes a
      // slow file on its own thread before calling open() would never return.
      changed_.wait(lock, [this] { return open_; });
    }
    // Sleeps without the lock, so tests can read the counts meanwhile.
    if (name.rfind("big", 0) == 0) std::this_thread::sleep_for(kBigDecode);
    std::string contents;
    std::ifstream(fullPath) >> contents;
    {
      std::lock_guard lock(mutex_);
      // Counted after the gate and the sleep, but before the picture is returned. A test woken by
      // waitForDecoded may thus get to the cache before the result does, and the load has to cope
      // with that.
      ++decodes_[name];
      onMainThread_[name] = std::this_thread::get_id() == mainThread_;
      changed_.notify_all();
    }
    if (contents == "broken") {
      *error = "not a PNG signature";
      return nullptr;
    }
    // The length of the first word becomes the height, so a test can tell from the size which file
    // was decoded.
    const int n = static_cast<int>(contents.size());
    return std::make_shared<kw::Image>(kw::Image{1, n, std::vector<std::uint8_t>(static_cast<std::size_t>(n) * 4, 9)});
  }

  // Files named "stepped…" come in three parts, one a step; "steppedfail…" are given up on
  // after them.
  class Steps final : public kw::SteppedDecode {
   public:
    Steps(GatedDecoder& owner, std::string name) : owner_(owner), name_(std::move(name)) {}
    // Records when the cache lets go of a stepped decode. It writes into the decoder, which must
    // therefore outlive its Steps.
    ~Steps() override { ++owner_.stepsEnded[name_]; }
    // The time offered is ignored. Calls one and two return false, the third returns true.
    bool step(double) override { return ++owner_.parts[name_] == 3; }
    std::shared_ptr<const kw::Image> take() override {
      // Null after the last step means the stepped decode failed, and the cache is expected to
      // fall back on decode().
      if (name_.rfind("steppedfail", 0) == 0) return nullptr;
      // 2×2, unlike the one-pixel-wide pictures from decode(), so the width shows which way a
      // picture came.
      return std::make_shared<kw::Image>(kw::Image{2, 2, std::vector<std::uint8_t>(16, 7)});
    }

   private:
    GatedDecoder& owner_;
    const std::string name_;
  };
  std::unique_ptr<kw::SteppedDecode> decodeInSteps(const std::string& fullPath) override {
    std::string name = std::filesystem::path(fullPath).filename().string();
    // Null tells the cache that this file has no stepped decode and must be decoded in one go.
    if (name.rfind("stepped", 0) != 0) return nullptr;
    ++stepsBegun;
    return std::make_unique<Steps>(*this, std::move(name));
  }
  int stepsBegun = 0;
  std::map<std::string, int> parts, stepsEnded;  // the caller's thread only

  void threadFinished() override {
    std::lock_guard lock(mutex_);
    // Calls from the test's own thread are left out, so the count covers background threads alone.
    if (std::this_thread::get_id() != mainThread_) ++threadsFinished_;
  }
  int threadsFinished() {
    std::lock_guard lock(mutex_);
    return threadsFinished_;
  }

  void open() {
    std::lock_guard lock(mutex_);
    // The gate is never closed again, so slow files decoded later pass straight through.
    open_ = true;
    changed_.notify_all();
  }
  // Waits (a few seconds at most) until the slow file is in hand, or `name` has been decoded.
  bool waitForSlowStart() {
    std::unique_lock lock(mutex_);
    // Returns false after the timeout, so the ASSERT around it fails the test instead of hanging
    // it.
    return changed_.wait_for(lock, std::chrono::seconds(10), [this] { return started_; });
  }
  bool waitForDecoded(const std::string& name) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return decodes_.contains(name); });
  }
  int decodes(const std::string& name) {
    std::lock_guard lock(mutex_);
    // Checks contains first, because operator[] would insert a zero entry and waitForDecoded would
    // then take the file for decoded.
    return decodes_.contains(name) ? decodes_[name] : 0;
  }
  bool decodedOnMainThread(const std::string& name) {
    std::lock_guard lock(mutex_);
    // A file never decoded also gives false, so a test expecting false needs a decode count or a
    // wait beside it.
    return onMainThread_[name];
  }

 private:
  const bool parallel_;
  // Taken while the decoder is being built, which happens on the test's thread.
  const std::thread::id mainThread_ = std::this_thread::get_id();
  // Guards the fields below that change; parts, stepsEnded and stepsBegun above are left out, as
  // they belong to the caller's thread.
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
  bool started_ = false;
  int threadsFinished_ = 0;
  std::map<std::string, int> decodes_;
  std::map<std::string, bool> onMainThread_;
};

class TexturePrefetchTest : public testing::Test {
 protected:
  explicit TexturePrefetchTest(bool parallel = true) : decoder_(parallel) { files_.setSearchPaths({"2x"}); }
  ~TexturePrefetchTest() override {
    // The gate opens first: after a failed ASSERT the thread may still be held in a slow file, and
    // destroying the cache, which waits for its thread, would never finish.
    decoder_.open();
    cache_.reset();  // its thread goes before the decoder
    std::filesystem::remove_all(root_);
  }

  static std::filesystem::path makeFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kw-prefetch-XXXXXX").string();
    return mkdtemp(pattern.data());
  }
  // Does not create the folder. Each test has to make 2x first, or the stream fails to open and
  // nothing is written.
  void put(const std::string& name, const std::string& contents) { std::ofstream(root_ / "2x" / name) << contents; }

  std::filesystem::path root_ = makeFolder();
  RecordingLog log_;
  kw::FileUtils files_{root_, log_};
  GatedDecoder decoder_;
  // Held by pointer so that the destructor and one test can end the cache, and with it the thread,
  // at a chosen moment.
  std::unique_ptr<kw::TextureCache> cache_ = std::make_unique<kw::TextureCache>(files_, decoder_, log_);
};

TEST_F(TexturePrefetchTest, PicturesDecodedAheadLoadAsIfDecodedThenAndThere) {
  std::filesystem::create_directories(root_ / "2x");
  put("a.png", "abc");
  put("b.png", "abcdef");
  cache_->prefetch({"a.png", "b.png"});
  // Waits for the last name in the list, counting on the thread to take the files in order.
  ASSERT_TRUE(decoder_.waitForDecoded("b.png"));
  EXPECT_FALSE(decoder_.decodedOnMainThread("a.png"));
  const auto a = cache_->load("a.png");
  const auto b = cache_->load("b.png");
  EXPECT_EQ(a->height, 3);
  EXPECT_EQ(b->height, 6);
  EXPECT_FALSE(a->placeholder);
  ASSERT_TRUE(b->image);
  EXPECT_EQ(b->image->rgba.size(), 6u * 4);
  EXPECT_EQ(decoder_.decodes("a.png"), 1) << "the pixels decoded ahead are the ones used";
  // A load takes the result out of the prefetched set, so two loads leave it empty.
  EXPECT_EQ(cache_->prefetchedCount(), 0u);
  EXPECT_EQ(cache_->load("a.png"), a);
  EXPECT_TRUE(log_.lines.empty());
}

TEST_F(TexturePrefetchTest, BrokenAndMissingPicturesAreReportedWhenLoadedAsWithoutPrefetching) {
  std::filesystem::create_directories(root_ / "2x");
  put("broken.png", "broken");
  // The last two names point outside the folder. They are never loaded, so the log must not
  // mention them at all.
  cache_->prefetch({"gone.png", "broken.png", "/etc/passwd", "../outside.png"});
  ASSERT_TRUE(decoder_.waitForDecoded("broken.png"));
  EXPECT_TRUE(log_.lines.empty()) << "nothing is said before the pictures are asked for";
  EXPECT_TRUE(cache_->load("gone.png")->placeholder);
  EXPECT_TRUE(cache_->load("broken.png")->placeholder);
  EXPECT_THAT(log_.lines, ElementsAre("Missing picture: gone.png", "Broken picture: broken.png (not a PNG signature)"));
}

TEST_F(TexturePrefetchTest, APictureNotStartedYetIsDecodedAtOnceInsteadOfWaitingItsTurn) {
  std::filesystem::create_directories(root_ / "2x");
  put("slow.png", "s");
  put("next.png", "nn");
  cache_->prefetch({"slow.png", "next.png"});
  // Once the thread is held in slow.png it cannot have begun next.png, so the load below is sure
  // to meet a file not yet started.
  ASSERT_TRUE(decoder_.waitForSlowStart());
  const auto next = cache_->load("next.png");  // the thread is still stuck on slow.png
  EXPECT_EQ(next->height, 2);
  EXPECT_TRUE(decoder_.decodedOnMainThread("next.png"));
  // Has to come before slow.png is loaded: that load waits for the decode already in progress
  // instead of starting its own.
  decoder_.open();
  EXPECT_EQ(cache_->load("slow.png")->height, 1);
  EXPECT_EQ(decoder_.decodes("slow.png"), 1);
  EXPECT_EQ(decoder_.decodes("next.png"), 1) << "the thread skips what was taken from it";
}

TEST_F(TexturePrefetchTest, ANewListDropsWhatOnlyTheOldOneNamedAndKeepsTheRest) {
  std::filesystem::create_directories(root_ / "2x");
  for (const char* name : {"slow.png", "a.png", "b.png", "c.png"}) put(name, "x");
  cache_->prefetch({"slow.png", "a.png", "b.png"});
  ASSERT_TRUE(decoder_.waitForSlowStart());
  cache_->prefetch({"b.png", "c.png"});
  // b.png and c.png. slow.png no longer counts, although the thread is still busy with it.
  EXPECT_EQ(cache_->prefetchedCount(), 2u);
  decoder_.open();
  // c.png comes last, so by now the thread has passed the place where a.png stood.
  ASSERT_TRUE(decoder_.waitForDecoded("c.png"));
  EXPECT_EQ(decoder_.decodes("a.png"), 0) << "dropped before its turn, so never decoded";
  EXPECT_EQ(cache_->load("a.png")->height, 1);
  EXPECT_TRUE(decoder_.decodedOnMainThread("a.png"));
  EXPECT_FALSE(decoder_.decodedOnMainThread("c.png"));
  // Loading a.png, which had left the list, takes nothing from the two still held.
  EXPECT_EQ(cache_->prefetchedCount(), 2u);
  cache_->load("c.png");
  EXPECT_EQ(cache_->prefetchedCount(), 1u);
}

TEST_F(TexturePrefetchTest, LoadedPicturesAreNotDecodedAgainWhenNamedLater) {
  std::filesystem::create_directories(root_ / "2x");
  put("a.png", "a");
  cache_->load("a.png");
  cache_->prefetch({"a.png"});
  EXPECT_EQ(cache_->prefetchedCount(), 0u);
  EXPECT_EQ(decoder_.decodes("a.png"), 1);
}

TEST_F(TexturePrefetchTest, TheDecoderHearsWhenTheThreadIsDoneSoItCanFreeWhatItKeptThere) {
  std::filesystem::create_directories(root_ / "2x");
  put("a.png", "a");
  cache_->prefetch({"a.png"});
  ASSERT_TRUE(decoder_.waitForDecoded("a.png"));
  // Finishing its list does not end the thread; it lives until the cache is destroyed below.
  EXPECT_EQ(decoder_.threadsFinished(), 0);
  cache_.reset();
  EXPECT_EQ(decoder_.threadsFinished(), 1);
}

// The first bytes of a PNG that declares width x height: its signature and header chunk, which
// is all the cache reads of a picture decoded when drawn. (The decoder above makes a 1×N
// picture of any file, N the length of its first word, so the two sizes tell apart which of
// them the texture's size came from.)
std::string pngHeader(std::uint32_t width, std::uint32_t height) {
  // The \r after the first four bytes is white space, so the decoder above reads a word of length
  // 4 and makes a 1×4 picture, whatever size is declared.
  std::string bytes = "\x89PNG\r\n\x1a\n";
  // The length is given because the text begins with zero bytes, where a plain literal would end
  // at once.
  bytes += std::string("\0\0\0\x0dIHDR", 8);
  // Most significant byte first, as PNG stores its numbers: 40 becomes 00 00 00 28 in hex.
  for (const std::uint32_t v : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>((v >> shift) & 0xFF);
  // Five more bytes after 4 for the width and 4 for the height make up the 13 (0x0d) declared as
  // the chunk's length.
  bytes += std::string("\x08\x06\0\0\0", 5);
  return bytes + std::string(4, '\0');  // the chunk's CRC, not checked
}

TEST_F(TexturePrefetchTest, APictureDecodedWhenDrawnHasItsSizeAtOnceAndItsPixelsOnlyWhenAskedFor) {
  std::filesystem::create_directories(root_ / "2x");
  put("late.png", pngHeader(40, 30));
  cache_->decodeWhenDrawn({"late.png"});
  const auto late = cache_->load("late.png");
  // From the header; a decode would have given 1×4.
  EXPECT_EQ(late->width, 40);
  EXPECT_EQ(late->height, 30);
  EXPECT_FALSE(late->placeholder);
  EXPECT_FALSE(late->image);
  EXPECT_EQ(decoder_.decodes("late.png"), 0);
  EXPECT_EQ(cache_->load("late.png"), late);

  ASSERT_TRUE(late->pixels());
  EXPECT_EQ(decoder_.decodes("late.png"), 1);
  EXPECT_TRUE(decoder_.decodedOnMainThread("late.png"));
  EXPECT_FALSE(late->image) << "the renderer uploads them; nothing keeps them";
  EXPECT_TRUE(log_.lines.empty());
}

TEST_F(TexturePrefetchTest, APrefetchDecodesAPictureDecodedWhenDrawnAheadOfItsFirstDrawingOnly) {
  std::filesystem::create_directories(root_ / "2x");
  put("late.png", pngHeader(40, 30));
  cache_->decodeWhenDrawn({"late.png"});
  const auto late = cache_->load("late.png");
  cache_->prefetch({"late.png"});
  EXPECT_EQ(cache_->prefetchedCount(), 1u) << "loaded by its size, it still wants its pixels";
  ASSERT_TRUE(decoder_.waitForDecoded("late.png"));
  // pixels() must take the result of the prefetch and thereby clear it from the set, as the two
  // counts below show.
  ASSERT_TRUE(late->pixels());
  EXPECT_EQ(decoder_.decodes("late.png"), 1) << "the pixels decoded ahead are the ones drawn";
  EXPECT_FALSE(decoder_.decodedOnMainThread("late.png"));
  EXPECT_EQ(cache_->prefetchedCount(), 0u);

  // What the handle points to does not matter here; being set marks the texture as uploaded.
  late->deviceHandle = std::make_shared<int>(0);  // as the renderer leaves it once uploaded
  cache_->prefetch({"late.png"});
  EXPECT_EQ(cache_->prefetchedCount(), 0u) << "drawn once, it is not decoded ahead again";
}

TEST_F(TexturePrefetchTest, APictureDecodedWhenDrawnWhoseHeaderCannotBeReadLoadsAsAnyOther) {
  std::filesystem::create_directories(root_ / "2x");
  put("broken.png", "broken");
  put("words.png", "abc");
  put("huge.png", pngHeader(100000, 2));
  // Four ways to have no usable header: two files that are not PNGs, a declared width of 100000,
  // and no file at all. Each falls back to an ordinary load.
  cache_->decodeWhenDrawn({"broken.png", "words.png", "huge.png", "gone.png"});
  EXPECT_TRUE(cache_->load("broken.png")->placeholder);
  const auto words = cache_->load("words.png");
  EXPECT_EQ(words->height, 3);
  EXPECT_TRUE(words->image) << "decoded at once, as without the list";
  EXPECT_TRUE(cache_->load("huge.png")->image) << "the decoder, not the header, says what becomes of it";
  EXPECT_TRUE(cache_->load("gone.png")->placeholder);
  // Two lines for four names: falling back is not itself reported, so words.png and huge.png leave
  // no trace.
  EXPECT_THAT(log_.lines, ElementsAre("Broken picture: broken.png (not a PNG signature)", "Missing picture: gone.png"));
}

class SingleThreadDecoderTest : public TexturePrefetchTest {
 protected:
  SingleThreadDecoderTest() : TexturePrefetchTest(false) {}
};

TEST_F(SingleThreadDecoderTest, PicturesDecodedWhenDrawnAreDecodedAtOnceWithoutAThreadToDecodeThemAhead) {
  std::filesystem::create_directories(root_ / "2x");
  put("late.png", pngHeader(40, 30));
  cache_->decodeWhenDrawn({"late.png"});
  // The request to decode when drawn has no effect here: the load decodes at once and keeps the
  // image.
  const auto late = cache_->load("late.png");
  EXPECT_TRUE(late->image) << "the frame that first shows it would decode it otherwise";
  EXPECT_EQ(decoder_.decodes("late.png"), 1);
}

TEST_F(SingleThreadDecoderTest, ADecoderThatCannotShareIsNeverCalledFromAnotherThread) {
  std::filesystem::create_directories(root_ / "2x");
  put("a.png", "a");
  cache_->prefetch({"a.png"});
  // The list is not taken up at all, as no other thread may call this decoder.
  EXPECT_EQ(cache_->prefetchedCount(), 0u);
  EXPECT_EQ(cache_->load("a.png")->height, 1);
  EXPECT_TRUE(decoder_.decodedOnMainThread("a.png"));
}

// Without a thread the pictures are decoded in the time the frame loop lends, and only then.
class LentTimePrefetchTest : public TexturePrefetchTest {
 protected:
  LentTimePrefetchTest() {
    // Done before a test body runs, so no prefetch can have gone to a background thread by then.
    cache_->decodeAheadOnCallersThread();
    std::filesystem::create_directories(root_ / "2x");
  }
  // The files share one size, so the time measured for one is the time expected for the next.
  void putBig(const std::string& name) { put(name, std::string(1000, 'x')); }
};

TEST_F(LentTimePrefetchTest, PicturesAreDecodedInTheTimeLentAndLoadedWithoutDecodingAgain) {
  put("a.png", "abc");
  put("b.png", "abcdef");
  put("broken.png", "broken");
  cache_->prefetch({"a.png", "gone.png", "b.png", "broken.png"});
  EXPECT_EQ(decoder_.decodes("a.png"), 0) << "nothing is decoded before time is lent";
  // The first number is the time left now and the second a frame's whole share, both in seconds.
  // The result says whether files are still waiting.
  EXPECT_FALSE(cache_->decodeAhead(1.0, 1.0)) << "all of them fit in a second";
  EXPECT_EQ(decoder_.decodes("b.png"), 1);
  EXPECT_TRUE(decoder_.decodedOnMainThread("b.png"));
  EXPECT_TRUE(log_.lines.empty()) << "nothing is said before the pictures are asked for";
  EXPECT_EQ(cache_->load("a.png")->height, 3);
  EXPECT_EQ(cache_->load("b.png")->height, 6);
  EXPECT_TRUE(cache_->load("gone.png")->placeholder);
  EXPECT_TRUE(cache_->load("broken.png")->placeholder);
  EXPECT_EQ(decoder_.decodes("a.png"), 1) << "the pixels decoded ahead are the ones used";
  // A failed decode is kept as an outcome too, so the load reports it without trying again.
  EXPECT_EQ(decoder_.decodes("broken.png"), 1);
  EXPECT_THAT(log_.lines, ElementsAre("Missing picture: gone.png", "Broken picture: broken.png (not a PNG signature)"));
}

TEST_F(LentTimePrefetchTest, WhatIsWantedBeforeItsTurnOrDroppedFromTheListIsNotDecodedAhead) {
  for (const char* name : {"a.png", "b.png", "c.png"}) put(name, "x");
  cache_->prefetch({"a.png", "b.png", "c.png"});
  EXPECT_EQ(cache_->load("c.png")->height, 1);  // wanted at once: decoded on the spot
  // With c.png loaded and a.png dropped, b.png is the one file left for the lent time.
  cache_->prefetch({"b.png"});
  EXPECT_FALSE(cache_->decodeAhead(1.0, 1.0));
  EXPECT_EQ(decoder_.decodes("a.png"), 0) << "dropped before its turn";
  EXPECT_EQ(decoder_.decodes("b.png"), 1);
  EXPECT_EQ(decoder_.decodes("c.png"), 1) << "taken out of the queue by the load";
  EXPECT_EQ(cache_->load("a.png")->height, 1);
  EXPECT_EQ(cache_->load("b.png")->height, 1);
  EXPECT_EQ(decoder_.decodes("b.png"), 1);
}

TEST_F(LentTimePrefetchTest, AFileIsBegunOnlyWhenItsDecodeIsExpectedToFitInTheTimeLeft) {
  putBig("big1.png");
  putBig("big2.png");
  put("small.png", "s");
  cache_->prefetch({"big1.png", "big2.png", "small.png"});
  // Nothing is known of the decoder yet: the first file is begun, and shows what one costs.
  EXPECT_TRUE(cache_->decodeAhead(0.001, 1.0));
  // One millisecond was lent and about 30 were spent; the overrun is accepted once, to learn the
  // cost.
  EXPECT_EQ(decoder_.decodes("big1.png"), 1);
  EXPECT_EQ(decoder_.decodes("big2.png"), 0);
  // A file of the same size is expected to take as long: not begun in a shorter time, and the
  // ones after it wait their turn.
  EXPECT_TRUE(cache_->decodeAhead(0.010, 1.0));
  EXPECT_EQ(decoder_.decodes("big2.png"), 0);
  // It would have fitted, but files keep their order and do not overtake one that is waiting.
  EXPECT_EQ(decoder_.decodes("small.png"), 0);
  EXPECT_FALSE(cache_->decodeAhead(1.0, 1.0));
  EXPECT_EQ(decoder_.decodes("big2.png"), 1);
  EXPECT_EQ(decoder_.decodes("small.png"), 1);
}

TEST_F(LentTimePrefetchTest, AFileLongerThanAnyShareIsBegunWhenAWholeShareIsLeft) {
  putBig("big1.png");
  putBig("big2.png");
  putBig("big3.png");
  cache_->prefetch({"big1.png"});
  // Decodes big1.png just to teach the cache what a file of this size costs.
  cache_->decodeAhead(1.0, 1.0);
  // Each is expected to take 30 ms, more than the 5 ms share a frame can ever give.
  cache_->prefetch({"big2.png", "big3.png"});
  EXPECT_TRUE(cache_->decodeAhead(0.004, 0.005)) << "less than a whole share left";
  EXPECT_EQ(decoder_.decodes("big2.png"), 0);
  // 6 ms left covers the 5 ms share, so big2.png is begun although about 30 ms are expected.
  // Without this rule such a file would wait for ever.
  EXPECT_TRUE(cache_->decodeAhead(0.006, 0.005)) << "a whole share left: begun, and then the time is gone";
  EXPECT_EQ(decoder_.decodes("big2.png"), 1);
  EXPECT_EQ(decoder_.decodes("big3.png"), 0);
}

TEST_F(LentTimePrefetchTest, FilesDecodedInStepsComeInAFewAtATimeAndTheRestWaitsItsTurn) {
  // Eight at once (seven, and one given up on), then one more, and a file decoded in one go.
  std::vector<std::string> names;
  for (int n = 1; n <= 7; ++n) names.push_back("stepped" + std::to_string(n) + ".png");
  // The order counts: steppedfail.png is the eighth to be begun, stepped9.png has to wait for a
  // free place, and a.png stands behind them.
  names.insert(names.end(), {"steppedfail.png", "stepped9.png", "a.png"});
  for (const std::string& name : names) put(name, "x");
  cache_->prefetch(names);
  // The first call begins eight files and takes one part of each, the second call takes their
  // second parts, and the third finishes them.
  EXPECT_TRUE(cache_->decodeAhead(1.0, 1.0));
  EXPECT_EQ(decoder_.stepsBegun, 8) << "a few at once, the ninth once one is done";
  EXPECT_EQ(decoder_.decodes("a.png"), 0) << "waits behind the stepped ones";
  EXPECT_TRUE(cache_->decodeAhead(1.0, 1.0));
  // The third parts: eight done, so the ninth is begun, and its parts come while time is left
  // (this decoder has one ready at every step); the others are decoded in one go meanwhile.
  EXPECT_FALSE(cache_->decodeAhead(1.0, 1.0));
  EXPECT_EQ(decoder_.stepsBegun, 9);
  EXPECT_EQ(decoder_.parts["stepped9.png"], 3);
  EXPECT_EQ(decoder_.decodes("stepped1.png"), 0) << "its pixels came from the steps";
  EXPECT_EQ(decoder_.decodes("steppedfail.png"), 1) << "given up on: decoded in one go, for decode()'s outcome";
  EXPECT_EQ(decoder_.decodes("a.png"), 1);
  const auto stepped = cache_->load("stepped1.png");
  // Width 2 comes from the steps; decode() would have given 1.
  EXPECT_EQ(stepped->width, 2);
  EXPECT_FALSE(stepped->placeholder);
  EXPECT_EQ(cache_->load("steppedfail.png")->height, 1);
  EXPECT_EQ(decoder_.decodes("stepped1.png"), 0);
}

TEST_F(LentTimePrefetchTest, AFileWantedWhileItsStepsAreUnderWayIsDecodedAtOnceAndItsStepsDropped) {
  put("stepped1.png", "abc");
  cache_->prefetch({"stepped1.png"});
  EXPECT_TRUE(cache_->decodeAhead(1.0, 1.0));
  EXPECT_EQ(decoder_.parts["stepped1.png"], 1);
  // Height 3 is the length of "abc", so the picture came from decode(); the steps would have given
  // 2.
  EXPECT_EQ(cache_->load("stepped1.png")->height, 3);
  EXPECT_EQ(decoder_.decodes("stepped1.png"), 1);
  EXPECT_EQ(decoder_.stepsEnded["stepped1.png"], 1) << "its steps let go of at once";
  EXPECT_FALSE(cache_->decodeAhead(1.0, 1.0));
  // Still one part: the lent time after the load did not go back to the dropped steps.
  EXPECT_EQ(decoder_.parts["stepped1.png"], 1);
}

}  // namespace
