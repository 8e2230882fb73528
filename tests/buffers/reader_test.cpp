// stashlookup~ and stashlookupmulti~ reading stash~ and buffer~ data: ranges and clamps,
// channels, interpolation, offsets, connections, buffers that go away, and borrowing a
// patch host's scratch memory. The same tests run again with AVX2 reported absent
// (reader_sse2_path.cpp) and with SSE2 reported absent (reader_scalar_path.cpp), so the widest
// routine, the SSE2 one with its work memory and the per-sample one meet the same expectations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "harness.h"
#include "sound_files.h"
#include "stash_reader.h"

namespace {

using buffer_test::ramp;
using buffer_test::word_value;
using buffer_test::Words;
using buffer_test::write_words;
using loom::test::Harness;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr int32_t kFrames = 2000;

// One channel of what a reader reads, with the zero guards around it.
struct Channel {
  std::vector<float> values;
  // Frames outside the channel read 0, before the start as well as past the end, so expected() can
  // ask for neighbours without checking bounds.
  float at(int64_t f) const { return f >= 0 && f < int64_t(values.size()) ? values[size_t(f)] : 0.0f; }
};

Channel channel_of(const Words &words, int channels, int c) {
  Channel ch;
  for (size_t k = size_t(c); k < words.size(); k += size_t(channels))
    ch.values.push_back(word_value(words[k]));
  return ch;
}

// What the readers promise, written out plainly: the position clamped to 0..1 (not a number
// reads 0) over [start, end) cut to the buffer, truncated to a frame and a fraction; the
// offset (multi reader) moves whole frames and is capped at the last frame.
float expected(const Channel &ch, int32_t start, int32_t end, int32_t interp, float p, float offset = 0.0f,
               bool withOffset = false) {
  const int32_t frames = int32_t(ch.values.size());
  // start and end are cut separately and not put in order, so end - start may be negative or zero.
  start = std::min(start, frames);
  end = std::min(end, frames);
  // The NaN test has to come first: std::max and std::min compare with <, which is false for NaN,
  // so NaN would pass through the clamp. Infinities clamp to 0 or 1 as usual.
  const float clamped = std::isnan(p) ? 0.0f : std::min(std::max(p, 0.0f), 1.0f);
  const float q = clamped * float(end - start);
  // Truncation goes toward zero, so a reversed range gives a negative fraction. For 100 down to 50
  // at p = 0.31, q is -15.5, i is -15 and x is -0.5, which reads halfway between frames 85 and 84.
  const int32_t i = int32_t(q);
  const float x = q - float(i);
  int64_t frame = int64_t(start) + i;
  if (withOffset) {
    // The offset is limited before the cast because converting an infinite or huge float to
    // int64_t is undefined. 10.7 moves 10 frames on and -10.7 moves 10 back.
    frame += std::isnan(offset) ? 0 : int64_t(std::trunc(std::max(-1e9f, std::min(offset, 1e9f))));
    // The cap touches the frame alone and keeps x, so at the last frame a fraction still blends
    // toward the zero behind it. The inner max keeps an empty channel at frame 0.
    frame = std::min<int64_t>(frame, std::max(frames - 1, 0));
    frame = std::max<int64_t>(frame, -4);  // deep in the guard: all zeros from here
  }
  return interp_scalar(interp, x, ch.at(frame - 1), ch.at(frame), ch.at(frame + 1), ch.at(frame + 2));
}

class ReaderTest : public ::testing::Test {
 protected:
  void SetUp() override { buffer_access_init(); }
  // Buffers are found by name, so the test's name plus a counter keeps one test's buffers from
  // being taken for another's, or for an earlier one in the same test.
  std::string fresh_name() {
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string("reader-") + info->name() + "-" + std::to_string(names++);
  }
  std::string file(const std::string &name, int format, int channels, const Words &words) {
    const std::string path = h.tempDir() + "/" + name;
    EXPECT_TRUE(write_words(path, format, channels, 44100, words));
    return path;
  }
  // A stash~ under a fresh name holding `words`; returns the name.
  std::string stash(const Words &words, int channels = 1, int format = SF_FORMAT_WAV | SF_FORMAT_FLOAT) {
    const std::string name = fresh_name();
    t_object *s = h.make("stash~ " + name);
    h.send(s, 0, "open " + file(name + ".wav", format, channels, words));
    EXPECT_EQ(reinterpret_cast<Stash *>(s)->valid, 1);
    return name;
  }
  // Runs the chain over the positions (and offsets), returns as many output samples.
  std::vector<float> run(t_object *reader, const std::vector<float> &positions,
                         const std::vector<float> &offsets = {}, long vectorSize = 64) {
    // The inputs and the probe come before dsp, which compiles the chain, so that they are part of
    // it.
    h.feed(reader, 0, positions);
    if (!offsets.empty()) h.feed(reader, 1, offsets);
    const std::vector<float> &out = h.probe(reader, 0);
    h.dsp(vectorSize);
    // Rounds up to whole vectors: 11 positions at a vector size of 64 need one tick, 256 positions
    // at size 4 need 64.
    h.tick(long(positions.size() + size_t(vectorSize) - 1) / vectorSize);
    // The last vector may run past the positions, so the surplus is cut. If fewer samples came
    // out, the result is shorter and expect_reads fails on its size.
    return std::vector<float>(out.begin(), out.begin() + long(std::min(out.size(), positions.size())));
  }
  void expect_reads(const std::vector<float> &out, const std::vector<float> &want) {
    ASSERT_EQ(out.size(), want.size());
    for (size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(out[k], want[k], 1e-6) << "sample " << k;
  }

  Harness h;
  int names = 0;
};

// Frame f of the first ramp channel.
float frame_value(double f) { return float(f / 32768.0); }

TEST_F(ReaderTest, PositionsMapOntoTheRangeAndClampOutsideIt) {
  const std::string name = stash(ramp(kFrames, 1));
  t_object *r = h.make("stashlookup~ " + name + " 100 1100");
  ASSERT_NE(r, nullptr);
  // The range is 1000 frames long, so 0.25 lands on 100 + 250 = 350 and 0.00025 on 100.25.
  // Position 1 reads frame 1100, the end itself, one past the last frame of the range.
  const std::vector<float> p = {-0.5f, 0.0f, 0.25f, 0.5f, 0.9995f, 1.0f, 1.5f, kNaN, kInf, -kInf, 0.00025f};
  expect_reads(run(r, p), {frame_value(100), frame_value(100), frame_value(350), frame_value(600),
                           frame_value(1099.5), frame_value(1100), frame_value(1100), frame_value(100),
                           frame_value(1100), frame_value(100), frame_value(100.25)});
}

TEST_F(ReaderTest, CreationArgumentsSetTheRangeAndChannel) {
  const Words words = ramp(kFrames, 2);
  const std::string name = stash(words, 2);
  const Channel left = channel_of(words, 2, 0), right = channel_of(words, 2, 1);
  struct Case {
    std::string args;
    int32_t start, end;
    const Channel *ch;
  };
  // Creation arguments are put in order (1000 10 becomes 10 to 1000), and negative ones give way
  // to the defaults 0 and 512.
  const Case cases[] = {
      {"", 0, 512, &left},        {"1000 10", 10, 1000, &left},
      {"-5 -7", 0, 512, &left},   {"0 300 2", 0, 300, &right},
      {"0 300 0", 0, 300, &left}, {"0 300 3", 0, 300, &left},  // 3 falls back to 1
  };
  const std::vector<float> p = {0.0f, 0.5f, 1.0f, 0.3f};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.args);
    t_object *r = h.make("stashlookup~ " + name + " " + c.args);
    std::vector<float> want;
    for (float pos : p) want.push_back(expected(*c.ch, c.start, c.end, Linear, pos));
    expect_reads(run(r, p), want);
  }
}

