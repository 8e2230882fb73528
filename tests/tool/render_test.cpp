// `loom render` end to end: the written file's length, rate, channels, format and content,
// adc~ fed from --in, and the failures that must give a message and a non-zero status.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "harness.h"
#include "tool_run.h"

namespace {

using loom::test::Harness;
using loom::test::Outcome;
using loom::test::read_sound;
using loom::test::Sound;

using loom::test::row_patch;
using loom::test::run_loom;
using loom::test::write_file;

TEST(Render, WritesExactlyTheFramesRateAndChannelsAsked) {
  Harness h;
  const std::string dir = h.tempDir();
  write_file(dir + "/tone.maxpat",
             row_patch({"cycle~ 441", "sig~ 0.5", "dac~ 1 3"}, {{0, 0, 2, 0}, {1, 0, 2, 1}}));
  Outcome r = run_loom(dir, "render " + dir + "/tone.maxpat --seconds 0.1 --sr 22050 -o " + dir + "/out.wav");
  ASSERT_EQ(r.status, 0) << r.err;
  Sound s;
  ASSERT_TRUE(read_sound(dir + "/out.wav", s));
  EXPECT_EQ(s.info.frames, 2205);  // not a whole number of 64-sample vectors
  EXPECT_EQ(s.info.samplerate, 22050);
  EXPECT_EQ(s.info.channels, 3);
  EXPECT_EQ(s.info.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
  double worst = 0;
  for (long i = 0; i < s.info.frames; ++i) {
    worst = std::max(worst, std::fabs(s.at(i, 0) - std::cos(2 * M_PI * 441.0 * i / 22050)));
    ASSERT_EQ(s.at(i, 1), 0.0f) << i;
    ASSERT_EQ(s.at(i, 2), 0.5f) << i;
  }
  EXPECT_LT(worst, 1e-3);
}

TEST(Render, DefaultsFormatsAndAdcInput) {
  Harness h;
  const std::string dir = h.tempDir();
  {
    SF_INFO info{};
    info.samplerate = 8000;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE *f = sf_open((dir + "/in.wav").c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr);
    std::vector<float> frames;
    for (int i = 0; i < 100; ++i) frames.insert(frames.end(), {i / 200.0f, -0.25f});
    sf_writef_float(f, frames.data(), 100);
    sf_close(f);
  }
  write_file(dir + "/thru.maxpat", row_patch({"adc~ 2 1", "dac~ 1 2"}, {{0, 0, 1, 0}, {0, 1, 1, 1}}));
  Outcome r =
      run_loom(dir, "render " + dir + "/thru.maxpat --seconds 0.02 --sr 8000 --vs 16 --format pcm24 --in " +
                        dir + "/in.wav -o " + dir + "/thru.wav");
  ASSERT_EQ(r.status, 0) << r.err;
  Sound s;
  ASSERT_TRUE(read_sound(dir + "/thru.wav", s));
  EXPECT_EQ(s.info.frames, 160);
  EXPECT_EQ(s.info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_24);
  for (long i = 0; i < 160; ++i) {
    ASSERT_NEAR(s.at(i, 0), i < 100 ? -0.25f : 0.0f, 1e-6) << i;  // adc~ 2 1 swaps the channels
    ASSERT_NEAR(s.at(i, 1), i < 100 ? i / 200.0f : 0.0f, 1e-6) << i;
  }

  // No dac~ still gives one channel; out.wav in the current folder and 10 s are the defaults.
  write_file(dir + "/silent.maxpat", row_patch({"print x"}, {}));
  r = run_loom(dir, "render " + dir + "/silent.maxpat --format pcm16 --sr 1000 -o " + dir + "/silent.wav");
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(read_sound(dir + "/silent.wav", s));
  EXPECT_EQ(s.info.channels, 1);
  EXPECT_EQ(s.info.frames, 10000);
  EXPECT_EQ(s.info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
}

TEST(Render, FailuresGiveAMessageAndANonZeroStatus) {
  Harness h;
  const std::string dir = h.tempDir();
  write_file(dir + "/ok.maxpat", row_patch({"sig~ 1", "dac~"}, {{0, 0, 1, 0}}));
  write_file(dir + "/broken.maxpat", "{");
  write_file(dir + "/forever.loom", "wait 1e300\n");
  struct Case {
    std::string args, message;
    int status;
  };
  const std::vector<Case> cases = {
      {"render " + dir + "/absent.maxpat -o " + dir + "/x.wav", "no file", 1},
      {"render " + dir + "/broken.maxpat -o " + dir + "/x.wav", "broken.maxpat: not valid JSON", 1},
      {"render " + dir + "/ok.maxpat --seconds 0.01 -o " + dir + "/no/such/folder/x.wav", "cannot write", 1},
      {"render " + dir + "/ok.maxpat --in " + dir + "/absent.wav", "cannot read", 1},
      {"render " + dir + "/ok.maxpat --seconds -1", "--seconds", 2},
      {"render " + dir + "/ok.maxpat --format mp3", "--format", 2},
      {"render " + dir + "/ok.maxpat --vs", "--vs", 2},
      {"render", "PATCH is required", 2},
      {"bogus", "unknown command", 2},
      {"render " + dir + "/ok.maxpat -o " + dir + "/ok.maxpat", "would write over", 2},
      {"render " + dir + "/ok.maxpat --in " + dir + "/broken.maxpat -o " + dir + "/../" +
           std::filesystem::path(dir).filename().string() + "/broken.maxpat",
       "would write over", 2},
      {"run " + dir + "/absent.loom", "cannot read", 1},
      {"run " + dir, "cannot read", 1},  // a folder is no script
      {"run " + dir + "/forever.loom", "line 1: bad time 1e300", 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.args);
    Outcome r = run_loom(dir, c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  EXPECT_FALSE(std::ifstream(dir + "/x.wav").good());
  EXPECT_EQ(std::filesystem::file_size(dir + "/ok.maxpat"),
            row_patch({"sig~ 1", "dac~"}, {{0, 0, 1, 0}}).size());
  EXPECT_EQ(std::filesystem::file_size(dir + "/broken.maxpat"), 1u);
}

TEST(Run, LinesOfAnyBlanksAreBlankLines) {
  Harness h;
  const std::string dir = h.tempDir();
  write_file(dir + "/blanks.loom", "\f\n \v\t\r\nnew p print blanks\n\fsend p bang\f\n");
  Outcome r = run_loom(dir, "run " + dir + "/blanks.loom >" + dir + "/out.txt");
  EXPECT_EQ(r.status, 0) << r.err;
  std::ifstream in(dir + "/out.txt");
  std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(out, "post: blanks: bang\n");
}

}  // namespace
