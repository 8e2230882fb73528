// The shared random generator: WELL1024a against the published recurrence, the draws built on
// it, seeding, the r15 source and the comb sort.
#include "well_random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <set>
#include <vector>

#include "comb_sort.h"
#include "loom/system.h"
#include "r15.h"
#include "well_state_fixture.h"

namespace {

// A fixed ring: word k is 0x01234567 x (k + 1) xor (k << 24), index 0.
WellState fixed_state() {
  WellState s{};
  for (uint32_t k = 0; k < 32; ++k) s.words[k] = 0x01234567u * (k + 1) ^ (k << 24);
  return s;
}

TEST(WellRandom, FollowsThePublishedRecurrence) {
  // Computed for fixed_state() with the generator's published definition, separately from
  // this code.
  const uint32_t first[] = {0xc795ba6c, 0x76181fde, 0x7424e056, 0x36e61db2,
                            0xfa4ac847, 0x8bc068e7, 0xf7595dca, 0x6960684b};
  WellState s = fixed_state();
  for (uint32_t expected : first) EXPECT_EQ(well_next(&s), expected);
  for (int k = 8; k < 999; ++k) well_next(&s);
  EXPECT_EQ(well_next(&s), 0xed805a18u);
  EXPECT_GE(s.index, 0);
  EXPECT_LT(s.index, 32);
}

TEST(WellRandom, UniformLiesInZeroToOneWithOneExcluded) {
  WellState zero = state_giving(0), top = state_giving(0xffffffffu);
  EXPECT_EQ(well_next(&zero), 0u);
  EXPECT_EQ(well_next(&top), 0xffffffffu);
  zero = state_giving(0), top = state_giving(0xffffffffu);
  EXPECT_EQ(well_uniform(&zero), 0.0);
  const double u = well_uniform(&top);
  EXPECT_LT(u, 1.0);
  EXPECT_EQ(float(u), 1.0f);  // why outlets take the limited form below
  for (uint32_t w : {0xffffffffu, 0xffffff80u, 0xffffff7fu}) {
    WellState s = state_giving(w);
    const double v = well_uniform_below_one_f32(&s);
    EXPECT_LT(float(v), 1.0f) << w;
    EXPECT_EQ(v, std::fmin(double(w) / 4294967296.0, 0x1.fffffep-1)) << w;
  }
}

// The bounded draw masks with the smallest 2^k - 1 not below n, applied cumulatively, and draws
// again above n: the same words as a hand loop with that mask, and the same words consumed.
TEST(WellRandom, BoundedDrawMasksAndRejects) {
  const struct {
    uint32_t n, mask;
  } cases[] = {{0, 0}, {1, 1}, {5, 7}, {8, 15}, {0x80000000u, 0xffffffffu}, {0xffffffffu, 0xffffffffu}};
  for (const auto &c : cases) {
    WellState a = fixed_state(), b = fixed_state();
    std::set<uint32_t> seen;
    for (int k = 0; k < 2000; ++k) {
      uint32_t w;
      do w = well_next(&b) & c.mask;
      while (w > c.n);
      const uint32_t got = well_bounded(&a, c.n);
      ASSERT_EQ(got, w) << c.n;
      seen.insert(got);
    }
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << c.n;
    if (c.n <= 8) {
      EXPECT_EQ(seen.size(), c.n + 1u) << c.n;  // every value, odd ones of 8 too
    }
  }
  WellState s = fixed_state(), copy = fixed_state();
  EXPECT_EQ(well_bounded(&s, 0), 0u);
  well_next(&copy);
  EXPECT_EQ(std::memcmp(&s, &copy, sizeof s), 0);  // n = 0 takes exactly one word
}

TEST(WellRandom, InverseNormalTailsBreakPointsAndCentre) {
  const struct {
    double p, x;
  } values[] = {
      {0.5, 0.0},          {0.975, 1.959964},  {0.025, -1.959964}, {0.02425, -1.972961},
      {0.97575, 1.972961}, {0.001, -3.090232}, {1e-10, -6.361341}, {0.999999, 4.753424},
  };
  for (const auto &v : values) {
    errno = EDOM;
    EXPECT_NEAR(inverse_normal(v.p), v.x, 2e-6) << v.p;
    EXPECT_EQ(errno, 0) << v.p;
  }
  // At the lower break point the central formula is used: it is continuous there, but the
  // tail formula differs in the last digits.
  const double q = 0.02425 - 0.5, r = q * q;
  const double central =
      (((((-3.969683028665376e+01 * r + 2.209460984245205e+02) * r - 2.759285104469687e+02) * r +
         1.383577518672690e+02) *
            r -
        3.066479806614716e+01) *
           r +
       2.506628277459239e+00) *
      q /
      (((((-5.447609879822406e+01 * r + 1.615858368580409e+02) * r - 1.556989798598866e+02) * r +
         6.680131188771972e+01) *
            r -
        1.328068155288572e+01) *
           r +
       1.0);
  EXPECT_EQ(inverse_normal(0.02425), central);

  const struct {
    double p, x;
    int err;
  } special[] = {{-0.1, 0.0, EDOM},
                 {1.5, 0.0, EDOM},
                 {NAN, 0.0, EDOM},
                 {0.0, -HUGE_VAL, ERANGE},
                 {1.0, HUGE_VAL, ERANGE}};
  for (const auto &v : special) {
    errno = 0;
    EXPECT_EQ(inverse_normal(v.p), v.x) << v.p;
    EXPECT_EQ(errno, v.err) << v.p;
  }
}

TEST(WellRandom, WindowedGaussianStaysInTheWindow) {
  WellState s = fixed_state();
  double wideSum = 0, narrowSum = 0;
  const int n = 20000;
  int wideLow = 0;
  for (int k = 0; k < n; ++k) {
    const double wide = well_gaussian_window(&s, 0.5, 1000.0), narrow = well_gaussian_window(&s, 0.5, 0.01);
    ASSERT_TRUE(wide >= 0 && wide <= 1) << wide;
    ASSERT_NEAR(narrow, 0.5, 0.06);
    wideSum += wide, narrowSum += narrow;
    wideLow += wide < 0.25;
  }
  EXPECT_NEAR(wideSum / n, 0.5, 0.02);  // close to uniform: mean 1/2, a quarter below 0.25
  EXPECT_NEAR(wideLow / double(n), 0.25, 0.02);
  EXPECT_NEAR(narrowSum / n, 0.5, 0.001);

  // A deviation of 0 (or below, or NaN) gives the mean, limited to 0..1, and still takes a word.
  const struct {
    double mean, deviation, result;
  } degenerate[] = {{0.3, 0.0, 0.3},  {1.5, 0.0, 1.0}, {-2, 0.0, 0.0},  {0.0, 0.0, 0.0},
                    {0.7, -1.0, 0.7}, {0.7, NAN, 0.7}, {NAN, 0.5, 0.0}, {NAN, 0.0, 0.0}};
  for (const auto &d : degenerate) {
    WellState a = fixed_state(), b = fixed_state();
    EXPECT_EQ(well_gaussian_window(&a, d.mean, d.deviation), d.result) << d.mean << " " << d.deviation;
    well_next(&b);
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
  }
  // Far from the window the inversion meets p = 0 or an infinity: the result is an edge.
  for (uint32_t w : {0u, 1u, 0x80000000u, 0xffffffffu}) {
    WellState a = state_giving(w);
    const double v = well_gaussian_window(&a, 0.9, 0.001);
    EXPECT_TRUE(v >= 0 && v <= 1) << w << " " << v;
    a = state_giving(w);
    const double far = well_gaussian_window(&a, 40.0, 0.1);
    EXPECT_TRUE(far >= 0 && far <= 1) << w << " " << far;
  }
}

TEST(WellRandom, SeedingFillsTheRingAndNeverLeavesItZero) {
  WellState a, b;
  std::memset(&a, 0, sizeof a);
  std::memset(&b, 0, sizeof b);
  a.index = b.index = 17;
  well_seed(&a);
  well_seed(&b);
  EXPECT_EQ(a.index, 0);
  EXPECT_NE(std::memcmp(a.words, b.words, sizeof a.words), 0);

  // The source failing: a fallback seed, different each time and never all zero.
  loom_random_set_failing(1);
  WellState c{}, d{};
  well_seed(&c);
  well_seed(&d);
  loom_random_set_failing(0);
  const WellState zero{};
  EXPECT_NE(std::memcmp(c.words, zero.words, sizeof c.words), 0);
  EXPECT_NE(std::memcmp(c.words, d.words, sizeof c.words), 0);
  EXPECT_NE(well_next(&c), well_next(&c));

  // A seeded stream gives the 128 bytes in order, little-endian words.
  loom_random_set_seed(42);
  unsigned char bytes[128];
  loom_random_bytes(bytes, sizeof bytes);
  loom_random_set_seed(42);
  WellState e{};
  well_seed(&e);
  loom_random_clear_seed();
  EXPECT_EQ(e.words[0], uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                            uint32_t(bytes[3]) << 24);
  EXPECT_EQ(e.words[31], uint32_t(bytes[124]) | uint32_t(bytes[125]) << 8 | uint32_t(bytes[126]) << 16 |
                             uint32_t(bytes[127]) << 24);
}

TEST(R15, ValuesAreFifteenBitsAndPicksStayInRange) {
  R15Source s;
  r15_seed(&s);
  std::set<uint32_t> high;
  bool sawZeroPick = false, sawLastPick = false;
  for (int k = 0; k < 100000; ++k) {
    const uint32_t v = r15_next(&s);
    ASSERT_LE(v, 32767u);
    high.insert(v >> 12);
    const long pick = r15_pick(&s, 256);
    ASSERT_GE(pick, 0);
    ASSERT_LT(pick, 256);
    sawZeroPick |= pick == 0, sawLastPick |= pick == 255;
    const double closed = r15_unit_closed(&s), open = r15_unit_open(&s);
    ASSERT_TRUE(closed >= 0 && closed <= 1 && open >= 0 && open < 1);
  }
  EXPECT_EQ(high.size(), 8u);  // the top bits vary: values reach the whole range
  EXPECT_TRUE(sawZeroPick && sawLastPick);

  // Two sources seeded one after the other draw differently; a failing source still seeds.
  R15Source a, b;
  loom_random_set_failing(1);
  r15_seed(&a);
  r15_seed(&b);
  loom_random_set_failing(0);
  std::vector<uint32_t> va, vb;
  for (int k = 0; k < 8; ++k) va.push_back(r15_next(&a)), vb.push_back(r15_next(&b));
  EXPECT_NE(va, vb);
}

TEST(CombSort, SortsAscendingAndMovesParallelArraysTogether) {
  const std::vector<std::vector<float>> inputs = {
      {},
      {1},
      {2, 1},
      {3, 1, 2},
      {5, 5, 5},
      {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, -1, -2, -3, -4},
      {0.5f, 0.1f, 0.3f, 0.1f, 0.9f, 0.2f, 0.7f, 0.7f, 0.0f, 1.0f, 0.4f, 0.6f, 0.8f, 0.3f, 0.2f, 0.5f}};
  for (std::vector<float> values : inputs) {
    std::vector<float> expected = values;
    std::sort(expected.begin(), expected.end());
    comb_sort(values.data(), long(values.size()));
    EXPECT_EQ(values, expected);
  }
  // Distances with identifiers alongside: equal distances keep an order fixed by the gaps.
  double distance[] = {0.3, 0.1, 0.3, 0.2, 0.1};
  long id[] = {10, 11, 12, 13, 14};
  comb_sort(
      5, [&](long i, long j) { return distance[i] < distance[j]; },
      [&](long i, long j) {
        std::swap(distance[i], distance[j]);
        std::swap(id[i], id[j]);
      });
  const double sortedDistance[] = {0.1, 0.1, 0.2, 0.3, 0.3};
  const long sortedId[] = {11, 14, 13, 10, 12};
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(distance[k], sortedDistance[k]);
    EXPECT_EQ(id[k], sortedId[k]) << k;
  }
}

}  // namespace