TEST_F(ReaderTest, StartAndEndMessagesDoNotReorderAndAreCutToTheBuffer) {
  const Channel ch = channel_of(ramp(kFrames, 1), 1, 0);
  const std::string name = stash(ramp(kFrames, 1));
  // Creation arguments would be swapped into order, so the reversed range has to be set up by a
  // message.
  t_object *reversed = h.make("stashlookup~ " + name + " 0 50");
  h.send(reversed, 0, "startsamp 100");  // plays 100 down to 50 as the position rises
  t_object *cut = h.make("stashlookup~ " + name + " 0 5000");
  t_object *past = h.make("stashlookup~ " + name + " 0 10");
  h.send(past, 0, "startsamp 3000");
  h.send(past, 0, "endsamp 2500");
  t_object *negative = h.make("stashlookup~ " + name + " 10 20");
  h.send(negative, 0, "startsamp -4");
  const std::vector<float> p = {0.0f, 0.31f, 0.5f, 1.0f};
  h.feed(reversed, 0, p);
  h.feed(cut, 0, p);
  h.feed(past, 0, p);
  h.feed(negative, 0, p);
  const auto &outReversed = h.probe(reversed, 0), &outCut = h.probe(cut, 0), &outPast = h.probe(past, 0),
             &outNegative = h.probe(negative, 0);
  h.dsp();
  h.tick();
  for (size_t k = 0; k < p.size(); ++k) {
    SCOPED_TRACE(p[k]);
    EXPECT_NEAR(outReversed[k], expected(ch, 100, 50, Linear, p[k]), 1e-6);
    EXPECT_NEAR(outCut[k], expected(ch, 0, kFrames, Linear, p[k]), 1e-6);
    EXPECT_EQ(outPast[k], 0.0f);  // both cut: every position reads the zero just past the last frame
    EXPECT_NEAR(outNegative[k], expected(ch, 0, 20, Linear, p[k]), 1e-6);
  }
  // Two values worked out by hand, so that the check does not rest on expected() alone: 100 - 25 =
  // 75, and position 1 of the cut range is frame 2000, one past the last.
  EXPECT_NEAR(outReversed[2], frame_value(75), 1e-6);
  EXPECT_NEAR(outCut[3], 0.0f, 1e-6);
}

