// Running the loom program from a test: its status and standard error, sound files read back,
// and small patch files of object boxes in a row.
#pragma once

#include <sndfile.h>

#include <array>
#include <string>
#include <vector>

namespace loom::test {

struct Outcome {
  int status;
  std::string err;
};

// `loom ARGS` through the shell (so ARGS may redirect standard output), standard error kept
// in `dir`.
Outcome run_loom(const std::string &dir, const std::string &args);

struct Sound {
  SF_INFO info{};
  std::vector<float> samples;  // interleaved
  float at(long frame, int channel) const {
    return samples[static_cast<size_t>(frame) * info.channels + channel];
  }
};
bool read_sound(const std::string &path, Sound &s);

// A patch of newobj boxes in a row, each given as its text, with ids "b0", "b1"..., and cords
// [from, outlet, to, inlet].
std::string row_patch(const std::vector<std::string> &boxes, const std::vector<std::array<int, 4>> &cords);
std::string write_file(const std::string &path, const std::string &text);
std::string read_file(const std::string &path);

}  // namespace loom::test
