// buffer~: reading sound files written here with libsndfile, the guard frames, resizing,
// the in-use refusal, name binding, writing and clearing.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <string>
#include <vector>

#include "harness.h"

using loom::test::Harness;

namespace {

// Frame f, channel c of the test files: a value every integer format holds exactly.
float sample_at(long f, long c) { return static_cast<float>((f * 7 + c * 3) % 64 - 32) / 64.0f; }

// Writes sample_at() for each frame and channel and returns the path, so a call can stand inside a
// "read " message. The count given to libsndfile is in frames, while `data` holds frames *
// channels interleaved samples. Closing the file before returning makes it complete for the
// reader.
std::string write_file(const std::string &path, int format, long frames, int channels, int rate) {
  SF_INFO info{};
  info.channels = channels;
  info.samplerate = rate;
  info.format = format;
  SNDFILE *sf = sf_open(path.c_str(), SFM_WRITE, &info);
  EXPECT_NE(sf, nullptr) << sf_strerror(nullptr);
  std::vector<float> data(static_cast<size_t>(frames * channels));
  for (long f = 0; f < frames; ++f)
    for (long c = 0; c < channels; ++c) data[static_cast<size_t>(f * channels + c)] = sample_at(f, c);
  sf_writef_float(sf, data.data(), frames);
  sf_close(sf);
  return path;
}

class Buffer : public ::testing::Test {
 protected:
  // A fresh name per test: symbols outlive the harness.
  t_buffer_obj *make(const std::string &args = "") {
    // The name joins the running test's name with a counter. GoogleTest builds a new fixture for
    // each test, so the counter restarts at 0 and the test's name keeps the results distinct.
    // `name` keeps the latest one, which the tests use to look up the symbol and to build the
    // messages they expect.
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    name = std::string("buf-") + info->name() + "-" + std::to_string(count++);
    return reinterpret_cast<t_buffer_obj *>(h.make("buffer~ " + name + (args.empty() ? "" : " " + args)));
  }
  t_object *ob(t_buffer_obj *b) { return &b->b_obj; }