TEST_F(ReaderTest, ChanFallsBackToTheFirstChannel) {
  const Words words = ramp(kFrames, 2);
  const std::string name = stash(words, 2);
  t_object *second = h.make("stashlookup~ " + name + " 0 1000");
  h.send(second, 0, "chan 2");
  t_object *third = h.make("stashlookup~ " + name + " 0 1000");
  h.send(third, 0, "chan 3");
  // Starts on channel 2, so that reading channel 1 afterwards shows that chan 0 changed it and was
  // not just ignored.
  t_object *zero = h.make("stashlookup~ " + name + " 0 1000 2");
  h.send(zero, 0, "chan 0");
  const std::vector<float> p = {0.5f};
  h.feed(second, 0, p);
  h.feed(third, 0, p);
  h.feed(zero, 0, p);
  const auto &a = h.probe(second, 0), &b = h.probe(third, 0), &c = h.probe(zero, 0);
  h.dsp();
  h.tick();
  EXPECT_NEAR(a[0], channel_of(words, 2, 1).at(500), 1e-7);
  EXPECT_NEAR(b[0], channel_of(words, 2, 0).at(500), 1e-7);
  EXPECT_NEAR(c[0], channel_of(words, 2, 0).at(500), 1e-7);
}

// An impulse tells the kinds apart: at x = 0 only the B-spline smooths it.
TEST_F(ReaderTest, InterpChoosesTheKernelAndIgnoresUnknownNames) {
  // 128 frames, a power of two, make p * 128 exact, so 10/128 falls on the impulse with a fraction
  // of exactly 0.
  Words words(128, 0);
  words[10] = 1 << 30;  // 0.5
  const Channel ch = channel_of(words, 1, 0);
  const std::string name = stash(words);
  // At 8.75 the impulse is two frames after the truncated frame 8, where linear sees zeros and the
  // four-point kernels still feel it.
  const std::vector<float> p = {10.0f / 128, 9.5f / 128, 10.25f / 128, 8.75f / 128};
  struct Case {
    const char *message;
    int32_t kind;
  };
  // Each case gets a new reader, which starts out linear, so interp none has to leave it linear.
  const Case cases[] = {{"interp linear", Linear},
                        {"interp bspline", BSpline},
                        {"interp hermite", Hermite},
                        {"interp lagrange", Lagrange},
                        {"interp none", Linear}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message);
    t_object *r = h.make("stashlookup~ " + name + " 0 128");
    h.clearLog();
    h.send(r, 0, c.message);
    std::vector<float> want;
    for (float pos : p) want.push_back(expected(ch, 0, 128, c.kind, pos));
    const std::vector<float> out = run(r, p);
    expect_reads(out, want);
    // The B-spline weight of the middle sample is 4/6, so the impulse of 0.5 comes out as about
    // 0.333; the other kinds return it unchanged.
    EXPECT_NEAR(out[0], c.kind == BSpline ? 0.5f * 4 / 6 : 0.5f, 1e-6);
    EXPECT_TRUE(h.log().empty());
  }
}

