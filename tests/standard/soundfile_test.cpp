// sfrecord~ writes what it hears to a file that libsndfile reads back; sfplay~ plays a file to
// the sample, from a seek point, round a loop, and says when it has played out.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <atomic>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"
#include "sound_file.h"

using loom::test::Harness;
using loom::test::write_sound_file;

namespace {

// Returns the samples interleaved, frame by frame. If the file can't be opened, the result is
// empty and *channels is left alone, so callers should set it beforehand. The check is an EXPECT
// because a fatal ASSERT can't be used in a function that returns a value.
std::vector<float> read_back(const std::string &path, int *channels) {
  SF_INFO info{};
  SNDFILE *sf = sf_open(path.c_str(), SFM_READ, &info);
  EXPECT_NE(sf, nullptr) << path;
  if (!sf) return {};
  std::vector<float> v(size_t(info.frames * info.channels));
  sf_readf_float(sf, v.data(), info.frames);
  sf_close(sf);
  *channels = info.channels;
  return v;
}

TEST(SoundFiles, RecordThenPlayBack) {
  Harness h;
  const std::string path = h.tempDir() + "/take.wav";
  t_object *count = h.make("count~");
  t_object *rec = h.make("sfrecord~ 2");
  h.connect(count, 0, rec, 0);
  const auto &elapsed = h.probe(rec, 0);
  h.dsp(64, 8000);
  h.send(rec, 0, "open " + path);
  h.send(rec, 0, "int 1");
  h.tick(100);  // 6400 frames, more than the drain clock holds between its runs
  // Recording is stopped before the file is read back, so that all the frames are in it.
  h.send(rec, 0, "int 0");
  // The outlet gives the recorded time in milliseconds: 6400 frames at 8000 Hz are 800 ms.
  EXPECT_EQ(elapsed.back(), 800.0f);
  int channels = 0;
  const auto frames = read_back(path, &channels);
  ASSERT_EQ(channels, 2);
  ASSERT_EQ(frames.size(), 6400u * 2);
  // count~ need not be at 0 when recording begins, so the later checks count from this value.
  const float first = frames[0];  // the count when recording began
  for (size_t f = 0; f < 6400; ++f) {
    ASSERT_EQ(frames[2 * f], first + float(f)) << f;
    // Nothing is connected to the second inlet, yet the file still gets its channel, filled with
    // zeros.
    ASSERT_EQ(frames[2 * f + 1], 0.0f) << f;
  }

  t_object *play = h.make("sfplay~ 1");
  const auto &out = h.probe(play, 0);
  const auto &done = h.watch(play, 1);
  h.dsp(64, 8000);
  h.send(play, 0, "open " + path);
  // The position is in milliseconds: 100 ms at 8000 Hz is frame 800, which leaves 6400 - 800 =
  // 5600 frames to play.
  h.send(play, 0, "seek 100");  // frame 800
  h.send(play, 0, "int 1");
  h.tick(100);  // 5600 frames left, then silence
  // 1 ms is 8 samples here, less than a vector of 64, so the wait adds nothing to out before its
  // size is checked.
  h.wait(1);
  ASSERT_EQ(out.size(), 6400u);
  for (size_t i = 0; i < 5600; ++i) ASSERT_EQ(out[i], first + 800 + float(i)) << i;
  for (size_t i = 5600; i < out.size(); ++i) ASSERT_EQ(out[i], 0.0f) << i;
  EXPECT_EQ(done, (std::vector<std::string>{"bang"}));
}

TEST(SoundFiles, PlayLoopsAndNamesMissingFiles) {
  Harness h;
  const std::string path = write_sound_file(h.tempDir() + "/short.wav", {1, 2, 3});
  t_object *play = h.make("sfplay~");
  const auto &out = h.probe(play, 0);
  h.dsp(8, 8000);
  h.send(play, 0, "open " + path);
  h.send(play, 0, "loop 1");
  h.send(play, 0, "start");
  h.tick();
  EXPECT_EQ(out, (std::vector<float>{1, 2, 3, 1, 2, 3, 1, 2}));
  const std::string empty = write_sound_file(h.tempDir() + "/empty.wav", {});
  h.send(play, 0, "open " + empty);  // nothing to go round: it plays out instead of reading forever
  h.send(play, 0, "start");
  h.tick();
  EXPECT_EQ(std::vector<float>(out.end() - 8, out.end()), std::vector<float>(8, 0.0f));
  h.send(play, 0, "open no-such-file.wav");
  EXPECT_TRUE(h.logHas("error: sfplay~: can't find no-such-file.wav"));
  t_object *rec = h.make("sfrecord~");
  h.send(rec, 0, "int 1");
  EXPECT_TRUE(h.logHas("error: sfrecord~: no file open"));
}

// Seeks sent from another thread while vectors are computed, as `loom play` sends script lines:
// every sample is the next frame of the file or the first frame of a seek, never a stale one.
TEST(SoundFiles, SeeksFromAnotherThreadWhilePlaying) {
  Harness h;
  std::vector<float> ramp(4096);
  for (size_t f = 0; f < ramp.size(); ++f) ramp[f] = float(f + 1);
  const std::string path = write_sound_file(h.tempDir() + "/ramp.wav", ramp);
  t_object *play = h.make("sfplay~");
  const auto &out = h.probe(play, 0);
  h.dsp(64, 8000);
  h.send(play, 0, "open " + path);
  h.send(play, 0, "loop 1");
  h.send(play, 0, "start");
  std::atomic<bool> done{false};
  std::thread sender([&] {
    t_atom ms;
    for (int r = 0; r < 500; ++r) {
      atom_setfloat(&ms, float(r % 500));  // frame 8 * (r % 500)
      typedmess(play, gensym("seek"), 1, &ms);
      typedmess(play, gensym(r % 7 ? "resume" : "pause"), 0, nullptr);
    }
    typedmess(play, gensym("resume"), 0, nullptr);
    done = true;
  });
  while (!done) {
    h.tick();
    std::this_thread::yield();
  }
  sender.join();
  h.tick(4);
  float was = 0;  // the last frame played; a pause plays silence and goes on from there
  for (size_t i = 0; i < out.size(); ++i) {
    const float is = out[i];
    if (is == 0) continue;
    const bool next = is == (was == 4096 ? 1 : was + 1);
    const bool sought = is <= 3993 && int(is) % 8 == 1;
    ASSERT_TRUE(next || sought) << i << ": " << was << " then " << is;
    was = is;
  }
  EXPECT_NE(out.back(), 0.0f);
}

TEST(SoundFiles, PlaylistPlaysTheFilesItsListNames) {
  Harness h;
  const std::string a = write_sound_file(h.tempDir() + "/a.wav", {1, 2, 3});
  const std::string b = write_sound_file(h.tempDir() + "/b.wav", {-1, -2});
  t_object *list = h.make("playlist~");
  const auto &left = h.probe(list, 0), &right = h.probe(list, 1), &position = h.probe(list, 2);
  const auto &clips = h.watch(list, 3);
  h.send(list, 0, "append " + a + " missing.wav " + b);
  EXPECT_EQ(h.log().size(), 1u);
  EXPECT_TRUE(h.logHas("error: playlist~: can't find missing.wav; it is left out of the list"));
  h.dsp(4, 8000);
  h.send(list, 0, "int 2");
  h.tick();
  h.wait(1);
  h.send(list, 0, "int 1");
  h.tick();
  h.send(list, 0, "int 3");
  EXPECT_EQ(left, (std::vector<float>{-1, -2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 0}));
  EXPECT_EQ(right, std::vector<float>(16, 0.0f));  // a mono file leaves the second outlet silent
  EXPECT_EQ(position, (std::vector<float>{0, 0.5f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1 / 3.0f, 2 / 3.0f, 0}));
  EXPECT_EQ(clips, (std::vector<std::string>{"int 2", "int 0", "int 1"}));
  EXPECT_TRUE(h.logHas("error: playlist~: no file 3 in a list of 2"));
}

// The speed inlet, as a number and as a signal, over a ramp of frames 1, 2, 3 ...: between frames
// linearly, below 0 held, above 16 held at 16, a NaN sample holding for that sample only.
TEST(SoundFiles, SfplaySpeedInterpolatesHoldsAndCaps) {
  std::vector<float> ramp(40000);
  for (size_t f = 0; f < ramp.size(); ++f) ramp[f] = float(f + 1);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    std::string number;
    std::vector<float> signal, want;
  };
  const Case cases[] = {
      {"float 0.5", {}, {1, 1.5f, 2, 2.5f, 3, 3.5f}},
      {"float 2", {}, {1, 3, 5, 7, 9, 11}},
      {"int 100", {}, {1, 17, 33, 49, 65, 81}},
      {"float -1", {}, {1, 1, 1, 1, 1, 1}},
      {"", {1, nan, 1, 0.25f, 0.25f, 1}, {1, 2, 2, 3, 3.25f, 3.5f}},
      {"", {1, -nan, -std::numeric_limits<float>::infinity(), 1, 1, 1}, {1, 2, 2, 2, 3, 4}},
  };
  for (const Case &c : cases) {
    Harness h;
    const std::string path = write_sound_file(h.tempDir() + "/ramp.wav", ramp);
    t_object *play = h.make("sfplay~");
    if (!c.signal.empty()) h.feed(play, 1, c.signal);
    const auto &out = h.probe(play, 0);
    h.dsp(6, 8000);
    h.send(play, 0, "open " + path);
    if (!c.number.empty()) h.send(play, 1, c.number);
    h.send(play, 0, "int 1");
    h.tick();
    EXPECT_EQ(out, c.want) << c.number;
    EXPECT_TRUE(h.log().empty()) << c.number;
  }
  Harness h;
  t_object *play = h.make("sfplay~");
  h.send(play, 0, "open " + write_sound_file(h.tempDir() + "/ramp.wav", ramp));
  const auto &out = h.probe(play, 0);
  const auto &done = h.watch(play, 1);
  h.dsp(64, 8000);
  h.send(play, 1, "float 16");
  h.send(play, 1, "float 1e39");  // beyond a 32-bit float: infinite
  EXPECT_EQ(h.log(), (std::vector<std::string>{"error: sfplay~: a speed of inf is refused"}));
  h.send(play, 0, "int 1");
  // At the fastest speed the read-ahead keeps up to the file's last frame: 2500 frames of output.
  h.wait(400);
  ASSERT_GE(out.size(), 2500u);
  for (size_t i = 0; i < 2500; ++i) ASSERT_EQ(out[i], float(1 + 16 * i)) << i;
  EXPECT_EQ(out[2500], 0.0f);
  EXPECT_EQ(done, (std::vector<std::string>{"bang"}));
}

}  // namespace
