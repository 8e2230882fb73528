// tapfold~: every dot-product path against a direct double-precision FIR, vector sizes that do
// and do not divide the ring, kernels taken from buffers with offsets, lengths and channels,
// and kernels swapped while another thread runs the chain.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "buffer_access.h"
#include "harness.h"
#include "loom/buffer.h"
#include "sound_files.h"

namespace {

using loom::test::assistText;
using loom::test::Harness;

// The values double as indexes: a later test stores its outputs under int(path), so Scalar, Sse
// and Wide must stay 0, 1 and 2.
enum class Path { Scalar, Sse, Wide };
const char *path_name(Path p) { return p == Path::Scalar ? "scalar" : p == Path::Sse ? "sse" : "avx2+fma"; }

// The processor features the next "dsp" sees.
void choose(Path p) {
  // Scalar turns both features off, Sse turns off only the wide one, and Wide turns off neither,
  // so each choice undoes whatever the previous one left behind.
  loom_sse2_set_disabled(p == Path::Scalar);
  loom_avx2_fma_set_disabled(p != Path::Wide);
}

// The hooks are global to the process. Restoring them in a destructor also covers an ASSERT that
// returns early from a test, which would otherwise leave later tests on a narrower path.
struct PathsReset {
  ~PathsReset() { choose(Path::Wide); }
};

// A mono buffer~ holding `values`.
t_buffer_obj *kernel_buffer(Harness &h, const std::string &name, const std::vector<float> &values) {
  auto *b = reinterpret_cast<t_buffer_obj *>(h.make("buffer~ " + name));
  // The size must be set before the copy, which writes straight into b_samples and checks no
  // bounds.
  h.send(&b->b_obj, 0, "sizeinsamps " + std::to_string(values.size()));
  std::copy(values.begin(), values.end(), b->b_samples);
  return b;
}

// Output 0 of `t` for `input`, one sample out for each sample in. The tick count is rounded up, so
// 9000 samples in vectors of 64 take 141 ticks and give 9024 samples, of which the last 24 are
// dropped. The result is a copy, so it may outlive the harness that owns the probe. The "dsp"
// happens in here, so a path has to be chosen before the call.
std::vector<float> run(Harness &h, t_object *t, const std::vector<float> &input, long vectorSize) {
  h.feed(t, 0, input);
  const auto &out = h.probe(t, 0);
  h.dsp(vectorSize);
  h.tick((long(input.size()) + vectorSize - 1) / vectorSize);
  return std::vector<float>(out.begin(), out.begin() + long(input.size()));
}

// The seed is fixed, so a failing sample number can be reproduced on the next run.
std::vector<float> noise(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  std::vector<float> v(n);
  for (float &x : v) x = u(rng);
  return v;
}

// The impulse response of a convolver with `kernel` (as set from a buffer).
std::vector<float> impulse_response(const std::string &args, const std::vector<float> &kernel, size_t n,
                                    std::vector<std::string> *log) {
  Harness h;
  kernel_buffer(h, "tapfold-kernel", kernel);
  t_object *t = h.make("tapfold~ " + args);
  h.send(t, 0, "set tapfold-kernel");
  // With a single 1 at sample 0 and zeros after it, output sample i is tap i of the kernel. A
  // response longer than the kernel ends in zeros.
  std::vector<float> impulse(n, 0.0f);
  impulse[0] = 1.0f;
  std::vector<float> out = run(h, t, impulse, 64);
  // The log belongs to the local harness, so it is copied out before that goes away; callers with
  // no interest in it pass null.
  if (log) *log = h.log();
  return out;
}

TEST(TapFold, EveryPathMatchesADirectFirForAnyVectorSize) {
  PathsReset reset;
  const std::vector<float> input = noise(9000, 1);  // more than twice round the ring
  const bool wide = loom_has_avx2_fma();            // before any hook is set
  for (Path path : {Path::Scalar, Path::Sse, Path::Wide}) {
    // Choosing Wide only lifts the hooks and cannot add instructions the processor lacks, so that
    // round would test another path under the wrong name.
    if (path == Path::Wide && !wide) continue;
    for (long vs : {1L, 3L, 48L, 64L}) {
      // 17 taps leave one over after groups of 4, 8 or 16, and 2044 is a multiple of 4 but not of
      // 8, so loops that work in groups have to handle their remainders too.
      for (size_t taps : {size_t(1), size_t(17), size_t(300), size_t(2044)}) {
        SCOPED_TRACE(std::string(path_name(path)) + " vector " + std::to_string(vs) + " taps " +
                     std::to_string(taps));
        if (vs == 1 && taps == 2044 && path == Path::Scalar) continue;  // slow and covered by vector 3
        const std::vector<float> kernel = noise(taps, unsigned(taps));
        Harness h;
        kernel_buffer(h, "tapfold-fir", kernel);
        t_object *t = h.make("tapfold~");
        h.send(t, 0, "set tapfold-fir");
        choose(path);
        const std::vector<float> out = run(h, t, input, vs);
        for (size_t i = 0; i < input.size(); ++i) {
          double want = 0.0, size = 0.0;
          // Input before sample 0 counts as silence, hence k <= i: at sample 2 only taps 0 to 2
          // contribute, however long the kernel is.
          for (size_t k = 0; k < taps && k <= i; ++k) {
            want += double(kernel[k]) * double(input[i - k]);
            // The tolerance follows the sum of the terms' magnitudes and not the result. Terms of
            // opposite sign can cancel to almost nothing while their rounding errors remain, so a
            // bound relative to `want` would fail on correct output. The tiny constant keeps the
            // bound above zero when every term is zero.
            size += std::fabs(double(kernel[k]) * double(input[i - k]));
          }
          ASSERT_NEAR(out[i], want, 1e-5 * size + 1e-30) << "sample " << i;
        }
      }
    }
  }
}

// The three paths add in different orders, so each gives its own roundings (which also shows
// that each was taken); the wide path stays within 1e-6 of the sum of the terms' sizes of the
// reference SSE path.
TEST(TapFold, EachPathRunsAndTheWideOneAgreesWithTheSseOne) {
  if (!loom_has_avx2_fma()) GTEST_SKIP() << "no AVX2 and FMA here";
  PathsReset reset;
  const std::vector<float> input = noise(6000, 2), kernel = noise(2044, 3);
  std::vector<float> out[3];
  for (Path path : {Path::Scalar, Path::Sse, Path::Wide}) {
    Harness h;
    kernel_buffer(h, "tapfold-agree", kernel);
    t_object *t = h.make("tapfold~");
    h.send(t, 0, "set tapfold-agree");
    choose(path);
    out[int(path)] = run(h, t, input, 64);
  }
  EXPECT_NE(out[0], out[1]);
  EXPECT_NE(out[1], out[2]);
  // Only the two vector paths are compared with each other here; the scalar output serves just for
  // the inequality above.
  for (size_t i = 0; i < input.size(); ++i) {
    double size = 0.0;
    for (size_t k = 0; k < kernel.size() && k <= i; ++k) size += std::fabs(double(kernel[k]) * input[i - k]);
    ASSERT_NEAR(out[1][i], out[2][i], 1e-6 * size) << i;
  }
}

TEST(TapFold, OneTapPassesTheInputAndTwoTapsDelayIt) {
  const std::vector<float> input = noise(200, 4);
  // Kernel {1} gives the input back, and {0, 1} gives it one sample late with a 0 in front.
  // Multiplying by 0 or 1 and adding 0 rounds nothing, so the comparison can be exact.
  for (const auto &[kernel, delay] :
       {std::pair{std::vector<float>{1.0f}, 0}, {std::vector<float>{0.0f, 1.0f}, 1}}) {
    Harness h;
    kernel_buffer(h, "tapfold-delay", kernel);
    t_object *t = h.make("tapfold~");
    h.send(t, 0, "set tapfold-delay");
    const std::vector<float> out = run(h, t, input, 64);
    for (size_t i = 0; i < input.size(); ++i)
      ASSERT_EQ(out[i], i >= size_t(delay) ? input[i - delay] : 0.0f) << i;
  }
}

// Taps in use, told by the last nonzero sample of the impulse response of an all-ones kernel.
size_t taps_in_use(const std::vector<float> &response) {
  size_t n = 0;
  // The count runs to the last nonzero sample, so a zero inside the response does not end it, and
  // a silent response gives 0.
  for (size_t i = 0; i < response.size(); ++i)
    if (response[i] != 0.0f) n = i + 1;
  return n;
}

// The offset is applied first, then the length. From 50 frames, offset 40 leaves 10, fewer than
// the 100 asked for, so 10 taps are used and a message is logged. An offset beyond the buffer
// gives no taps and no message, and a negative offset or length acts as if it had not been given.
TEST(TapFold, OffsetAndLengthChooseTheTaps) {
  struct Case {
    std::string args;
    size_t frames, taps;
    const char *message;  // "" for none
  };
  // Kept in a named string because the table below stores its c_str() pointers, which are valid
  // only while this string lives.
  const std::string shorter =
      "error: tapfold~: buffer is shorter than requested length (after offset has been applied)";
  const Case cases[] = {
      {"", 2100, 2044, ""},
      {"@length 3000", 2100, 2044,
       "error: tapfold~: requested length greater than internal buffer size - buffer length is set to 2044"},
      {"@length 10", 2100, 10, ""},
      {"@offset 5000", 2100, 0, ""},
      {"@offset 2000 @length 50", 2100, 50, ""},
      {"@length 100", 50, 50, shorter.c_str()},
      {"@offset 40 @length 100", 50, 10, shorter.c_str()},
      {"@offset -3 @length -2", 30, 30, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.args);
    std::vector<std::string> log;
    // 2200 samples is longer than the largest buffer in the table (2100 frames), so taps taken
    // beyond the expected count would show in the response.
    const std::vector<float> response =
        impulse_response(c.args, std::vector<float>(c.frames, 1.0f), 2200, &log);
    EXPECT_EQ(taps_in_use(response), c.taps);
    // The whole log is compared, so an unexpected extra message fails the case as well as a
    // missing one.
    EXPECT_EQ(log, *c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
  }
}

TEST(TapFold, AttributesWaitForTheNextSet) {
  Harness h;
  kernel_buffer(h, "tapfold-wait", {1.0f, 2.0f, 3.0f});
  t_object *t = h.make("tapfold~");
  h.send(t, 0, "set tapfold-wait");
  // Had these two acted at once, the kernel would be the single tap 2 and the first vector would
  // read 2, 0, 0, 0 instead of 1, 2, 3, 0.
  h.send(t, 0, "length 1");
  h.send(t, 0, "offset 1");
  std::vector<float> impulse(8, 0.0f);
  impulse[0] = 1.0f;
  h.feed(t, 0, impulse);
  const auto &out = h.probe(t, 0);
  h.dsp(4);
  h.tick();
  h.send(t, 0, "set tapfold-wait");
  h.tick();
  EXPECT_EQ(out, (std::vector<float>{1, 2, 3, 0, 0, 0, 0, 0}));  // the ring keeps the impulse, too far back
  EXPECT_EQ(assistText(t, ASSIST_INLET, 0), "(signal) Input");
  EXPECT_EQ(assistText(t, ASSIST_OUTLET, 0), "(signal) Convolved Output");
}

// A channel the buffer does not have reads the first, as the readers do, instead of reading
// past each frame into the next.
TEST(TapFold, ChanChoosesTheChannelAndFallsBackToTheFirst) {
  Harness h;
  auto *b = reinterpret_cast<t_buffer_obj *>(h.make("buffer~ tapfold-chan 0 2"));
  h.send(&b->b_obj, 0, "sizeinsamps 3");
  // Samples are interleaved by frame, so channel 1 is 1, 2, 3 and channel 2 is 10, 20, 30; @chan
  // counts from 1.
  const float stereo[6] = {1, 10, 2, 20, 3, 30};
  std::copy(stereo, stereo + 6, b->b_samples);
  std::vector<float> impulse(3, 0.0f);
  impulse[0] = 1.0f;
  t_object *second = h.make("tapfold~ @chan 2"), *third = h.make("tapfold~ @chan 3"),
           *clipped = h.make("tapfold~ @chan 9");
  for (t_object *t : {second, third, clipped}) {
    h.send(t, 0, "set tapfold-chan");
    h.feed(t, 0, impulse);
  }
  const auto &a = h.probe(second, 0), &c = h.probe(third, 0), &d = h.probe(clipped, 0);
  h.dsp(4);
  h.tick();
  EXPECT_EQ(std::vector<float>(a.begin(), a.begin() + 3), (std::vector<float>{10, 20, 30}));
  EXPECT_EQ(std::vector<float>(c.begin(), c.begin() + 3), (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(std::vector<float>(d.begin(), d.begin() + 3), (std::vector<float>{1, 2, 3}));
}

TEST(TapFold, AStashKernelOfIntegersEqualsTheSameValuesInABufferTilde) {
  buffer_access_init();
  const buffer_test::Words words = buffer_test::ramp(300, 1);
  std::vector<float> values;
  for (int32_t w : words) values.push_back(buffer_test::word_value(w));
  const std::vector<float> input = noise(700, 5);
  std::vector<float> out[2];
  // Round 0 loads the kernel from a buffer~ and round 1 from a stash~ of the same name, each in a
  // harness of its own.
  for (int stash = 0; stash < 2; ++stash) {
    Harness h;
    if (stash) {
      const std::string path = h.tempDir() + "/k.wav";
      ASSERT_TRUE(buffer_test::write_words(path, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1, 44100, words));
      h.send(h.make("stash~ tapfold-stash"), 0, "open " + path);
    } else {
      kernel_buffer(h, "tapfold-stash", values);
    }
    t_object *t = h.make("tapfold~");
    h.send(t, 0, "set tapfold-stash");
    out[stash] = run(h, t, input, 64);
  }
  // Compared exactly: a 24-bit integer fits in a float's significand, so there is no rounding to
  // allow for.
  EXPECT_EQ(out[0], out[1]);
}

TEST(TapFold, ANameThatIsNoBufferKeepsTheKernel) {
  Harness h;
  kernel_buffer(h, "tapfold-keep", {0.5f});
  t_object *t = h.make("tapfold~");
  h.send(t, 0, "set tapfold-keep");
  // The failed set logs an error and leaves the 0.5 kernel in place, so 2 and 4 come out as 1 and
  // 2.
  h.send(t, 0, "set tapfold-nothing");
  EXPECT_EQ(h.log(), (std::vector<std::string>{"error: tapfold~: tapfold-nothing is not a valid buffer"}));
  EXPECT_EQ(run(h, t, {2, 4}, 4), (std::vector<float>{1, 2}));
}

// The ring holds a vector and a whole kernel only up to 2048 samples a vector.
TEST(TapFold, VectorsAbove2048AreSilentWithOneMessage) {
  Harness h;
  kernel_buffer(h, "tapfold-big", {1.0f});
  t_object *t = h.make("tapfold~");
  h.send(t, 0, "set tapfold-big");
  // Two ticks of ones through a one-tap kernel of 1 would give ones, so zeros can only mean
  // silence, and the single log entry shows the message is not repeated for each vector.
  const std::vector<float> out = run(h, t, std::vector<float>(8192, 1.0f), 4096);
  EXPECT_EQ(out, std::vector<float>(8192, 0.0f));
  EXPECT_EQ(h.log(), (std::vector<std::string>{
                         "error: tapfold~: vector size 4096 is more than 2048; the output is silent"}));
}

// Every vector of a constant input must show one whole kernel: the sum of its taps.
struct VectorCheck {
  // The header must stay the first member, because pointers to the object and to this struct are
  // cast to one another.
  t_pxobject header;
  // Atomic because the audio thread counts while the test's thread reads `vectors` to decide when
  // to stop.
  std::atomic<long> vectors, mixed;
  float allowed[2];
};
t_class *checkClass = nullptr;

// w[0] is the routine itself and w[1] to w[3] are the three arguments given to dsp_add, so the
// next entry in the chain is at w + 4. Changing the argument count means changing both places.
t_int *check_perform(t_int *w) {
  auto *x = reinterpret_cast<VectorCheck *>(w[1]);
  const auto *in = reinterpret_cast<const float *>(w[2]);
  const long n = long(w[3]);
  if (x->vectors++ >= 64) {  // past the ring's warm-up
    // A vector passes if its first sample is one of the two allowed sums and the rest equal it. A
    // half-written kernel gives some other sum, and a swap in mid-vector gives two values.
    bool whole = in[0] == x->allowed[0] || in[0] == x->allowed[1];
    for (long i = 1; i < n; ++i) whole = whole && in[i] == in[0];
    if (!whole) ++x->mixed;
  }
  return w + 4;
}
void check_dsp(VectorCheck *x, t_signal **sp, short *) {
  dsp_add(check_perform, 3, x, sp[0]->s_vec, reinterpret_cast<void *>(t_int(sp[0]->s_n)));
}
void *check_new() {
  auto *x = static_cast<VectorCheck *>(object_alloc(checkClass));
  z_dsp_setup(&x->header, 1);
  x->vectors = x->mixed = 0;
  return x;
}

TEST(TapFold, KernelsSwappedWhileTheChainRunsElsewhereAreNeverSeenHalfWritten) {
  // The class is registered once for the process, so repeating the test must not register it
  // again.
  if (!checkClass) {
    checkClass = class_new("test.vectorcheck~", LOOM_METHOD(check_new), LOOM_METHOD(z_dsp_free),
                           sizeof(VectorCheck), nullptr, 0);
    class_addmethod(checkClass, LOOM_METHOD(check_dsp), "dsp", A_CANT, 0);
    class_dspinit(checkClass);
    class_register(CLASS_BOX, checkClass);
  }
  Harness h;
  kernel_buffer(h, "tapfold-ones", std::vector<float>(64, 1.0f));
  kernel_buffer(h, "tapfold-quarters", std::vector<float>(2044, 0.25f));
  t_object *ones = h.make("sig~ 1"), *t = h.make("tapfold~");
  auto *check = reinterpret_cast<VectorCheck *>(h.make("test.vectorcheck~"));
  // 64 taps of 1 sum to 64 and 2044 taps of 0.25 sum to 511. Floats hold both exactly, along with
  // every partial sum, so the checker can compare with ==.
  check->allowed[0] = 64.0f;
  check->allowed[1] = 511.0f;
  h.send(t, 0, "set tapfold-ones");
  h.connect(ones, 0, t, 0);
  h.connect(t, 0, &check->header.z_ob, 0);
  t_dspchain *chain = dspchain_compile(h.top(), 64, 44100);
  ASSERT_NE(chain, nullptr);
  // These 64 ticks are the same 64 vectors that check_perform skips, so checking starts with the
  // first vector of the audio thread.
  for (int k = 0; k < 64; ++k) dspchain_tick(chain);  // the ring fills with ones
  std::atomic<bool> done{false};
  std::thread audio([&] {
    while (!done) dspchain_tick(chain);
  });
  // Runs for at least 2000 swaps, and longer if the audio thread has not yet had 500 vectors
  // checked. Even steps set the quarters, so the first step already changes the kernel.
  for (long k = 0; k < 2000 || check->vectors < 64 + 500; ++k)
    h.send(t, 0, k % 2 ? "set tapfold-ones" : "set tapfold-quarters");
  done = true;
  // The join has to come before the chain is freed, or the thread could tick a chain that no
  // longer exists.
  audio.join();
  object_free(chain);
  EXPECT_EQ(check->mixed.load(), 0);
}

}  // namespace