// Every format and kind: the vector routine (vector size 64) and the per-sample routine (vector
// size 4, too short for the vector routine) give the same samples, and both readers agree
// when every offset is 0.
TEST_F(ReaderTest, BothRoutinesAndBothReadersAgreeOnEveryFormatAndKind) {
  const int formats[] = {SF_FORMAT_PCM_16, SF_FORMAT_PCM_24, SF_FORMAT_PCM_32, SF_FORMAT_FLOAT};
  const char *kinds[] = {"linear", "bspline", "hermite", "lagrange"};
  std::mt19937 rng(11);
  Words words(size_t(kFrames) * 3);
  // Keeping the top 16 bits lets the four file formats hold the same values exactly, so the same
  // expected samples serve them.
  for (auto &w : words) w = int32_t(rng() & 0xFFFF0000u);
  std::vector<float> p(256);
  // The first four positions are 0, 1/3, 2/3 and 1; the others run from -0.1 to 1.1 so that some
  // of them need clamping.
  for (size_t k = 0; k < p.size(); ++k)
    p[k] = k < 4 ? float(k) / 3 : std::uniform_real_distribution<float>(-0.1f, 1.1f)(rng);
  for (int format : formats) {
    const std::string name = stash(words, 3, SF_FORMAT_WAV | format);
    const Channel ch = channel_of(words, 3, 2);
    for (const char *kind : kinds) {
      SCOPED_TRACE(testing::Message() << "format " << format << " " << kind);
      // Filled in the order single reader at vector size 64 and at 4, then multi reader at 64 and
      // at 4; the first is the reference for the rest.
      std::vector<std::vector<float>> outs;
      for (const char *cls : {"stashlookup~", "stashlookupmulti~"})
        for (long vs : {64L, 4L}) {
          t_object *r = h.make(std::string(cls) + " " + name + " 7 1900 3");
          h.send(r, 0, std::string("interp ") + kind);
          // No offsets are given, so the multi reader's second inlet stays unconnected and has to
          // count as 0.
          outs.push_back(run(r, p, {}, vs));
        }
      for (size_t k = 0; k < p.size(); ++k) {
        ASSERT_EQ(outs[0][k], outs[1][k]) << k;
        ASSERT_EQ(outs[0][k], outs[2][k]) << k;
        ASSERT_EQ(outs[0][k], outs[3][k]) << k;
        ASSERT_NEAR(outs[0][k], expected(ch, 7, 1900, interp_type_from_symbol(gensym(kind)), p[k]), 1e-6)
            << k;
      }
    }
  }
}

TEST_F(ReaderTest, WideFilesReadEveryChannelInsideTheirGuards) {
  constexpr int kChannels = 20;
  const Words words = ramp(300, kChannels);
  const std::string name = stash(words, kChannels, SF_FORMAT_WAVEX | SF_FORMAT_PCM_24);
  // Position 1 is frame 300, so Lagrange reads frames 299 to 302. In channel 20 that ends 60
  // samples past the data, and frame -1 of channel 1 lies 20 samples before its start, so the
  // guards have to grow with the channel count.
  const std::vector<float> p = {0.0f, 1.0f, 0.999f, 0.5f};
  for (int c : {1, kChannels}) {
    t_object *r = h.make("stashlookup~ " + name + " 0 300 " + std::to_string(c));
    h.send(r, 0, "interp lagrange");
    std::vector<float> want;
    for (float pos : p) want.push_back(expected(channel_of(words, kChannels, c - 1), 0, 300, Lagrange, pos));
    expect_reads(run(r, p), want);
  }
}

TEST_F(ReaderTest, InvalidBuffersGiveSilenceUntilTheyAreValidAgain) {
  const std::string name = stash(ramp(kFrames, 1));
  t_object *s = gensym(name.c_str())->s_thing;
  const std::string good = h.tempDir() + "/" + name + ".wav";
  t_object *r = h.make("stashlookup~ " + name + " 0 1000");
  // One position is fed, and its value has to hold in later ticks, as the checks of the newest
  // sample rely on it.
  h.feed(r, 0, {0.5f});
  const auto &out = h.probe(r, 0);
  h.dsp();
  h.tick();
  EXPECT_NEAR(out.back(), frame_value(500), 1e-7);
  // A failed open leaves the stash~ without valid data. The reader notices at the next tick, with
  // no dsp or set in between, and picks the data up again the same way after a good open.
  h.send(s, 0, "open missing.wav");
  h.tick();
  EXPECT_EQ(out.back(), 0.0f);
  h.send(s, 0, "open " + good);
  h.tick();
  EXPECT_NEAR(out.back(), frame_value(500), 1e-7);
}

