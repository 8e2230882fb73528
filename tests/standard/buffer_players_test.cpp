// buffer~'s Max messages and the objects that read and write it: poke~, peek~, index~,
// record~, play~, groove~, wave~ and info~, with positions and loops to the sample.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <string>
#include <vector>

#include "harness.h"
#include "sound_file.h"

using loom::test::Harness;

namespace {

// A mono 32-bit float WAV of the values, at `rate`.
std::string write_wav(const std::string &path, const std::vector<float> &values, int rate) {
  // The 1 is the channel count. The returned path goes straight into a box's text or a "replace"
  // message, so the file exists by the time that text is sent.
  return loom::test::write_sound_file(path, values, 1, rate);
}

// Sample i holds the value i, so a value read back tells which frame it came from, and a fraction
// shows interpolation: 2.5 lies halfway between frames 2 and 3.
std::vector<float> ramp(size_t n) {
  std::vector<float> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = float(i);
  return v;
}

// An unchecked cast: x must be a box made as buffer~, since nothing here tests its class before
// b_frames or b_samples is read.
t_buffer_obj *as_buffer(t_object *x) { return reinterpret_cast<t_buffer_obj *>(x); }

TEST(BufferMessages, FileArgumentReplaceSizeSetAndTheReadBang) {
  Harness h;
  const std::string file = write_wav(h.tempDir() + "/ramp.wav", ramp(100), 1000);
  t_object *b = h.make("buffer~ msgbuf " + file);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(as_buffer(b)->b_frames, 100);
  // Watched only after the box is made, so the single bang expected below belongs to "replace" and
  // not to the file loaded from the argument.
  const auto &done = h.watch(b, 1);
  h.send(b, 0, "replace " + write_wav(h.tempDir() + "/short.wav", ramp(10), 1000));
  EXPECT_EQ(as_buffer(b)->b_frames, 10);
  EXPECT_EQ(done, (std::vector<std::string>{"bang"}));
  h.send(b, 0, "size 20");  // at its rate of 1000 Hz: 20 frames, the first 10 kept
  EXPECT_EQ(as_buffer(b)->b_frames, 20);
  EXPECT_EQ(as_buffer(b)->b_samples[9], 9.0f);
  // Frame 15 lies in the part that "size" added, frames 10 to 19, which must be silent.
  EXPECT_EQ(as_buffer(b)->b_samples[15], 0.0f);
  h.send(b, 0, "set othername");
  // A buffer~ is found through its symbol's s_thing. Renaming has to bind the new name and also
  // unbind the old one, or later lookups of msgbuf would still reach this box.
  EXPECT_EQ(gensym("othername")->s_thing, b);
  EXPECT_EQ(gensym("msgbuf")->s_thing, nullptr);
  t_object *sized = h.make("buffer~ sizedbuf 10 2");
  EXPECT_EQ(as_buffer(sized)->b_nchans, 2);
  // 10 ms at 44100 Hz is 441 frames; the second number in the box is the channel count.
  EXPECT_EQ(as_buffer(sized)->b_frames, 441);
  // More than the memory there is: refused, the block kept.
  t_object *wide = h.make("buffer~ widebuf 1 64");
  // With 64 channels of 4-byte floats this asks for 512 billion bytes. The 44 frames checked
  // afterwards are the 1 ms the box was made with, 44.1 rounded down.
  h.send(wide, 0, "sizeinsamps 2000000000");
  EXPECT_TRUE(h.logHas("error: buffer~: not enough memory for 2000000000 frames"));
  EXPECT_EQ(as_buffer(wide)->b_frames, 44);
}

TEST(BufferMessages, NormalizeScalesToThePeak) {
  Harness h;
  std::vector<float> values = {0.5f, -2, 1, 0};
  t_object *b = h.make("buffer~ normbuf " + write_wav(h.tempDir() + "/n.wav", values, 1000));
  // Reads b_samples afresh on each call and copies four values, so every check sees the buffer as
  // it is then. The buffer must hold at least four frames.
  const auto samples = [&] {
    return std::vector<float>(as_buffer(b)->b_samples, as_buffer(b)->b_samples + 4);
  };
  // The peak is the largest magnitude, here 2 from the sample -2, so the gain is 0.5 and the sign
  // survives: -2 becomes -1.
  h.send(b, 0, "normalize");
  EXPECT_EQ(samples(), (std::vector<float>{0.25f, -1, 0.5f, 0}));
  // The peak is now 1 and the target 0.5, so all samples halve again.
  h.send(b, 0, "normalize 0.5");
  EXPECT_EQ(samples(), (std::vector<float>{0.125f, -0.5f, 0.25f, 0}));
  // Both bad arguments must leave the samples alone; the -0.5 checked below is still the result of
  // "normalize 0.5".
  for (const char *bad : {"normalize loud", "normalize -1"}) h.send(b, 0, bad);
  EXPECT_TRUE(h.logHas("error: buffer~: normalize needs a peak, not loud"));
  EXPECT_TRUE(h.logHas("error: buffer~: normalize needs a peak of 0 or more, not -1"));
  EXPECT_EQ(samples()[1], -0.5f);
  h.send(b, 0, "clear");
  // After "clear" the peak is 0 and no gain can reach 1: the silence must stay as it is and not
  // turn into a division by zero.
  h.send(b, 0, "normalize");
  EXPECT_EQ(samples(), (std::vector<float>(4, 0.0f)));
  // A denormal peak needs a gain past the float range: the silent samples stay 0, not NaN.
  as_buffer(b)->b_samples[0] = 1e-40f;
  as_buffer(b)->b_samples[2] = -5e-41f;
  h.send(b, 0, "normalize");
  EXPECT_EQ(samples()[0], 1.0f);
  // Denormal floats are spaced evenly, about 1.4e-45 apart, so -5e-41 is only nearly half of 1e-40
  // and the result needs a tolerance.
  EXPECT_NEAR(samples()[2], -0.5f, 1e-3);
  EXPECT_EQ(samples()[1], 0.0f);
}

TEST(BufferPlayers, PokeWritesWhatPeekAndIndexRead) {
  Harness h;
  h.make("buffer~ pokebuf 1");  // 44 frames
  t_object *poke = h.make("poke~ pokebuf");
  t_object *peek = h.make("peek~ pokebuf");
  t_object *index = h.make("index~ pokebuf");
  h.feed(poke, 0, {0.5f, 0.25f, -1, 7});
  // Inlet 1 gives the frame for each value of inlet 0: 0.5 goes to frame 3, 0.25 to frame 1 and 7
  // to frame 2. Frame -5 is outside, so the -1 is dropped. index~ likewise gives 0 for frame 100.
  h.feed(poke, 1, {3, 1, -5, 2});
  h.feed(index, 0, {3, 1, 2, 100});
  const auto &read = h.probe(index, 0);
  const auto &peeked = h.watch(peek, 0);
  h.dsp(4);
  h.tick(2);
  h.send(peek, 0, "int 3");
  // A list writes, frame first and then value, and sends nothing. The next "int 5" reads it back,
  // and frame 44 is one past the last, so only two floats come out.
  h.send(peek, 0, "list 5 0.75");
  h.send(peek, 0, "int 5");
  h.send(peek, 0, "int 44");
  // poke~ runs first (it was made first), so index~ reads this vector's writes.
  EXPECT_EQ(std::vector<float>(read.begin(), read.begin() + 4), (std::vector<float>{0.5f, 0.25f, 7, 0}));
  EXPECT_EQ(peeked, (std::vector<std::string>{"float 0.5", "float 0.75"}));
  EXPECT_TRUE(h.logHas("error: peek~: frame 44, channel 1 is outside pokebuf"));
}

TEST(BufferPlayers, RecordThenPlayAndGroove) {
  Harness h;
  t_object *tape = h.make("buffer~ tape2");
  h.send(tape, 0, "sizeinsamps 8");
  t_object *count = h.make("count~");
  t_object *rec = h.make("record~ tape2");
  h.connect(count, 0, rec, 0);
  const auto &sync = h.probe(rec, 0);
  h.dsp(4, 44100);
  h.send(rec, 0, "int 1");
  // Two vectors of 4 fill the 8 frames; the third runs after recording has stopped and must not
  // write over frame 0 with the count 8.
  h.tick(3);
  EXPECT_EQ(std::vector<float>(as_buffer(tape)->b_samples, as_buffer(tape)->b_samples + 8),
            (std::vector<float>{0, 1, 2, 3, 4, 5, 6, 7}));
  // By sample 3 four of the eight frames are written, hence 4/8.
  EXPECT_EQ(sync[3], 0.5f);
  EXPECT_EQ(sync[8], 0.0f);  // stopped at the end, back at the start point
}

// The buffer~ made shorter, or another one named, while recording runs past its end: the
// recording ends there as at its end point, and nothing is written outside the buffer.
TEST(BufferPlayers, RecordStopsWhenItsBufferShrinksUnderIt) {
  Harness h;
  t_object *tape = h.make("buffer~ shrinking");
  h.send(tape, 0, "sizeinsamps 64");
  t_object *one = h.make("sig~ 1");
  t_object *rec = h.make("record~ shrinking");
  h.connect(one, 0, rec, 0);
  h.dsp(4, 44100);
  h.send(rec, 0, "int 1");
  h.tick(12);  // at frame 48
  // The next write position, 48, is now far past the end of the buffer. The eight ones expected
  // below are the frames kept from the recording.
  h.send(tape, 0, "sizeinsamps 8");
  h.tick(2);
  t_buffer_obj *b = as_buffer(tape);
  ASSERT_EQ(b->b_frames, 8);
  // Reads on through the guard frames after the last frame: a one there would mean that recording
  // had written past the end.
  EXPECT_EQ(std::vector<float>(b->b_samples, b->b_samples + 8 + BUFFER_GUARD_FRAMES),
            (std::vector<float>{1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0}));
  // Looping, it goes round inside the buffer~ it is given mid-loop.
  t_object *small = h.make("buffer~ smaller");
  h.send(small, 0, "sizeinsamps 2");
  h.send(rec, 0, "loop 1");
  h.send(rec, 0, "int 1");
  h.tick();  // at frame 4
  // The position is 4 while the new buffer~ has only 2 frames, so it must be brought back in range
  // before the next write. The 16 samples that follow go round the small buffer several times.
  h.send(rec, 0, "set smaller");
  h.tick(4);
  EXPECT_EQ(
      std::vector<float>(as_buffer(small)->b_samples, as_buffer(small)->b_samples + 2 + BUFFER_GUARD_FRAMES),
      (std::vector<float>{1, 1, 0, 0, 0, 0}));
}

TEST(BufferPlayers, PlayStartsAndEnds) {
  Harness h;
  // At 1000 Hz a frame is a millisecond.
  const std::string file = write_wav(h.tempDir() + "/r.wav", ramp(16), 1000);
  t_object *b = h.make("buffer~ playbuf " + file);
  ASSERT_NE(b, nullptr);
  t_object *play = h.make("play~ playbuf");
  t_object *byPosition = h.make("play~ playbuf");
  // A signal in the first inlet is a position in ms, so 2.5 reads between frames 2 and 3.
  h.feed(byPosition, 0, {2.5f, 7});
  const auto &out = h.probe(play, 0), &pos = h.probe(byPosition, 0);
  const auto &ended = h.watch(play, 1);
  h.dsp(4, 1000);
  h.send(play, 0, "start 4 8");
  // Frames 4 to 7 fill the first vector, as the end 8 is not played; the second vector is silent,
  // so the next start begins at out[8].
  h.tick(2);
  // From 12 to 8 in 8 ms is 4 frames over 8 samples, a step of -0.5.
  h.send(play, 0, "start 12 8 8");  // backwards at half speed
  h.tick(2);
  h.wait(1);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(out[size_t(i)], 4 + i, 1e-3) << i;
  for (int i = 4; i < 8; ++i) EXPECT_EQ(out[size_t(i)], 0.0f) << i;
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(out[size_t(8 + i)], 12 - 0.5 * i, 1e-3) << i;
  EXPECT_EQ(ended.size(), 2u);
  EXPECT_NEAR(pos[0], 2.5f, 1e-3);
  EXPECT_NEAR(pos[1], 7.0f, 1e-3);
}

TEST(BufferPlayers, PlayLoopsUntilLoopIsTurnedOff) {
  Harness h;
  const std::string file = write_wav(h.tempDir() + "/l.wav", ramp(16), 1000);
  h.make("buffer~ loopbuf " + file);
  t_object *play = h.make("play~ loopbuf @loop 1");
  t_object *back = h.make("play~ loopbuf");
  const auto &out = h.probe(play, 0), &backOut = h.probe(back, 0);
  const auto &ended = h.watch(play, 1);
  h.dsp(4, 1000);
  // The end is left out, so the loop is the three frames 4, 5 and 6.
  h.send(play, 0, "start 4 7");
  h.send(back, 0, "loop 1");
  // Steps of -0.5 give 10, 9.5, 9 and 8.5, then the loop goes back to 10 without playing 8.
  h.send(back, 0, "start 10 8 4");  // backwards at half speed
  h.tick(2);
  h.wait(1);
  // Going round the loop is not an end: the bang may come only once the last pass is over.
  EXPECT_TRUE(ended.empty());
  h.send(play, 0, "loop 0");
  h.tick(2);
  h.wait(1);
  // "loop 0" came at the eighth sample: the pass playing then is the last.
  const std::vector<float> want = {4, 5, 6, 4, 5, 6, 4, 5, 6, 0, 0, 0};
  for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(out[i], want[i], 1e-3) << i;
  EXPECT_EQ(ended, (std::vector<std::string>{"bang"}));
  const std::vector<float> wantBack = {10, 9.5f, 9, 8.5f, 10, 9.5f, 9, 8.5f};
  for (size_t i = 0; i < wantBack.size(); ++i) EXPECT_NEAR(backOut[i], wantBack[i], 1e-3) << i;
}

TEST(BufferPlayers, GrooveLoopsAndReportsItsPlace) {
  Harness h;
  const std::string file = write_wav(h.tempDir() + "/g.wav", ramp(16), 44100);
  h.make("buffer~ groovebuf " + file);
  t_object *groove = h.make("groove~ groovebuf 1 @loop 1");
  t_object *speed = h.make("sig~ 1");
  h.connect(speed, 0, groove, 0);
  const double msPerFrame = 1000.0 / 44100;
  // The times are in ms but the test counts in frames: the loop runs from frame 2 up to 6, and the
  // float in the first inlet starts playback at frame 3. So 3, 4, 5 are followed by 2.
  // std::to_string keeps six decimals, hence the tolerances below.
  h.send(groove, 1, "float " + std::to_string(2 * msPerFrame));
  h.send(groove, 2, "float " + std::to_string(6 * msPerFrame));
  h.send(groove, 0, "float " + std::to_string(3 * msPerFrame));
  const auto &out = h.probe(groove, 0), &sync = h.probe(groove, 1);
  h.dsp(8, 44100);
  h.tick();
  const std::vector<float> want = {3, 4, 5, 2, 3, 4, 5, 2};
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(out[i], want[i], 1e-3) << i;
    // The second outlet gives the place within the loop as a fraction of its 4 frames: frame 5
    // gives 0.75 and frame 2 gives 0.
    EXPECT_NEAR(sync[i], (want[i] - 2) / 4, 1e-3) << i;
  }
}

