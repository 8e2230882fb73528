// harmwarp~: the Chebyshev identities against the closed-form polynomials, harmonics of a
// cosine, the argument limits, a direct per-sample evaluation of all 32 terms on both paths, and the
// host-input mode inside patchpool~ and patchchain~.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "harness.h"
#include "hostpatch.h"

using loom::test::assistText;
using loom::test::Harness;

namespace {

std::vector<float> ramp(int n) {
  std::vector<float> x(n);
  for (int i = 0; i < n; ++i) x[i] = -1.0f + 2.0f * float(i) / float(n - 1);
  return x;
}

std::vector<float> cosine(int n, double step) {
  std::vector<float> x(n);
  for (int i = 0; i < n; ++i) x[i] = float(std::cos(step * i));
  return x;
}

// harmwarp~ BOX with `input` and, from inlet 1 on, one coefficient signal each.
std::vector<float> shape(const std::string &box, const std::vector<float> &input,
                         const std::vector<std::vector<float>> &coefficients, long vectorSize = 64) {
  Harness h;
  t_object *x = h.make(box);
  h.feed(x, 0, input);
  for (size_t k = 0; k < coefficients.size(); ++k) h.feed(x, long(k + 1), coefficients[k]);
  const auto &out = h.probe(x, 0);
  h.dsp(vectorSize, 44100);
  h.tick(long(input.size()) / vectorSize);
  return out;
}

void expect_near(const std::vector<float> &got, const std::vector<double> &want, double tolerance) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], tolerance) << "sample " << i;
}

TEST(HarmWarp, EachCoefficientGivesItsChebyshevPolynomial) {
  const std::vector<float> x = ramp(128);
  struct Case {
    std::vector<std::vector<float>> c;
    double (*poly)(double);
  };
  const Case cases[] = {
      {{{1}, {0}, {0}}, [](double v) { return v; }},
      {{{0}, {1}, {0}}, [](double v) { return 2 * v * v - 1; }},
      {{{0}, {0}, {1}}, [](double v) { return 4 * v * v * v - 3 * v; }},
      // Unconnected coefficient inlets read as 0.
      {{{0}, {1}}, [](double v) { return 2 * v * v - 1; }},
  };
  for (const Case &c : cases) {
    std::vector<double> want;
    for (float v : x) want.push_back(c.poly(v));
    expect_near(shape("harmwarp~ 3", x, c.c), want, 1e-6);
  }
}

TEST(HarmWarp, WeightsTheHarmonicsOfACosine) {
  const double step = 0.05;
  const std::vector<float> x = cosine(256, step);
  std::vector<double> want;
  for (int i = 0; i < 256; ++i) want.push_back(0.5 * std::cos(step * i) + 0.25 * std::cos(2 * step * i));
  expect_near(shape("harmwarp~ 2", x, {{0.5f}, {0.25f}}), want, 1e-6);
  // N is limited to 2..32: "1" gives two coefficient inlets, "40" 32, the last one harmonic 32.
  std::vector<double> second, thirtySecond;
  for (int i = 0; i < 256; ++i) {
    second.push_back(std::cos(2 * step * i));
    thirtySecond.push_back(std::cos(32 * step * i));
  }
  expect_near(shape("harmwarp~ 1", x, {{0}, {1}}), second, 1e-6);
  std::vector<std::vector<float>> only32(32, std::vector<float>{0.0f});
  only32[31] = {1.0f};
  expect_near(shape("harmwarp~ 40", x, only32), thirtySecond, 1e-4);
}

TEST(HarmWarp, MatchesADirectEvaluationOfAllTermsAtAnyVectorSize) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> u(-1, 1);
  const int n = 400;
  std::vector<float> x(n);
  for (float &v : x) v = u(rng);
  std::vector<std::vector<float>> c(32, std::vector<float>(n));
  for (auto &ck : c)
    for (float &v : ck) v = u(rng) / 8;
  std::vector<float> want;
  for (int i = 0; i < n; ++i) {
    const double xi = x[i];
    double previous = 1, current = xi, sum = double(c[0][i]) * xi;
    for (int k = 1; k < 32; ++k) {
      const double t = 2 * xi * current - previous;
      sum += double(c[k][i]) * t;
      previous = current;
      current = t;
    }
    want.push_back(float(sum));
  }
  // 100 leaves a tail of four samples to the per-sample step; without SSE2 every sample takes it.
  for (long noSse2 : {0L, 1L})
    for (long vs : {100L, 200L}) {
      loom_sse2_set_disabled(noSse2);
      const std::vector<float> got = shape("harmwarp~ 32", x, c, vs);
      loom_sse2_set_disabled(0);
      EXPECT_EQ(got, want) << "vector size " << vs << (noSse2 ? " without SSE2" : "");
    }
}

