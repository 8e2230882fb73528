// irforge~: each kernel kind against its formula, the fades and breakpoints, shrinking to fit
// the buffers, and messages that must write nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "buffer_access.h"
#include "harness.h"
#include "loom/buffer.h"
#include "sound_files.h"

namespace {

using loom::test::assistText;
using loom::test::Harness;

class IrForgeTest : public ::testing::Test {
 protected:
  void SetUp() override { buffer_access_init(); }
  // A buffer~ of `frames` frames whose first channel is fill(f) (other channels hold -7).
  template <typename Fill>
  t_buffer_obj *buffer(const std::string &name, long frames, Fill fill, long channels = 1) {
    auto *b = reinterpret_cast<t_buffer_obj *>(h.make("buffer~ " + name + " 0 " + std::to_string(channels)));
    h.send(&b->b_obj, 0, "sizeinsamps " + std::to_string(frames));
    for (long f = 0; f < frames; ++f)
      for (long c = 0; c < channels; ++c) b->b_samples[f * channels + c] = c == 0 ? float(fill(f)) : -7.0f;
    return b;
  }
  t_buffer_obj *constant(const std::string &name, long frames, float v, long channels = 1) {
    return buffer(
        name, frames, [v](long) { return v; }, channels);
  }
  static std::vector<float> first_channel(const t_buffer_obj *b) {
    std::vector<float> v;
    for (long f = 0; f < b->b_frames; ++f) v.push_back(b->b_samples[f * b->b_nchans]);
    return v;
  }
  static std::vector<float> random(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::vector<float> v(n);
    for (float &x : v) x = u(rng);
    return v;
  }

  Harness h;
};

TEST_F(IrForgeTest, TrapezoidsFollowTheirBreakpoints) {
  struct Case {
    const char *args;
    std::vector<float> want;  // the 8-frame target afterwards (it starts as all 9)
  };
  const Case cases[] = {
      {"0 0.25 0.75 1 8", {0, 0.5f, 1, 1, 1, 1, 1, 0.5f}},
      {"0.5 0.25 2 3 4", {0, 0, 1, 1, 9, 9, 9, 9}},         // b below a takes a; above 1 acts as 1
      {"0.25 0.25 0.5 0.5 100", {0, 0, 1, 1, 0, 0, 0, 0}},  // ramps of no width; cut to the buffer
      {"0 0 1 1 0", {9, 9, 9, 9, 9, 9, 9, 9}},              // no length: nothing written
      {"-1 0.5 0.5 1 4", {float(1 / 1.5), float(1.25 / 1.5), 1, 0.5f, 9, 9, 9, 9}},  // below 0 is not raised
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.args);
    t_buffer_obj *t = constant("irforge-trap", 8, 9.0f);
    t_object *f = h.make("irforge~");
    h.send(f, 0, std::string("makekernel_trap irforge-trap ") + c.args);
    EXPECT_EQ(first_channel(t), c.want);
    object_free(f);
    object_free(&t->b_obj);
  }
  EXPECT_TRUE(h.log().empty());
}

// Frame 0 is 0, frame 20 half the normalised value, frames 40 to 959 normalised and the last
// frame 1/40 of it; a stereo target keeps its second channel.
TEST_F(IrForgeTest, EnvelopesAreNormalisedWithFadesAtBothEnds) {
  t_buffer_obj *t = constant("irforge-env-t", 1000, 9.0f, 2);
  constant("irforge-env-s", 1200, 0.5f);
  constant("irforge-env-e", 1000, -1.0f);
  t_object *f = h.make("irforge~");
  h.send(f, 0, "makekernel_env irforge-env-t irforge-env-s irforge-env-e 0 1");
  const std::vector<float> v = first_channel(t);
  EXPECT_EQ(v[0], 0.0f);
  EXPECT_FLOAT_EQ(v[20], 0.5f);
  for (size_t a = 40; a < 960; ++a) ASSERT_EQ(v[a], 1.0f) << a;
  EXPECT_FLOAT_EQ(v[999], 1.0f / 40);
  for (long k = 0; k < 1000; ++k) ASSERT_EQ(t->b_samples[2 * k + 1], -7.0f);
  EXPECT_EQ(assistText(f, ASSIST_INLET, 0), "Instructions To Build Kernel");
}