TEST(BufferPlayers, GrooveSetloopAndReset) {
  Harness h;
  const std::string file = write_wav(h.tempDir() + "/s.wav", ramp(16), 44100);
  h.make("buffer~ setloopbuf " + file);
  t_object *groove = h.make("groove~ setloopbuf 1 @loop 1");
  t_object *speed = h.make("sig~ 1");
  h.connect(speed, 0, groove, 0);
  const double msPerFrame = 1000.0 / 44100;
  const auto ms = [&](int frames) { return std::to_string(frames * msPerFrame); };
  h.send(groove, 0, "setloop " + ms(1) + " " + ms(4));
  h.send(groove, 0, "startloop");
  t_atom bad[2];
  atom_setfloat(bad, std::nan(""));
  atom_setfloat(bad + 1, 8 * msPerFrame);
  // One of the two times is valid, yet the whole message must be refused: the output still loops
  // over frames 1, 2 and 3, not up to frame 8.
  typedmess(groove, gensym("setloop"), 2, bad);
  EXPECT_TRUE(h.logHas("error: groove~: setloop needs two finite times in ms, not nan"));
  const auto &out = h.probe(groove, 0);
  h.dsp(8, 44100);
  h.tick();
  // Resetting drops the loop points, so playback from frame 14 runs to the end of the file, goes
  // on at frame 0 and passes frame 4, where the old loop ended.
  h.send(groove, 0, "reset");
  h.send(groove, 0, "float " + ms(14));
  h.tick();
  const std::vector<float> want = {1, 2, 3, 1, 2, 3, 1, 2, 14, 15, 0, 1, 2, 3, 4, 5};
  for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(out[i], want[i], 1e-3) << i;
}