  Harness h;
  std::string name;
  int count = 0;
};

struct FileCase {
  const char *file;
  int format;
};

TEST_F(Buffer, ReadsWavAndAiffAsFloatsBetweenZeroGuards) {
  // WAV stores its samples little-endian and AIFF big-endian, so the two cases cover both byte
  // orders as well as two sample widths.
  for (FileCase fc : {FileCase{"a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
                      FileCase{"a.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24}}) {
    SCOPED_TRACE(fc.file);
    const std::string path = write_file(h.tempDir() + "/" + fc.file, fc.format, 300, 2, 48000);
    t_buffer_obj *b = make();
    ASSERT_NE(b, nullptr);
    h.send(ob(b), 0, "read " + path);
    ASSERT_EQ(b->b_frames, 300);
    ASSERT_EQ(b->b_nchans, 2);
    EXPECT_EQ(b->b_sr, 48000.0f);
    EXPECT_NE(b->b_valid, 0);
    // Exact equality is right here: the values are multiples of 1/64 from -0.5 up, such as -29/64
    // for frame 0, channel 1, and survive 16 and 24 bits unchanged.
    for (long f = 0; f < 300; ++f)
      for (long c = 0; c < 2; ++c) ASSERT_EQ(b->b_samples[f * 2 + c], sample_at(f, c)) << f << " " << c;
    // The guards are counted in samples, frames times channels, on both sides. With i = 1 the two
    // checks read sample -1, just before the data, and sample 600, just after it.
    for (long i = 1; i <= BUFFER_GUARD_FRAMES * 2; ++i) {
      EXPECT_EQ(b->b_samples[-i], 0.0f);
      EXPECT_EQ(b->b_samples[300 * 2 - 1 + i], 0.0f);
    }
  }
}

TEST_F(Buffer, BindsItsNameAndSizesFromArguments) {
  t_buffer_obj *b = make("1000 2");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(gensym(name.c_str())->s_thing, ob(b));
  EXPECT_EQ(b->b_name, gensym(name.c_str()));
  // The first argument is in milliseconds, so 1000 gives one second, which is as many frames as
  // the sample rate.
  EXPECT_EQ(b->b_frames, static_cast<long>(sys_getsr()));
  EXPECT_EQ(b->b_nchans, 2);
  EXPECT_EQ(b->b_samples[0], 0.0f);
}

TEST_F(Buffer, NameTakenByAnotherObjectIsNotTaken) {
  t_buffer_obj *first = make();
  // Made without the fixture's make(), which would have picked a fresh name. The second object
  // still comes into being; it just does not get the name, which stays with the first.
  auto *second = reinterpret_cast<t_buffer_obj *>(h.make("buffer~ " + name));
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(h.logHas("buffer~: the name " + name + " is already taken"));
  EXPECT_EQ(gensym(name.c_str())->s_thing, ob(first));
}

TEST_F(Buffer, SizeInSampsKeepsWhatFitsAndZeroesTheRest) {
  t_buffer_obj *b = make();
  h.send(ob(b), 0,
         "read " + write_file(h.tempDir() + "/s.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 10, 1, 44100));
  h.send(ob(b), 0, "sizeinsamps 4");
  ASSERT_EQ(b->b_frames, 4);
  // Growing again must not bring the file's old samples back. Frame 4 of the file was -4/64, so
  // leftover data would show up where zeros are expected, in the new frames or in the guard after
  // them.
  h.send(ob(b), 0, "sizeinsamps 8");
  ASSERT_EQ(b->b_frames, 8);
  for (long f = 0; f < 4; ++f) EXPECT_EQ(b->b_samples[f], sample_at(f, 0));
  for (long f = 4; f < 8 + BUFFER_GUARD_FRAMES; ++f) EXPECT_EQ(b->b_samples[f], 0.0f);
  EXPECT_EQ(b->b_sr, 44100.0f);
}

TEST_F(Buffer, RefusesNewSamplesWhileInUse) {
  t_buffer_obj *b = make();
  const std::string path = write_file(h.tempDir() + "/u.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 10, 1, 44100);
  h.send(ob(b), 0, "sizeinsamps 5");
  // The pointer is kept so that the test can tell a refused request from one that allocated new
  // memory of the same size.
  float *samples = b->b_samples;
  // Stands in for a reader that holds the buffer. While the count is above zero both requests must
  // leave the frames, the memory and the valid flag as they were; once it is back at zero the same
  // resize goes through.
  loom_atomic_add32(&b->b_inuse, 1);
  h.send(ob(b), 0, "sizeinsamps 20");
  h.send(ob(b), 0, "read " + path);
  EXPECT_TRUE(h.logHas("buffer~: " + name + " is in use; sizeinsamps refused"));
  EXPECT_TRUE(h.logHas("buffer~: " + name + " is in use; read refused"));
  EXPECT_EQ(b->b_frames, 5);
  EXPECT_EQ(b->b_samples, samples);
  EXPECT_NE(b->b_valid, 0);
  loom_atomic_add32(&b->b_inuse, -1);
  h.send(ob(b), 0, "sizeinsamps 20");
  EXPECT_EQ(b->b_frames, 20);
}

TEST_F(Buffer, WritesAFloatWav) {
  t_buffer_obj *b = make();
  h.send(ob(b), 0,
         "read " + write_file(h.tempDir() + "/in.aif", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 50, 3, 22050));
  const std::string out = h.tempDir() + "/out.wav";
  h.send(ob(b), 0, "write " + out);
  // libsndfile expects the format field to be zero when opening a file for reading, and then fills
  // in the structure from the file.
  SF_INFO info{};
  SNDFILE *sf = sf_open(out.c_str(), SFM_READ, &info);
  ASSERT_NE(sf, nullptr);
  EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
  EXPECT_EQ(info.channels, 3);
  EXPECT_EQ(info.samplerate, 22050);
  ASSERT_EQ(info.frames, 50);
  std::vector<float> back(150);
  sf_readf_float(sf, back.data(), 50);
  sf_close(sf);
  // The written file is compared with the buffer in memory, 50 frames of 3 channels, so this
  // checks the writing alone and not the earlier conversion from 16 bits.
  for (long i = 0; i < 150; ++i) EXPECT_EQ(back[i], b->b_samples[i]);
}

TEST_F(Buffer, ClearZeroesEverySample) {
  t_buffer_obj *b = make();
  h.send(ob(b), 0,
         "read " + write_file(h.tempDir() + "/c.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 32, 2, 44100));
  h.send(ob(b), 0, "dirty");
  h.send(ob(b), 0, "clear");
  // Clearing keeps the length; only the 32 * 2 samples change.
  EXPECT_EQ(b->b_frames, 32);
  for (long i = 0; i < 64; ++i) EXPECT_EQ(b->b_samples[i], 0.0f);
  EXPECT_FALSE(h.logHas("doesn't understand"));
}

TEST_F(Buffer, BadRequestsAreReportedAndChangeNothing) {
  t_buffer_obj *b = make("10");
  const long frames = b->b_frames;
  // This file exists but holds no sound, so it gets past the search and fails on opening, which
  // has a message different from that of a missing file.
  const std::string junk = h.tempDir() + "/junk.wav";
  FILE *f = std::fopen(junk.c_str(), "w");
  std::fputs("not a sound file", f);
  std::fclose(f);
  h.send(ob(b), 0, "read no-such-file.wav");
  h.send(ob(b), 0, "read " + junk);
  h.send(ob(b), 0, "read");
  h.send(ob(b), 0, "sizeinsamps -3");
  h.send(ob(b), 0, "write " + h.tempDir() + "/no/such/folder/x.wav");
  EXPECT_TRUE(h.logHas("buffer~: can't find no-such-file.wav"));
  EXPECT_TRUE(h.logHas("buffer~: can't read " + junk));
  EXPECT_TRUE(h.logHas("buffer~: read needs a file name"));
  EXPECT_TRUE(h.logHas("buffer~: sizeinsamps needs 0 or more frames, not -3"));
  EXPECT_TRUE(h.logHas("buffer~: can't write"));
  // Checked once after all five requests, so a change made by any of them that was not undone
  // would show here.
  EXPECT_EQ(b->b_frames, frames);
  EXPECT_NE(b->b_valid, 0);
}

TEST_F(Buffer, FreeingReleasesTheName) {
  t_atom a;
  atom_setsym(&a, gensym("buf-released"));
  // Created directly and not through the harness, because the test frees the object itself in
  // order to look at the symbol afterwards.
  auto *b = static_cast<t_buffer_obj *>(newinstance(gensym("buffer~"), 1, &a));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a.a_w.w_sym->s_thing, &b->b_obj);
  object_free(b);
  EXPECT_EQ(a.a_w.w_sym->s_thing, nullptr);
}

}  // namespace
