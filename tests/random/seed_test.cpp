// --seed: the same patch and seed render the same samples and run the same script output;
// another seed changes them.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "harness.h"

namespace {

// A file that can't be opened reads as an empty string, so callers must check for expected text
// before trusting that two results are equal.
std::string contents(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The samples of a sound file (the file's header holds a time stamp, so bytes would differ).
std::vector<float> samples(const std::string &path) {
  // libsndfile wants the info zeroed before opening for reading; sf_open then fills in the frame
  // and channel counts used below.
  SF_INFO info{};
  SNDFILE *f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) return {};
  // Samples are interleaved, so the buffer needs frames x channels floats, while sf_readf_float
  // counts in frames.
  std::vector<float> out(size_t(info.frames) * size_t(info.channels));
  sf_readf_float(f, out.data(), info.frames);
  sf_close(f);
  return out;
}

// The command goes through the shell, which is what makes the redirections in `args` work; 0 means
// success.
int loom(const std::string &args) { return std::system((std::string(LOOM_BINARY) + " " + args).c_str()); }

TEST(Seed, RendersRepeatWithTheSameSeed) {
  loom::test::Harness h;  // for its temporary folder
  const std::string dir = h.tempDir(), patch = std::string(LOOM_EXAMPLES) + "/random.maxpat";
  // Each entry is a one-letter file name, a space and the seed: "c 8" gives name "c" and, from
  // offset 2, seed "8".
  for (const char *run : {"a 7", "b 7", "c 8"}) {
    const std::string name(run, 1), seed(run + 2);
    ASSERT_EQ(loom("render " + patch + " --seconds 1 --seed " + seed + " -o " + dir + "/" + name +
                   ".wav 2>/dev/null"),
              0);
  }
  const std::vector<float> a = samples(dir + "/a.wav"), b = samples(dir + "/b.wav"),
                           c = samples(dir + "/c.wav");
  // 88200 values, which also rules out a and b matching because both are empty.
  ASSERT_EQ(a.size(), 44100u * 2);
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a == c);
}

TEST(Seed, ScriptsRepeatWithTheSameSeed) {
  loom::test::Harness h;
  const std::string dir = h.tempDir();
  {
    // The inner block closes the stream, so the script is fully written before the program reads
    // it.
    std::ofstream script(dir + "/draws.loom");
    script << "new r chancereal\nwatch r 0\nsend r bang\nsend r/1 bang\nsend r/2 bang\n"
              "new l onsetlay 1 0.5 1\nwatch l 0\nsend l 8\nnew n hissgen~\nprobe n 0\ndsp 8 44100\ntick\n";
  }
  for (const char *run : {"a 99", "b 99", "c 100"}) {
    const std::string name(run, 1), seed(run + 2);
    ASSERT_EQ(loom("run --seed " + seed + " " + dir + "/draws.loom > " + dir + "/" + name + ".txt"), 0);
  }
  const std::string a = contents(dir + "/a.txt");
  // Shows that the script really produced output, as two empty files would also compare equal.
  EXPECT_NE(a.find("l[0]: list"), std::string::npos) << a;
  EXPECT_EQ(a, contents(dir + "/b.txt"));
  EXPECT_NE(a, contents(dir + "/c.txt"));
}

}  // namespace