TEST(BufferPlayers, WaveAndInfo) {
  Harness h;
  const std::string file = write_wav(h.tempDir() + "/w.wav", ramp(11), 1000);
  h.make("buffer~ wavebuf " + file);
  t_object *wave = h.make("wave~ wavebuf 0 10");  // frames 0 to 10
  // The phase spans 10 frames, so 0.25 reads position 2.5; 1.25 wraps to 0.25 and reads the same.
  h.feed(wave, 0, {0, 0.25f, 0.5f, 1.25f});
  t_object *info = h.make("info~ wavebuf");
  const auto &out = h.probe(wave, 0);
  const auto &duration = h.watch(info, 5), &frames = h.watch(info, 8), &rate = h.watch(info, 0);
  h.dsp(4);
  h.tick();
  EXPECT_EQ(out, (std::vector<float>{0, 2.5f, 5, 2.5f}));
  h.send(info, 0, "bang");
  // 11 frames at 1000 Hz last 11 ms.
  EXPECT_EQ(duration, (std::vector<std::string>{"float 11"}));
  EXPECT_EQ(frames, (std::vector<std::string>{"int 11"}));
  EXPECT_EQ(rate, (std::vector<std::string>{"float 1000"}));
  h.make("info~ nosuchbuffer");
  h.send(h.make("info~ nosuchbuffer"), 0, "bang");
  EXPECT_TRUE(h.logHas("error: info~: no buffer~ nosuchbuffer"));
}

