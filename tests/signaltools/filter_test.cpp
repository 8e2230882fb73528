// sosfilt~ and driftcut~ against double-precision references of their difference equations,
// with time-varying coefficients and resets, and the two flushes they share with harmwarp~.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>
#include <vector>

#include "denormal_flush.h"
#include "harness.h"

using loom::test::assistText;
using loom::test::Harness;

namespace {

// The flushes must do their own work, whatever modes the test thread was left in: the vector
// operators' chain entry sets flush-to-zero and denormals-are-zero on the thread that runs it.
class PlainModes {
 public:
  PlainModes() : saved_(loom_getcsr()) { loom_setcsr(saved_ & ~(LOOM_CSR_FTZ | LOOM_CSR_DAZ)); }
  ~PlainModes() { loom_setcsr(saved_); }

 private:
  t_uint32 saved_;
};

TEST(Flushes, DenormalOutputsAndTinyStatesBecomeZero) {
  PlainModes modes;
  EXPECT_EQ(flush_output(1e-40), 0.0f);
  EXPECT_EQ(flush_output(-1e-40), 0.0f);
  EXPECT_EQ(flush_output(0.5), 0.5f);
  EXPECT_EQ(flush_output(FLT_MIN), FLT_MIN);
  EXPECT_EQ(flush_output(1e300), INFINITY);
  EXPECT_TRUE(std::isnan(flush_output(NAN)));
  EXPECT_EQ(flush_state(1e-310), 0.0);
  EXPECT_EQ(flush_state(-0x1.fp-1022), 0.0);
  EXPECT_EQ(flush_state(0x1.fffffp-1022), 0.0);
  EXPECT_EQ(flush_state(0x1p-1021), 0x1p-1021);
  EXPECT_EQ(flush_state(-3.0), -3.0);
  EXPECT_TRUE(std::isnan(flush_state(NAN)));
}

struct Sos {
  std::vector<float> x, a0, a1, a2, b1, b2, reset;
};

// The difference equation in double precision, with the reset before the sample's output.
std::vector<float> sos_reference(const Sos &s) {
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  std::vector<float> out;
  for (size_t i = 0; i < s.x.size(); ++i) {
    if (s.reset[i] != 0.0f) x1 = x2 = y1 = y2 = 0;
    const double x = s.x[i];
    double y = double(s.a0[i]) * x + double(s.a1[i]) * x1 + double(s.a2[i]) * x2 - double(s.b1[i]) * y1 -
               double(s.b2[i]) * y2;
    out.push_back(flush_output(y));
    y = flush_state(y);
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
  }
  return out;
}

std::vector<float> sos_run(const Sos &s, long vectorSize = 16) {
  Harness h;
  t_object *f = h.make("sosfilt~");
  const std::vector<float> *inputs[] = {&s.x, &s.a0, &s.a1, &s.a2, &s.b1, &s.b2, &s.reset};
  for (long k = 0; k < 7; ++k) h.feed(f, k, *inputs[k]);
  const auto &out = h.probe(f, 0);
  h.dsp(vectorSize, 44100);
  PlainModes modes;
  h.tick(long(s.x.size()) / vectorSize);
  return out;
}

Sos constant(size_t n, float a0, float a1, float a2, float b1, float b2) {
  Sos s;
  s.x.resize(n);
  for (size_t i = 0; i < n; ++i) s.x[i] = float(i % 7) - 2.5f;
  s.a0.assign(n, a0);
  s.a1.assign(n, a1);
  s.a2.assign(n, a2);
  s.b1.assign(n, b1);
  s.b2.assign(n, b2);
  s.reset.assign(n, 0.0f);
  return s;
}

TEST(SosFilt, IdentitiesDelaysAndResets) {
  const Sos pass = constant(32, 1, 0, 0, 0, 0);
  EXPECT_EQ(sos_run(pass), pass.x);
  const Sos delay = constant(32, 0, 1, 0, 0, 0);
  std::vector<float> delayed(1, 0.0f);
  delayed.insert(delayed.end(), delay.x.begin(), delay.x.end() - 1);
  EXPECT_EQ(sos_run(delay), delayed);
  // A resonant section reset on sample 20: that output is a0 x[20] alone.
  Sos reset = constant(48, 0.5f, 0.25f, 0.125f, -1.2f, 0.5f);
  reset.reset[20] = 1.0f;
  const std::vector<float> out = sos_run(reset);
  EXPECT_EQ(out[20], 0.5f * reset.x[20]);
  // ... and from there on the filter is the one started at rest on sample 20.
  Sos fresh = constant(48, 0.5f, 0.25f, 0.125f, -1.2f, 0.5f);
  fresh.x.assign(reset.x.begin() + 20, reset.x.end());
  fresh.x.resize(48, 0.0f);
  const std::vector<float> restarted = sos_run(fresh);
  for (size_t i = 20; i < 48; ++i) EXPECT_EQ(out[i], restarted[i - 20]) << i;
}

TEST(SosFilt, FollowsTheDifferenceEquationWithCoefficientsChangingEverySample) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> input(-1, 1), ff(-1, 1), fb(-0.45f, 0.45f);
  std::bernoulli_distribution resets(0.02);
  Sos s;
  for (int i = 0; i < 640; ++i) {
    s.x.push_back(input(rng));
    s.a0.push_back(ff(rng));
    s.a1.push_back(ff(rng));
    s.a2.push_back(ff(rng));
    s.b1.push_back(fb(rng));
    s.b2.push_back(fb(rng));
    s.reset.push_back(resets(rng) ? -1.0f : 0.0f);
  }
  EXPECT_EQ(sos_run(s, 64), sos_reference(s));
}