TEST_F(ReaderTest, SetFindsBuffersByNameAndKeepsTheOldOneOnFailure) {
  Words other(kFrames, 1 << 29);  // 0.25 everywhere
  const std::string first = stash(ramp(kFrames, 1)), second = stash(other);
  t_object *r = h.make("stashlookup~ " + first + " 0 1000");
  h.send(r, 0, "set nothing-called-this");
  EXPECT_TRUE(h.logHas("stashlookup~: no buffer nothing-called-this"));
  h.feed(r, 0, {0.5f});
  const auto &out = h.probe(r, 0);
  h.dsp();
  h.tick();
  EXPECT_NEAR(out.back(), frame_value(500), 1e-7);
  h.send(r, 0, "set " + second);
  h.tick();
  EXPECT_EQ(out.back(), 0.25f);

  // An unbound name does not stop creation; the lookup runs again at dsp. The log is cleared
  // before it so that the report found can only be the one from there.
  t_object *late = h.make("stashlookup~ not-yet-" + first);
  ASSERT_NE(late, nullptr);
  h.clearLog();
  h.dsp();
  EXPECT_TRUE(h.logHas("stashlookup~: no buffer not-yet-" + first));
}

TEST_F(ReaderTest, ReadsBufferObjectsAndTheirZeroFramesOutside) {
  const Words words = ramp(100, 2);
  const std::string name = fresh_name();
  t_object *b = h.make("buffer~ " + name);
  h.send(b, 0, "read " + file(name + ".wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, words));
  ASSERT_EQ(reinterpret_cast<t_buffer_obj *>(b)->b_frames, 100);
  for (const char *kind : {"linear", "hermite"}) {
    t_object *r = h.make("stashlookup~ " + name + " 0 100 2");
    h.send(r, 0, std::string("interp ") + kind);
    // Position 0 makes Hermite read frame -1, and position 1 reads frame 100, just past the data,
    // so both ends need zeros outside the samples.
    const std::vector<float> p = {0.0f, 0.505f, 1.0f};
    std::vector<float> want;
    for (float pos : p)
      want.push_back(expected(channel_of(words, 2, 1), 0, 100, interp_type_from_symbol(gensym(kind)), pos));
    expect_reads(run(r, p), want);
  }
}

// Between "set"s and "dsp"s the reader reads the object it found, whatever happens to the
// name: rebound elsewhere, or taken by another object. Freed, that object is never read again.
TEST_F(ReaderTest, KeepsReadingTheObjectItFoundWhateverBecomesOfTheName) {
  const std::string name = fresh_name(), elsewhere = fresh_name(), later = fresh_name();
  t_object *found = h.make("stash~ " + name);
  h.send(found, 0, "open " + file(name + ".wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, ramp(kFrames, 1)));
  t_object *r = h.make("stashlookup~ " + name + " 0 1000");
  h.feed(r, 0, {0.5f});
  const auto &out = h.probe(r, 0);
  h.dsp();
  h.tick();
  ASSERT_NEAR(out.back(), frame_value(500), 1e-7);

  h.send(found, 0, "set " + elsewhere);  // the name is free now
  h.tick();
  EXPECT_NEAR(out.back(), frame_value(500), 1e-7);
  // Made outside the patch, so that the chain is not compiled again (which calls "dsp").
  t_atom nameArg;
  atom_setsym(&nameArg, gensym(name.c_str()));
  auto *newcomer = static_cast<t_object *>(object_new_typed(CLASS_BOX, gensym("stash~"), 1, &nameArg));
  ASSERT_NE(newcomer, nullptr);
  // A constant 0.25 cannot be mistaken for the ramp's 500 / 32768, about 0.015, so the value tells
  // which object is read.
  h.send(newcomer, 0,
         "open " + file(later + ".wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, Words(kFrames, 1 << 29)));
  h.tick();
  EXPECT_NEAR(out.back(), frame_value(500), 1e-7);  // no "dsp" yet: still the first
  h.dsp();
  h.tick();
  EXPECT_EQ(out.back(), 0.25f);

  // The first object is still alive under its new name, so set can go back to it without a dsp.
  h.send(r, 0, "set " + elsewhere);
  h.tick();
  EXPECT_NEAR(out.back(), frame_value(500), 1e-7);
  object_free(found);
  h.tick();
  EXPECT_EQ(out.back(), 0.0f);
  h.clearLog();
  h.dsp();  // nothing bound to the name: silence, and the report
  h.tick();
  EXPECT_EQ(out.back(), 0.0f);
  EXPECT_TRUE(h.logHas("stashlookup~: no buffer " + elsewhere));
  object_free(newcomer);
}

// A stash~ freed while a reader holds it: the reader plays silence, never the freed memory;
// the next "dsp" finds a new stash~ of that name.
TEST_F(ReaderTest, BuffersFreedUnderAReaderAreNeverReadAgain) {
  const std::string name = fresh_name();
  const std::string path = file(name + ".wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, ramp(kFrames, 1));
  t_object *group = h.make("stashgroup~");
  // load makes the stash~ inside the group, and clear frees it, which is how the test takes a
  // buffer away under the readers.
  h.send(group, 0, "load " + name + " " + path);
  t_object *r = h.make("stashlookup~ " + name + " 0 1000");
  t_object *multi = h.make("stashlookupmulti~ " + name + " 0 1000");
  h.feed(r, 0, {0.5f});
  h.feed(multi, 0, {0.5f});
  const auto &out = h.probe(r, 0), &outMulti = h.probe(multi, 0);
  h.dsp();
  h.tick();
  EXPECT_NEAR(out.back(), frame_value(500), 1e-7);
  h.send(group, 0, "clear");
  h.tick(2);
  EXPECT_EQ(out.back(), 0.0f);
  EXPECT_EQ(outMulti.back(), 0.0f);
  h.send(group, 0, "load " + name + " " + path);
  h.dsp();
  h.tick();
  EXPECT_NEAR(out.back(), frame_value(500), 1e-7);

  // The same for a buffer~.
  const std::string bufName = fresh_name();
  t_atom arg;
  atom_setsym(&arg, gensym(bufName.c_str()));
  auto *b = static_cast<t_object *>(object_new_typed(CLASS_BOX, gensym("buffer~"), 1, &arg));
  ASSERT_NE(b, nullptr);
  h.send(b, 0, "read " + path);
  t_object *onBuffer = h.make("stashlookup~ " + bufName + " 0 1000");
  h.feed(onBuffer, 0, {0.5f});
  const auto &outBuffer = h.probe(onBuffer, 0);
  h.dsp();
  h.tick();
  EXPECT_NEAR(outBuffer.back(), frame_value(500), 1e-6);
  object_free(b);
  h.tick();
  EXPECT_EQ(outBuffer.back(), 0.0f);
}

TEST_F(ReaderTest, OnlyAConnectedReaderJoinsTheChainButTheMultiReaderAlwaysRuns) {
  const std::string name = stash(ramp(kFrames, 1));
  // Neither reader has an input. Running at position 0 would give frame 100, which is not zero, so
  // a zero output proves that the single reader did not run.
  t_object *r = h.make("stashlookup~ " + name + " 100 200");
  t_object *multi = h.make("stashlookupmulti~ " + name + " 100 200");
  const auto &out = h.probe(r, 0), &outMulti = h.probe(multi, 0);
  h.dsp();
  h.tick();
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out[0], 0.0f);  // nothing added: the outlet's vector stays zero
  EXPECT_NEAR(outMulti[0], frame_value(100), 1e-7);
}

TEST_F(ReaderTest, OffsetsMoveWholeFramesAndStayInsideTheData) {
  const Channel ch = channel_of(ramp(kFrames, 1), 1, 0);
  const std::string name = stash(ramp(kFrames, 1));
  struct Case {
    float position, offset;
  };
  // Offsets can leave the range but not the buffer: -50 from frame 100 reads frame 50, -150 falls
  // before the data and gives 0, and 1e6 stops at frame 1999. At position 1, 1899 lands on 2999
  // and is capped as well. NaN counts as no offset.
  const Case cases[] = {
      {0.0f, 0.0f},    {0.25f, 10.7f}, {0.2505f, 10.7f}, {0.5f, -10.7f},  {0.0f, -50.0f},
      {0.0f, -150.0f}, {0.0f, -1e9f},  {0.0f, 1e6f},     {0.7f, 1e6f},    {0.0f, kNaN},
      {0.3f, kInf},    {0.3f, -kInf},  {1.0f, 1899.0f},  {1.0f, 1900.0f}, {0.0f, -114.0f},
  };
  for (const char *kind : {"linear", "lagrange"}) {
    t_object *r = h.make("stashlookupmulti~ " + name + " 100 1100");
    h.send(r, 0, std::string("interp ") + kind);
    std::vector<float> p, o, want;
    for (const Case &c : cases) {
      p.push_back(c.position);
      o.push_back(c.offset);
      want.push_back(
          expected(ch, 100, 1100, interp_type_from_symbol(gensym(kind)), c.position, c.offset, true));
    }
    SCOPED_TRACE(kind);
    expect_reads(run(r, p, o), want);
  }
  // The fraction comes from the position alone.
  t_object *r = h.make("stashlookupmulti~ " + name + " 100 1100");
  // Counting the offset's fraction would give frame 361.2 in place of 360.5.
  EXPECT_NEAR(run(r, {0.2505f}, {10.7f})[0], frame_value(100 + 250.5 + 10), 1e-6);
}

// ---- hosted readers ---------------------------------------------------------------------

// A stand-in for a patch host that can refuse scratch memory, or answer for one slot only,
// which a real host never does.
struct FakeHost {
  t_object ob;
  void *scratch;    // the slot's scratch field
  t_int answer;     // to "temp_mem_resize"
  t_int slot;       // the one slot "get_temp_mem" answers for
  t_int lastBytes;  // of the last request
};

t_class *fake_host_class() {
  // Built once on first use and shared by the tests. The class name matters, since a reader does
  // not accept an object of another class as its host.
  static t_class *c = [] {
    t_class *k = class_new("patchpool~", nullptr, nullptr, sizeof(FakeHost), nullptr, 0);
    auto resize = [](FakeHost *x, t_int, t_int bytes) -> t_int {
      x->lastBytes = bytes;
      return x->answer;
    };
    // Returns the address of the scratch field, not the memory itself, so a caller reads the
    // current pointer through it.
    auto get = [](FakeHost *x, t_int slot) -> t_int {
      return slot == x->slot ? reinterpret_cast<t_int>(&x->scratch) : 0;
    };
    class_addmethod(k, LOOM_METHOD(+resize), "temp_mem_resize", A_CANT, 0);
    class_addmethod(k, LOOM_METHOD(+get), "get_temp_mem", A_CANT, 0);
    return k;
  }();
  return c;
}

class HostedReaderTest : public ReaderTest {
 protected:
  // The hosts come straight from object_alloc, so the test frees them here; the harness is a
  // member and is destroyed later.
  void TearDown() override {
    for (FakeHost *host : hosts) object_free(host);
  }
  FakeHost *make_host(t_int answer, t_int slot) {
    auto *host = static_cast<FakeHost *>(object_alloc(fake_host_class()));
    host->answer = answer;
    host->slot = slot;
    hosts.push_back(host);
    return host;
  }
  // Creates the reader as a host loading slot `slot` would: with the two names bound.
  t_object *make_inside(FakeHost *host, t_int slot, const std::string &text) {
    // The bindings are global, so the old ones are saved and put back as soon as the reader
    // exists. The reader must therefore look for its host while it is being created.
    t_symbol *hostName = gensym("___PatchPool~___"), *slotName = gensym("___PoolSlotIndex___");
    t_object *savedHost = hostName->s_thing, *savedSlot = slotName->s_thing;
    hostName->s_thing = &host->ob;
    // The slot number itself travels in the pointer field; it is no address and must not be
    // dereferenced.
    slotName->s_thing = reinterpret_cast<t_object *>(slot);
    t_object *r = h.make(text);
    hostName->s_thing = savedHost;
    slotName->s_thing = savedSlot;
    return r;
  }
  std::vector<FakeHost *> hosts;
};

TEST_F(HostedReaderTest, UsesItsOwnMemoryWhenTheHostRefusesOrHasNoSlot) {
  const Channel ch = channel_of(ramp(kFrames, 1), 1, 0);
  const std::string name = stash(ramp(kFrames, 1));
  struct Case {
    t_int answer, slot;
  };
  // The first host has a slot but refuses the memory; the second is willing but the slot is 0,
  // which counts as none.
  for (const Case &c : {Case{0, 1}, Case{1, 0}}) {
    SCOPED_TRACE(testing::Message() << "answer " << c.answer << " slot " << c.slot);
    FakeHost *host = make_host(c.answer, c.slot);
    t_object *r = make_inside(host, c.slot, "stashlookup~ " + name + " 0 1000");
    auto *reader = reinterpret_cast<StashReader *>(r);
    expect_reads(run(r, {0.5f, 0.25f}),
                 {expected(ch, 0, 1000, Linear, 0.5f), expected(ch, 0, 1000, Linear, 0.25f)});
    // workRef points to the field and not to the memory, so pointing it at ownWork or at the
    // host's scratch field is what selects the memory in use.
    EXPECT_EQ(reader->workRef, &reader->ownWork);
    EXPECT_NE(reader->ownWork, nullptr);
    // 64 is the default vector size of run, so the request is 20 bytes a sample, 1280 in total.
    EXPECT_EQ(host->lastBytes, c.slot >= 1 ? 20 * 64 : 0);  // no slot: nothing asked
  }
  // A host of another class is no host.
  t_object *notHost = h.make("metro 10");
  t_symbol *hostName = gensym("___PatchPool~___");
  t_object *saved = hostName->s_thing;
  hostName->s_thing = notHost;
  auto *reader = reinterpret_cast<StashReader *>(h.make("stashlookup~ " + name));
  hostName->s_thing = saved;
  EXPECT_EQ(reader->host.host, nullptr);
  EXPECT_EQ(reader->host.slot, 0);
}

// Inside a patch that a real patchpool~ hosts: the reader finds the host while the patch
// loads and works in the slot's scratch memory, not in memory of its own.
TEST_F(ReaderTest, ReadsInsideAPatchHostedByPatchpool) {
  const Channel ch = channel_of(ramp(kFrames, 1), 1, 0);
  const std::string name = stash(ramp(kFrames, 1));
  const std::string patch = fresh_name();
  {
    std::FILE *f = std::fopen((h.tempDir() + "/" + patch + ".maxpat").c_str(), "w");
    ASSERT_NE(f, nullptr);
    // The text is a format string: %s takes the name of the stash~, and a literal percent sign
    // would have to be doubled.
    std::fprintf(f, R"({"patcher": {"fileversion": 1, "boxes": [
      {"box": {"id": "obj-1", "maxclass": "newobj", "text": "pool.in~ 1", "numinlets": 1, "numoutlets": 1}},
      {"box": {"id": "obj-2", "maxclass": "newobj", "text": "stashlookup~ %s 0 1000", "numinlets": 1, "numoutlets": 1}},
      {"box": {"id": "obj-3", "maxclass": "newobj", "text": "pool.out~ 1", "numinlets": 1, "numoutlets": 0}}],
      "lines": [{"patchline": {"source": ["obj-1", 0], "destination": ["obj-2", 0]}},
                {"patchline": {"source": ["obj-2", 0], "destination": ["obj-3", 0]}}]}})",
                 name.c_str());
    std::fclose(f);
  }
  t_object *host = h.make("patchpool~ " + patch + " 1 1 0 0 1");
  ASSERT_NE(host, nullptr);
  std::vector<float> p(128);
  for (size_t k = 0; k < p.size(); ++k) p[k] = float(k) / 128;
  std::vector<float> want;
  for (float pos : p) want.push_back(expected(ch, 0, 1000, Linear, pos));
  expect_reads(run(host, p), want);

  long index = 0;
  auto *hosted = static_cast<t_object *>(object_subpatcher(host, &index, nullptr));
  ASSERT_NE(hosted, nullptr);
  StashReader *reader = nullptr;
  // The reader sits inside the hosted patch and was not made by the test, so it is found by
  // walking the boxes and comparing class names.
  for (t_object *box = jpatcher_get_firstobject(hosted); box; box = jbox_get_nextobject(box))
    if (jbox_get_maxclass(box) == gensym("stashlookup~"))
      reader = reinterpret_cast<StashReader *>(jbox_get_object(box));
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->host.host, host);
  EXPECT_EQ(reader->host.slot, 1);
  // ownWork stays null, so workRef must lead to the slot's scratch memory.
  EXPECT_EQ(reader->ownWork, nullptr);
  EXPECT_NE(reader->workRef, &reader->ownWork);
}

}  // namespace