// info~'s nine outlets, right to left, for a WAV (its sampler chunk) and an AIFF (its instrument
// chunk) with a sustain and a release loop, and for a file without loops.
TEST(BufferPlayers, InfoReportsTheLoopsAndTheFileReadLast) {
  struct Case {
    const char *file;
    int format;
    std::vector<loom::test::SoundLoop> loops;
    std::vector<std::string> want;  // outlets 8 to 0
  };
  // "symbol %s" stands for the file's path, known only once the case has its own temporary
  // directory; it is filled in below.
  const std::vector<std::string> loopless = {"int 1000", "int 2",   "symbol %s", "float 500", "float 0",
                                             "float 0",  "float 0", "float 0",   "float 2000"};
  // Loop points are given in frames and reported in ms. At 2000 Hz the release loop, 300 to 800,
  // gives 150 and 400, and the sustain loop, 100 to 200, gives 50 and 100; each end comes before
  // its start because outlets fire right to left.
  const std::vector<std::string> looped = {"int 1000",  "int 2",     "symbol %s", "float 500", "float 400",
                                           "float 150", "float 100", "float 50",  "float 2000"};
  const Case cases[] = {
      {"loops.wav", SF_FORMAT_WAV, {{100, 200}, {300, 800}}, looped},
      {"loops.aiff", SF_FORMAT_AIFF, {{100, 200}, {300, 800}}, looped},
      {"plain.wav", SF_FORMAT_WAV, {}, loopless},
  };
  for (const Case &c : cases) {
    Harness h;
    // The 2000 values are interleaved over 2 channels: 1000 frames, or 500 ms at 2000 Hz.
    const std::string path = loom::test::write_sound_file(
        h.tempDir() + "/" + c.file, std::vector<float>(2000, 0.5f), 2, 2000, c.format, c.loops);
    t_object *buffer = h.make("buffer~ looped");
    h.send(buffer, 0, "read " + path);
    t_object *info = h.make("info~ looped");
    // All nine outlets are watched so that events() holds their messages in one sequence;
    // comparing it whole checks the order as well as the values.
    for (long o = 8; o >= 0; --o) h.watch(info, o);
    h.send(info, 0, "bang");
    std::vector<std::string> want;
    for (const std::string &w : c.want) want.push_back(w == "symbol %s" ? "symbol " + path : w);
    std::vector<std::string> got;
    // Cuts the label up to the first ": " and leaves the message; a later ": " inside the path
    // would be kept.
    for (const std::string &e : h.events()) got.push_back(e.substr(e.find(": ") + 2));
    EXPECT_EQ(got, want) << c.file;
  }
}

}  // namespace
