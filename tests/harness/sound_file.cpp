/*
 * Writes interleaved floats to disk through libsndfile, with loop points added in one of two ways.
 * For most formats the loops go to the library as an instrument record before any frame is
 * written. For an AIFF the file is first written and closed, then read back whole, given extra
 * chunks in memory and written over itself.
 */
#include "sound_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>

namespace loom::test {
namespace {

// Appends the low `bytes` bytes of `v`, most significant first: 258 in 2 bytes gives 1, 2.
void put_be(std::vector<char> &out, uint32_t v, int bytes) {
  for (int k = bytes - 1; k >= 0; --k) out.push_back(char((v >> (8 * k)) & 0xff));
}

// libsndfile reads an AIFF's sustain and release loops (its INST chunk, over markers in its MARK
// chunk) but does not write them: they are put in after its COMM chunk here.
void add_aiff_loops(const std::string &path, const std::vector<SoundLoop> &loops) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  // Going through uint8_t keeps bytes above 127 from sign-extending into the higher ones.
  auto be = [&](size_t at) {
    return uint32_t(uint8_t(file[at])) << 24 | uint32_t(uint8_t(file[at + 1])) << 16 |
           uint32_t(uint8_t(file[at + 2])) << 8 | uint32_t(uint8_t(file[at + 3]));
  };
  size_t at = 12;
  // Each chunk is a 4-byte id, a 4-byte size and a body padded to even length: a size of 23 moves
  // `at` on by 8 + 24.
  while (at + 8 <= file.size() && std::string(file.data() + at, 4) != "COMM")
    at += 8 + ((be(at + 4) + 1) & ~1u);
  // A failed assertion returns from here, leaving the file on disk as it was.
  ASSERT_LT(at + 8, file.size()) << path << ": no COMM chunk";
  at += 8 + ((be(at + 4) + 1) & ~1u);
  std::vector<char> marks, chunks;
  const size_t count = std::min<size_t>(loops.size(), 2);
  put_be(marks, uint32_t(2 * count), 2);
  for (size_t k = 0; k < 2 * count; ++k) {
    put_be(marks, uint32_t(k + 1), 2);  // marker id
    // Even k is a start and odd k an end, so loop 0 owns markers 1 and 2, loop 1 markers 3 and 4.
    put_be(marks, uint32_t(k % 2 ? loops[k / 2].end : loops[k / 2].start), 4);
    put_be(marks, 0, 2);  // an empty name, padded
  }
  const std::vector<char> instrument = {60, 0, 0, 127, 1, 127, 0, 0};  // notes, velocities, gain
  chunks.insert(chunks.end(), {'M', 'A', 'R', 'K'});
  put_be(chunks, uint32_t(marks.size()), 4);
  chunks.insert(chunks.end(), marks.begin(), marks.end());
  chunks.insert(chunks.end(), {'I', 'N', 'S', 'T'});
  // 8 instrument bytes plus two 6-byte loops; an absent loop is still written, as zeros.
  put_be(chunks, 20, 4);
  chunks.insert(chunks.end(), instrument.begin(), instrument.end());
  for (size_t k = 0; k < 2; ++k) {  // the sustain loop, then the release loop: mode, begin, end
    put_be(chunks, k < count ? 1 : 0, 2);
    put_be(chunks, k < count ? uint32_t(2 * k + 1) : 0, 2);
    put_be(chunks, k < count ? uint32_t(2 * k + 2) : 0, 2);
  }
  file.insert(file.begin() + long(at), chunks.begin(), chunks.end());
  // The size in the FORM header must grow by what was inserted, or readers would stop short.
  const uint32_t form = be(4) + uint32_t(chunks.size());
  for (int k = 0; k < 4; ++k) file[size_t(4 + k)] = char((form >> (8 * (3 - k))) & 0xff);
  std::ofstream(path, std::ios::binary).write(file.data(), long(file.size()));
}

}  // namespace

std::string write_sound_file(const std::string &path, const std::vector<float> &frames, int channels,
                             int rate, int format, const std::vector<SoundLoop> &loops) {
  SF_INFO info{};
  info.channels = channels;
  info.samplerate = rate;
  info.format = format | SF_FORMAT_FLOAT;
  SNDFILE *sf = sf_open(path.c_str(), SFM_WRITE, &info);
  EXPECT_NE(sf, nullptr) << path << ": " << sf_strerror(nullptr);
  if (!sf) return path;
  const bool aiff = (format & SF_FORMAT_TYPEMASK) == SF_FORMAT_AIFF;
  if (!loops.empty() && !aiff) {
    SF_INSTRUMENT instrument{};
    instrument.basenote = 60;
    instrument.velocity_hi = instrument.key_hi = 127;
    instrument.loop_count = int(loops.size());
    for (size_t k = 0; k < loops.size() && k < 16; ++k) {
      instrument.loops[k].mode = SF_LOOP_FORWARD;
      instrument.loops[k].start = unsigned(loops[k].start);
      instrument.loops[k].end = unsigned(loops[k].end);
      instrument.loops[k].count = 0;
    }
    EXPECT_EQ(sf_command(sf, SFC_SET_INSTRUMENT, &instrument, sizeof instrument), SF_TRUE) << path;
  }
  // Counts are in frames, not samples: 8 floats in 2 channels make 4.
  EXPECT_EQ(sf_writef_float(sf, frames.data(), sf_count_t(frames.size()) / channels),
            sf_count_t(frames.size()) / channels);
  // Closing completes the file, which add_aiff_loops then reopens by path.
  sf_close(sf);
  if (!loops.empty() && aiff) add_aiff_loops(path, loops);
  return path;
}

}  // namespace loom::test
