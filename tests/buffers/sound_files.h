// Sound files that the buffer tests write with libsndfile, and the sample values they hold.
#pragma once

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstdint>
#include <string>
#include <vector>

namespace buffer_test {

// Interleaved 32-bit words with the low 16 bits clear, so every format (16-, 24-, 32-bit
// integers and floats) holds them exactly; as a sample each is word x 2^-31.
using Words = std::vector<int32_t>;

inline float word_value(int32_t word) { return float(word) * 0x1p-31f; }

// Frame f of channel c: a rising ramp on the first channel, a falling one on the second, and
// so on, so a position read back names its frame and channel.
inline int32_t ramp_word(int64_t f, int c) {
  const int64_t v = (c % 2 == 0 ? f : -f) + c * 64;
  return int32_t(uint32_t(v % 32768) << 16);
}

inline Words ramp(int64_t frames, int channels) {
  Words w(size_t(frames * channels));
  for (int64_t f = 0; f < frames; ++f)
    for (int c = 0; c < channels; ++c) w[size_t(f * channels + c)] = ramp_word(f, c);
  return w;
}

inline bool write_words(const std::string &path, int format, int channels, int rate, const Words &words) {
  SF_INFO info{};
  info.channels = channels;
  info.samplerate = rate;
  info.format = format;
  SNDFILE *sf = sf_open(path.c_str(), SFM_WRITE, &info);
  EXPECT_NE(sf, nullptr) << path << ": " << sf_strerror(nullptr);
  if (!sf) return false;
  const sf_count_t frames = sf_count_t(words.size()) / channels;
  bool ok;
  const int subtype = format & SF_FORMAT_SUBMASK;
  if (subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE) {
    // Integers would be written unscaled into a float file; write the values themselves.
    std::vector<float> values(words.size());
    for (size_t k = 0; k < words.size(); ++k) values[k] = word_value(words[k]);
    ok = sf_writef_float(sf, values.data(), frames) == frames;
  } else {
    ok = sf_writef_int(sf, words.data(), frames) == frames;
  }
  sf_close(sf);
  return ok;
}

}  // namespace buffer_test
