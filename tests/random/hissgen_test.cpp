// hissgen~: the kernel's conversion and its ends, and the object's noise: range, spread, two
// objects apart, a seed repeating it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "harness.h"
#include "hissgen_kernel.h"
#include "random_fixture.h"
#include "well_state_fixture.h"

namespace loom::test {
namespace {

TEST(HissgenKernel, EndsOfTheRange) {
  const struct {
    uint32_t word;
    float value;
  } ends[] = {{0, -1.0f}, {0x80000000u, 0.0f}, {0xffffffffu, 1.0f}, {0x40000000u, -0.5f}};
  for (const auto &e : ends) {
    WellState s = state_giving(e.word);
    float out = 2;
    hissgen_fill(&s, &out, 1);
    EXPECT_EQ(out, e.value) << e.word;
  }
}

// The kernel gives the generator's words, each as w x 2^-32 x 2 - 1 computed in double and
// rounded to a float, and leaves the state where the plain draws leave it, whether a call
// starts on a whole turn of the ring or not, and is shorter than the way to one or not.
TEST(HissgenKernel, MatchesTheDoublePrecisionFormula) {
  WellState a, b;
  a.index = 0;
  for (uint32_t k = 0; k < 32; ++k) a.words[k] = 0x9e3779b9u * (k + 7);
  b = a;
  std::vector<float> out(1000);
  hissgen_fill(&a, out.data(), 600);
  hissgen_fill(&a, out.data() + 600, 3);
  hissgen_fill(&a, out.data() + 603, 397);
  for (float v : out) ASSERT_EQ(v, float(double(well_next(&b)) * (1.0 / 4294967296.0) * 2.0 - 1.0));
  EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
}

TEST(Hissgen, NoiseCoversMinusOneToOneEvenly) {
  FixedSeed seed(51);
  Harness h;
  t_object *x = h.make("hissgen~");
  const std::vector<float> &out = h.probe(x, 0);
  h.dsp(64);
  h.tick(1024);
  ASSERT_EQ(out.size(), 65536u);
  double sum = 0;
  int bins[8] = {};
  for (float v : out) {
    ASSERT_TRUE(v >= -1.0f && v <= 1.0f) << v;
    sum += v;
    ++bins[std::min(7, int((v + 1.0f) * 4.0f))];
  }
  EXPECT_NEAR(sum / out.size(), 0.0, 0.02);
  for (int b : bins) EXPECT_NEAR(b / 65536.0, 0.125, 0.01);
  EXPECT_EQ(assistText(x, ASSIST_OUTLET, 0), "(signal) Noise");
  EXPECT_EQ(assistText(x, ASSIST_INLET, 0), "(signal) Dummy");
}

// Two objects made one after the other draw different noise, uncorrelated; the same seed
// gives the same noise again.
TEST(Hissgen, ObjectsAreIndependentAndSeedsRepeat) {
  std::vector<float> first[2];
  for (auto &run : first) {
    FixedSeed seed(52);
    Harness h;
    t_object *x = h.make("hissgen~"), *y = h.make("hissgen~");
    const std::vector<float> &a = h.probe(x, 0), &b = h.probe(y, 0);
    h.dsp(64);
    h.tick(64);
    double product = 0;
    for (size_t k = 0; k < a.size(); ++k) product += double(a[k]) * b[k];
    EXPECT_NEAR(product / a.size(), 0.0, 0.02);  // variance of each is 1/3
    EXPECT_NE(a, b);
    run = a;
  }
  EXPECT_EQ(first[0], first[1]);
}

}  // namespace
}  // namespace loom::test
