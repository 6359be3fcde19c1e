/*
 * Turns an MP3 file into one list of mono samples through libmpg123. decodeMp3 prepares the
 * library, opens a handle limited to float output, then reads block by block and averages the
 * channels of each frame. A file that does not open, does not decode or holds no sound ends in an
 * exception, and the handle is freed on those paths too.
 */
#include "mp3_decode.h"

#include <mpg123.h>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace at {

namespace {

void initOnce() {
  static std::once_flag once;
  // call_once lets several threads decode at the same time without setting up the library twice.
  std::call_once(once, [] { mpg123_init(); });
}

struct HandleCloser {
  void operator()(mpg123_handle* h) const {
    mpg123_close(h);
    mpg123_delete(h);
  }
};

}  // namespace

DecodedSound decodeMp3(const fs::path& file) {
  initOnce();
  int err = MPG123_OK;
  std::unique_ptr<mpg123_handle, HandleCloser> h(mpg123_new(nullptr, &err));
  if (!h) throw std::runtime_error(std::string("mpg123: ") + mpg123_plain_strerror(err));
  mpg123_param(h.get(), MPG123_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0.0);
  mpg123_format_none(h.get());
  // Float is the one encoding allowed, because the buffer below is read as floats. Listing the
  // usual MP3 rates lets a file keep its own rate.
  for (long rate : {8000L, 11025L, 12000L, 16000L, 22050L, 24000L, 32000L, 44100L, 48000L})
    mpg123_format(h.get(), rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
  if (mpg123_open(h.get(), file.c_str()) != MPG123_OK) throw std::runtime_error("MP3 does not open");
  long rate = 0;
  int channels = 0, encoding = 0;
  if (mpg123_getformat(h.get(), &rate, &channels, &encoding) != MPG123_OK || channels < 1)
    throw std::runtime_error("MP3 without a sound format");
  DecodedSound out;
  out.rate = static_cast<int>(rate);
  std::vector<float> buf(8192);
  for (;;) {
    size_t done = 0;
    int rc = mpg123_read(h.get(), reinterpret_cast<unsigned char*>(buf.data()), buf.size() * sizeof(float), &done);
    // done counts bytes over all channels: a full buffer of 32768 bytes holds 8192 floats, or 4096
    // stereo frames.
    std::size_t frames = done / sizeof(float) / static_cast<std::size_t>(channels);
    for (std::size_t i = 0; i < frames; ++i) {
      double sum = 0;
      for (int c = 0; c < channels; ++c)
        sum += buf[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)];
      out.samples.push_back(sum / channels);
    }
    // Checked after the samples are stored, so whatever the last read delivered is kept.
    if (rc == MPG123_DONE) break;
    if (rc == MPG123_NEW_FORMAT) continue;
    if (rc != MPG123_OK) throw std::runtime_error(std::string("MP3 does not decode: ") + mpg123_strerror(h.get()));
  }
  if (out.samples.empty()) throw std::runtime_error("MP3 holds no sound");
  return out;
}

}  // namespace at
