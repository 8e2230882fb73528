// Max-style patches that sound: a small synth saved as Max saves it (a number box with its saved
// note, mtof, cycle~, *~, live.gain~ at its saved -6 dB, ezdac~), and cycle~ playing its wave
// from a buffer~.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>

#include <cmath>
#include <complex>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "runtime.h"
#include "sound_file.h"

using loom::test::Harness;
using loom::test::write_sound_file;

namespace {

TEST(Patches, SmallSynthPlaysItsNoteAtItsLevel) {
  Harness h;
  ASSERT_NE(h.load(std::string(LOOM_TEST_PATCHES) + "/synth.maxpat"), nullptr);
  const double sr = 44100;
  h.dsp(64, sr);
  std::vector<float> left, right;
  for (int v = 0; v < 690; ++v) {  // one second
    h.tick();
    left.insert(left.end(), loom::rt::dac_bus(1), loom::rt::dac_bus(1) + 64);
    right.insert(right.end(), loom::rt::dac_bus(2), loom::rt::dac_bus(2) + 64);
  }
  // From the second vector on: 440 Hz at 0.25 x -6 dB.
  int crossings = 0;
  float peak = 0;
  for (size_t i = 65; i < left.size(); ++i) {
    crossings += left[i - 1] < 0 && left[i] >= 0;
    peak = std::max(peak, std::fabs(left[i]));
  }
  const double seconds = double(left.size() - 65) / sr;
  EXPECT_NEAR(crossings / seconds, 440.0, 2.0);
  EXPECT_NEAR(peak, 0.25 * std::pow(10.0, -6.0 / 20), 1e-3);
  EXPECT_EQ(left, right);
  EXPECT_FALSE(h.logHas("error")) << h.log().front();
}

TEST(Patches, CyclePlaysAWaveFromABufferAndFallsBackToTheCosine) {
  Harness h;
  // 600 frames: a square wave over frames 0-511 (0.5 then -0.5), then frames that must not play.
  std::vector<float> wave(600, 9.0f);
  for (int i = 0; i < 512; ++i) wave[size_t(i)] = i < 256 ? 0.5f : -0.5f;
  const std::string path = write_sound_file(h.tempDir() + "/wave.wav", wave, 1, 44100);
  t_object *b = h.make("buffer~ cyclewave");
  h.send(b, 0, "read " + path);
  t_object *x = h.make("cycle~ 1000 cyclewave");
  t_object *late = h.make("cycle~ 1000 cyclewave 256");
  const auto &out = h.probe(x, 0), &shifted = h.probe(late, 0);
  h.dsp(32, 32000);  // one period per vector: phase steps of 1/32, 16 frames
  h.tick();
  for (int i = 0; i < 32; ++i) {
    // Sample i reads frame 16 i of the wave.
    EXPECT_EQ(out[size_t(i)], i < 16 ? 0.5f : -0.5f) << i;
    // From frame 256: the second half, then the frames after the wave, and past the buffer's
    // end, zeros.
    EXPECT_EQ(shifted[size_t(i)], i < 16 ? -0.5f : (i * 16 + 256 < 600 ? 9.0f : 0.0f)) << i;
  }
  h.send(x, 0, "set");
  h.tick();
  EXPECT_NEAR(out[32], 1.0f, 1e-6);  // the cosine again
  h.make("cycle~ 440 nobuffer");
  h.tick();
}

// Max's saved filtergraph~: its @nfilters and its setfilter list (a band-pass at 800 Hz, Q 2)
// reach the box, every cord of its eight inlets and seven outlets loads, the coefficients go
// to biquad~ as the patch loads and again when processing starts at another rate.
TEST(Patches, FiltergraphKeepsItsSavedFilter) {
  Harness h;
  h.dsp(64, 44100);
  ASSERT_NE(h.load(std::string(LOOM_TEST_PATCHES) + "/filtergraph.maxpat"), nullptr);
  h.dsp(64, 48000);
  std::vector<std::string> sent;
  for (const std::string &line : h.log())
    if (line.rfind("post: coefficients: ", 0) == 0) sent.push_back(line.substr(20));
  ASSERT_EQ(sent.size(), 2u) << h.log().front();
  EXPECT_FALSE(h.logHas("error"));
  EXPECT_FALSE(h.logHas("display:"));  // the display's outlets send nothing
  const double rates[] = {44100, 48000};
  for (size_t k = 0; k < 2; ++k) {
    std::istringstream in(sent[k]);
    double c[5];
    for (double &v : c) in >> v;
    auto gain = [&](double hz) {
      const std::complex<double> z1 = std::polar(1.0, -2 * std::numbers::pi * hz / rates[k]), z2 = z1 * z1;
      return std::abs((c[0] + c[1] * z1 + c[2] * z2) / (1.0 + c[3] * z1 + c[4] * z2));
    };
    EXPECT_NEAR(gain(800), 1, 1e-4) << sent[k];
    // Q 2: about -3 dB at 800 x 2^(+-0.35) Hz, the band's edges.
    EXPECT_NEAR(gain(800 * std::pow(2, 0.3523)), std::sqrt(0.5), 1e-2) << sent[k];
  }
}

// Max's saved playlist~: a clip found by name beside the patch, one found at the path it was
// saved from (and saved looping), one at neither and one whose saved path is a FIFO; the two
// missing ones are named in one message and keep their numbers, which play nothing. Every saved
// cord of its five outlets loads.
TEST(Patches, PlaylistPlaysItsSavedClips) {
  Harness h;
  const std::string dir = h.tempDir(), elsewhere = dir + "/elsewhere";
  ASSERT_EQ(mkdir(elsewhere.c_str(), 0700), 0);
  write_sound_file(dir + "/here.wav", {1, 2, 3});
  write_sound_file(elsewhere + "/saved.wav", {5, 6});
  ASSERT_EQ(mkfifo((elsewhere + "/pipe.wav").c_str(), 0600), 0);
  std::ifstream in(std::string(LOOM_TEST_PATCHES) + "/playlist.maxpat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (size_t at; (at = text.find("DIR/")) != std::string::npos;) text.replace(at, 3, dir);
  std::ofstream(dir + "/playlist.maxpat") << text;
  ASSERT_NE(h.load(dir + "/playlist.maxpat"), nullptr);
  EXPECT_EQ(h.log(), (std::vector<std::string>{
                         "error: playlist~: can't find the saved clips gone.wav (2), pipe.wav (4); their "
                         "numbers play nothing"}));
  t_object *clips = h.make("s clips");
  h.dsp(4, 8000);
  auto play = [&](const std::string &clip) {
    h.send(clips, 0, clip);
    h.tick();
    return std::vector<float>(loom::rt::dac_bus(1), loom::rt::dac_bus(1) + 4);
  };
  EXPECT_EQ(play("int 1"), (std::vector<float>{1, 2, 3, 0}));
  EXPECT_EQ(play("int 3"), (std::vector<float>{5, 6, 5, 6}));  // saved looping
  EXPECT_EQ(std::vector<float>(loom::rt::dac_bus(3), loom::rt::dac_bus(3) + 4),
            (std::vector<float>{0, 0.5f, 0, 0.5f}));  // the position goes round with it
  EXPECT_EQ(play("int 2"), (std::vector<float>{0, 0, 0, 0}));
  EXPECT_EQ(play("int 4"), (std::vector<float>{0, 0, 0, 0}));
  EXPECT_FALSE(h.logHas("pipe.wav:"));  // not opened when played: named once, at load
  EXPECT_TRUE(h.logHas("post: clip: 3"));
}

}  // namespace