// The follower, the offset, the shortest buffer deciding the length, and the fades, written out
// plainly; and a fade longer than the result fading in over all of it.
TEST_F(IrForgeTest, EnvelopeAndRingFollowTheirFormulas) {
  const std::vector<float> src = random(500, 1), env = random(300, 2);
  buffer("irforge-f-s", 500, [&](long f) { return src[size_t(f)]; });
  buffer("irforge-f-e", 300, [&](long f) { return env[size_t(f)]; });
  struct Case {
    std::string message;
    long fade;
    bool ring;
    long offset, smoothing, n;
  };
  const Case cases[] = {
      {"makekernel_env irforge-f-t irforge-f-s irforge-f-e 250 7", 40, false, 250, 7, 250},
      {"makekernel_env irforge-f-t irforge-f-s irforge-f-e -4 0", 40, false, 0, 1, 300},
      {"makekernel_ring irforge-f-t irforge-f-s irforge-f-e 480", 40, true, 480, 1, 20},
      {"makekernel_ring irforge-f-t irforge-f-s irforge-f-e 0", 500, true, 0, 1, 300},
      {"makekernel_ring irforge-f-t irforge-f-s irforge-f-e 0", -5, true, 0, 1, 300},  // 40, not -5
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message);
    t_buffer_obj *t = constant("irforge-f-t", 400, 9.0f);
    t_object *f = h.make("irforge~ " + std::to_string(c.fade));
    const long fade = c.fade > 0 ? c.fade : 40;
    h.send(f, 0, c.message);
    std::vector<float> want(400, 9.0f);
    double follower = 0.0;
    float peak = 0.0f;
    for (long i = 0; i < c.n; ++i) {
      follower += (std::fabs(env[size_t(i)]) - follower) / double(c.smoothing);
      want[size_t(i)] =
          c.ring ? src[size_t(c.offset + i)] * env[size_t(i)] : float(src[size_t(c.offset + i)] * follower);
      peak = std::max(peak, std::fabs(want[size_t(i)]));
    }
    const float s = 1.0f / peak, step = s / float(fade);
    for (long a = 0; a < c.n; ++a) {
      const float gain = a < fade ? float(a) * step : a < c.n - fade ? s : float(c.n - a) * step;
      want[size_t(a)] *= gain;
    }
    const std::vector<float> got = first_channel(t);
    for (size_t k = 0; k < 400; ++k) ASSERT_NEAR(got[k], want[k], 1e-6) << k;
    object_free(f);
    object_free(&t->b_obj);
  }
}

// A fade of 0 only normalises: nothing is divided by it.
TEST_F(IrForgeTest, NoFadeOnlyNormalises) {
  t_buffer_obj *t = constant("irforge-nofade-t", 10, 9.0f);
  buffer("irforge-nofade-s", 10, [](long f) { return float(f + 1); });
  constant("irforge-nofade-m", 10, -0.5f);
  t_object *f = h.make("irforge~");
  h.send(f, 0, "int 0");
  h.send(f, 0, "int -5");  // ignored
  h.send(f, 0, "makekernel_ring irforge-nofade-t irforge-nofade-s irforge-nofade-m 0");
  const std::vector<float> v = first_channel(t);
  for (long k = 0; k < 10; ++k) EXPECT_FLOAT_EQ(v[size_t(k)], -float(k + 1) / 10) << k;
}

TEST_F(IrForgeTest, WindowsStretchTheirFirst513FramesOverTheLength) {
  const std::vector<float> src = random(3000, 3);
  buffer("irforge-w-s", 3000, [&](long f) { return src[size_t(f)]; });
  buffer("irforge-w-win", 600, [](long f) { return float(std::sin(M_PI * double(f) / 512)); });
  t_buffer_obj *t = constant("irforge-w-t", 2000, 9.0f);
  t_object *f = h.make("irforge~");
  h.send(f, 0,
         "makekernel_wind irforge-w-t irforge-w-s irforge-w-win 1200 1900");  // cut to 1800 by the source
  std::vector<float> want(2000, 9.0f);
  float peak = 0.0f;
  for (long i = 0; i < 1800; ++i) {
    const double p = double(i) * 512.0 / 1800.0;
    const long j = long(p);
    const float w0 = float(std::sin(M_PI * double(j) / 512)),
                w1 = float(std::sin(M_PI * double(j + 1) / 512));
    want[size_t(i)] = src[size_t(1200 + i)] * (w0 - (w0 - w1) * float(p - double(j)));
    peak = std::max(peak, std::fabs(want[size_t(i)]));
  }
  for (long i = 0; i < 1800; ++i) want[size_t(i)] *= 1.0f / peak;
  const std::vector<float> got = first_channel(t);
  for (size_t k = 0; k < 2000; ++k) ASSERT_NEAR(got[k], want[k], 1e-5) << k;
}