TEST(HarmWarp, FlushesADenormalOutput) {
  EXPECT_EQ(shape("harmwarp~ 2", std::vector<float>(64, 0.5f), {{1}}), std::vector<float>(64, 0.5f));
  const t_uint32 saved = loom_getcsr();
  loom_setcsr(saved & ~(LOOM_CSR_FTZ | LOOM_CSR_DAZ));
  const std::vector<float> out = shape("harmwarp~ 2", std::vector<float>(64, 1e-20f), {{1e-20f}});
  loom_setcsr(saved);
  EXPECT_EQ(out, std::vector<float>(64, 0.0f));
}

TEST(HarmWarp, HostInputModeOutsideAHostOutputsSilence) {
  Harness h;
  t_object *x = h.make("harmwarp~ 3 1");
  h.feed(x, 0, {0.5f});
  h.feed(x, 1, {1.0f});
  const auto &out = h.probe(x, 0);
  h.dsp();
  h.tick();
  EXPECT_EQ(out, std::vector<float>(64, 0.0f));
  EXPECT_EQ(assistText(x, ASSIST_INLET, 1), "(signal) Triggers");
}

TEST(HarmWarp, AssistTexts) {
  Harness h;
  t_object *x = h.make("harmwarp~ 3");
  EXPECT_EQ(assistText(x, ASSIST_INLET, 0), "(signal) Input");
  EXPECT_EQ(assistText(x, ASSIST_INLET, 1), "(signal) Coefficient 0");
  EXPECT_EQ(assistText(x, ASSIST_INLET, 3), "(signal) Coefficient 2");
  EXPECT_EQ(assistText(x, ASSIST_OUTLET, 0), "(signal) Waveshaped Output");
}

// Inside a host that declares four inputs: host input 1 carries the triggers, 2 to 4 the
// coefficients c1..c3 (offset 2); the patch shapes the constant 0.5, for which T1, T2 and T3
// are 0.5, -0.5 and -1.
class HarmWarpHosted : public ::testing::Test {
 protected:
  void write_patch(const std::string &name, const std::string &box) {
    using hostpatch::object;
    hostpatch::write(
        h.tempDir(), name,
        hostpatch::patcher({object("sig~ 0.5"), object("pool.in~ 1"), object(box), object("pool.out~ 1")},
                           {{0, 0, 2, 0}, {1, 0, 2, 1}, {2, 0, 3, 0}}));
  }
  static float shaped(float c1, float c2, float c3) { return float(0.5 * c1 - 0.5 * c2 - 1.0 * c3); }

  // Runs `host` with triggers on the given samples of its first vector and coefficient inputs
  // that change on sample 32; returns what leaves its first outlet over two vectors.
  const std::vector<float> &run(t_object *host, std::vector<int> triggerAt) {
    std::vector<float> trig(129, 0.0f);
    for (int s : triggerAt) trig[s] = 1.0f;
    h.feed(host, 0, trig);
    const float before[] = {1.0f, 0.5f, 0.25f}, after[] = {-1.0f, 2.0f, 0.0f};
    for (long k = 0; k < 3; ++k) {
      std::vector<float> c(32, before[k]);
      c.push_back(after[k]);
      h.feed(host, k + 1, c);
    }
    const auto &out = h.probe(host, 0);
    h.dsp();
    h.tick(2);
    return out;
  }

  Harness h;
};

TEST_F(HarmWarpHosted, SamplesTheHostInputsOnTriggersOnly) {
  write_patch("shape3", "harmwarp~ 3 2");
  t_object *host = h.make("patchpool~ shape3 declareio 4 1 0 0 1");
  const std::vector<float> &out = run(host, {10, 40});
  const float first = shaped(1.0f, 0.5f, 0.25f), second = shaped(-1.0f, 2.0f, 0.0f);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(out[i], 0.0f) << i;    // nothing held before the first trigger
  for (int i = 10; i < 40; ++i) EXPECT_EQ(out[i], first) << i;  // the inputs change on 32: no matter
  for (int i = 40; i < 128; ++i) EXPECT_EQ(out[i], second) << i;
  // A rebuild clears what was held.
  ASSERT_EQ(out.size(), 128u);
  h.feed(host, 0, {0.0f});
  h.dsp();
  h.tick();
  EXPECT_EQ(out.back(), 0.0f);
}

TEST_F(HarmWarpHosted, TooFewHostInputsForOffsetAndCountGiveSilence) {
  write_patch("shape4", "harmwarp~ 4 2");  // needs host inputs 2 to 5
  t_object *host = h.make("patchpool~ shape4 declareio 4 1 0 0 1");
  EXPECT_EQ(run(host, {0, 10}), std::vector<float>(128, 0.0f));
}

// patchchain~ hands a slot its stage's vectors only while the slot runs; the inputs are read
// then, not when the slot's chain was built.
TEST_F(HarmWarpHosted, ReadsTheInputsOfItsStageInAPatchchain) {
  write_patch("shape3", "harmwarp~ 3 2");
  t_object *host = h.make("patchchain~ shape3 declareio 4 1 0 0");
  const std::vector<float> out = run(host, {10, 40});
  EXPECT_EQ(out[20], shaped(1.0f, 0.5f, 0.25f));
  EXPECT_EQ(out[100], shaped(-1.0f, 2.0f, 0.0f));
}

}  // namespace