// A state of about 1e-310 is stored as 0: fed back with a gain of 1e38 for nine samples it would
// otherwise grow to about 1e32.
TEST(SosFilt, FlushesItsOutputAndItsState) {
  Sos s = constant(32, 0, 0, 0, 0, 0);
  s.x.assign(32, 0.0f);
  s.x[0] = 1e-30f;
  s.a0[0] = 1e-30f;                                // y = 1e-60
  for (int i = 1; i <= 8; ++i) s.b1[i] = -1e-30f;  // y = 1e-300 on sample 8
  s.b1[9] = -1e-10f;                               // 1e-310: below 2^-1021
  for (int i = 10; i < 32; ++i) s.b1[i] = -1e38f;
  EXPECT_EQ(sos_run(s), std::vector<float>(32, 0.0f));

  Sos tiny = constant(16, 1e-20f, 0, 0, 0, 0);
  tiny.x.assign(16, 1e-20f);  // outputs of 1e-40, denormal as floats
  EXPECT_EQ(sos_run(tiny), std::vector<float>(16, 0.0f));
}

std::vector<float> drift_run(const char *box, const std::vector<float> &in, const std::vector<float> &reset) {
  Harness h;
  t_object *f = h.make(box);
  h.feed(f, 0, in);
  h.feed(f, 1, reset);
  const auto &out = h.probe(f, 0);
  h.dsp(8, 44100);
  PlainModes modes;
  h.tick(2);
  return out;
}

TEST(DriftCut, BlocksDcAndResetsToSilenceOrToTheInput) {
  std::vector<float> ones(16, 1.0f), want;
  double y = 1.0;
  for (int i = 0; i < 16; ++i, y *= 0.99) want.push_back(float(y));
  EXPECT_EQ(drift_run("driftcut~", ones, {0.0f}), want);

  std::vector<float> first(17, 0.0f);
  first[0] = 1.0f;
  EXPECT_EQ(drift_run("driftcut~ 1", ones, first), std::vector<float>(16, 0.0f));

  // Mode 0 reset on sample 9, whose input is 0.5: that output is the input.
  std::vector<float> in(16, 1.0f), at9(17, 0.0f);
  in[9] = 0.5f;
  at9[9] = 1.0f;
  const std::vector<float> out = drift_run("driftcut~ 0", in, at9);
  EXPECT_EQ(out[9], 0.5f);
  EXPECT_EQ(out[10], float(0.99 * 0.5 + 0.5));
  // Mode 1 on the same sample: 0, then the step of the input.
  const std::vector<float> toInput = drift_run("driftcut~ 1", in, at9);
  EXPECT_EQ(toInput[9], 0.0f);
  EXPECT_EQ(toInput[10], 0.5f);

  EXPECT_EQ(drift_run("driftcut~", std::vector<float>(16, 1e-40f), {0.0f}), std::vector<float>(16, 0.0f));
}

TEST(Filters, AssistTexts) {
  Harness h;
  t_object *sos = h.make("sosfilt~ 3");
  t_object *drift = h.make("driftcut~");
  const char *sosInlets[] = {"(signal) Input",
                             "(signal) FF Coefficient 0",
                             "(signal) FF Coefficient 1",
                             "(signal) FF Coefficient 2",
                             "(signal) FB Coefficient 1",
                             "(signal) FB Coefficient 2",
                             "(signal) Reset Trigger"};
  for (long i = 0; i < 7; ++i) EXPECT_EQ(assistText(sos, ASSIST_INLET, i), sosInlets[i]);
  EXPECT_EQ(assistText(sos, ASSIST_INLET, 7), "");
  EXPECT_EQ(assistText(sos, ASSIST_OUTLET, 0), "(signal) Output");
  EXPECT_EQ(assistText(drift, ASSIST_INLET, 1), "(signal) Reset Trigger");
  EXPECT_EQ(assistText(drift, ASSIST_INLET, 2), "");
  EXPECT_EQ(assistText(drift, ASSIST_OUTLET, 0), "(signal) Output");
}

}  // namespace