TEST_F(IrForgeTest, AWindowOfFewerThan513FramesWritesNothing) {
  t_buffer_obj *t = constant("irforge-short-t", 100, 9.0f);
  constant("irforge-short-s", 100, 1.0f);
  constant("irforge-short-win", 512, 1.0f);
  h.send(h.make("irforge~"), 0, "makekernel_wind irforge-short-t irforge-short-s irforge-short-win 0 100");
  EXPECT_EQ(first_channel(t), std::vector<float>(100, 9.0f));
}

// Over a very long kernel a position computed in single precision reaches frame 512 of the
// table and reads frame 513; in double, clamped, it never leaves the first 513 frames.
TEST_F(IrForgeTest, LongWindowedKernelsNeverReadPastTheTable) {
  const long n = 13103685;  // (n - 1) x (512 / n) rounds to 512 in single precision
  t_buffer_obj *t = constant("irforge-long-t", n, 0.0f);
  constant("irforge-long-s", n, 1.0f);
  t_buffer_obj *win = buffer("irforge-long-win", 514, [](long f) { return f < 513 ? 1.0f : NAN; });
  ASSERT_TRUE(std::isnan(win->b_samples[513]));
  h.send(h.make("irforge~"), 0,
         "makekernel_wind irforge-long-t irforge-long-s irforge-long-win 0 " + std::to_string(n));
  EXPECT_EQ(t->b_samples[0], 1.0f);
  EXPECT_EQ(t->b_samples[n - 1], 1.0f);
}

// An offset at the top of the 32-bit range leaves no frames, rather than wrapping the sum of
// offset and length.
TEST_F(IrForgeTest, AnOffsetPastTheSourceWritesNothing) {
  t_buffer_obj *t = constant("irforge-off-t", 10, 9.0f);
  constant("irforge-off-s", 10, 1.0f);
  t_object *f = h.make("irforge~");
  for (const char *m : {"makekernel_env irforge-off-t irforge-off-s irforge-off-s 2147483647 1",
                        "makekernel_ring irforge-off-t irforge-off-s irforge-off-s 2147483647",
                        "makekernel_wind irforge-off-t irforge-off-s irforge-off-s 2147483647 10",
                        "makekernel_env irforge-off-t irforge-off-s irforge-off-s 10 1"})
    h.send(f, 0, m);
  EXPECT_EQ(first_channel(t), std::vector<float>(10, 9.0f));
  EXPECT_TRUE(h.log().empty());
}

TEST_F(IrForgeTest, TargetsMustBeBufferTildesAndSourcesMayBeStashes) {
  const std::string path = h.tempDir() + "/s.wav";
  ASSERT_TRUE(buffer_test::write_words(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 44100,
                                       buffer_test::Words(20, 1 << 29)));  // 0.25
  h.send(h.make("stash~ irforge-stash"), 0, "open " + path);
  t_buffer_obj *t = constant("irforge-kind-t", 20, 9.0f);
  constant("irforge-kind-m", 20, 2.0f);
  t_object *f = h.make("irforge~");
  h.send(f, 0, "makekernel_ring irforge-stash irforge-kind-m irforge-kind-m 0");    // a stash~ target
  h.send(f, 0, "makekernel_ring irforge-kind-t irforge-nothing irforge-kind-m 0");  // a missing source
  EXPECT_EQ(first_channel(t), std::vector<float>(20, 9.0f));
  h.send(f, 0, "int 0");
  h.send(f, 0, "makekernel_ring irforge-kind-t irforge-stash irforge-kind-m 0");
  EXPECT_EQ(first_channel(t), std::vector<float>(20, 1.0f));
  EXPECT_TRUE(h.log().empty());
}

}  // namespace
