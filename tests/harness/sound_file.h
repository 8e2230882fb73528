// Sound files for tests, written by libsndfile as the test runs: the fixtures the players,
// buffer~ and the saved patches read.
#pragma once

#include <sndfile.h>

#include <string>
#include <vector>

namespace loom::test {

struct SoundLoop {
  long start, end;  // frames
};

// Writes the interleaved `frames` as a 32-bit float file of `format` (SF_FORMAT_WAV,
// SF_FORMAT_AIFF ...) with `loops` (the sustain loop, then the release loop; two at most in an
// AIFF) in its instrument chunk. Returns the path; a file that cannot be written fails the test.
std::string write_sound_file(const std::string &path, const std::vector<float> &frames, int channels = 1,
                             int rate = 8000, int format = SF_FORMAT_WAV,
                             const std::vector<SoundLoop> &loops = {});

}  // namespace loom::test
