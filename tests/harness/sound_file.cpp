#include "sound_file.h"

#include <gtest/gtest.h>

namespace loom::test {

std::string write_sound_file(const std::string &path, const std::vector<float> &frames, int channels,
                             int rate, int format, const std::vector<SoundLoop> &loops) {
  SF_INFO info{};
  info.channels = channels;
  info.samplerate = rate;
  info.format = format | SF_FORMAT_FLOAT;
  SNDFILE *sf = sf_open(path.c_str(), SFM_WRITE, &info);
  EXPECT_NE(sf, nullptr) << path << ": " << sf_strerror(nullptr);
  if (!sf) return path;
  if (!loops.empty()) {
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
  EXPECT_EQ(sf_writef_float(sf, frames.data(), sf_count_t(frames.size()) / channels),
            sf_count_t(frames.size()) / channels);
  sf_close(sf);
  return path;
}

}  // namespace loom::test
