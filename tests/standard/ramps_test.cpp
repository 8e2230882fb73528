// line~ and curve~: breakpoints to the sample, lists of segments, the bang at the end, stop and
// pause, and curve~'s bend against its formula.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "harness.h"

using loom::test::Harness;

namespace {

std::vector<float> slice(const std::vector<float> &v, size_t from, size_t n) {
  return std::vector<float>(v.begin() + from, v.begin() + from + n);
}

TEST(Ramps, LineReachesEachTargetOnTheLastSampleOfItsSegment) {
  Harness h;
  t_object *x = h.make("line~ 1");
  const auto &out = h.probe(x, 0);
  const auto &done = h.watch(x, 1);
  h.dsp(4, 4000);  // 4 samples per ms
  h.tick();
  h.send(x, 1, "float 1");
  h.send(x, 0, "float 0");  // 1 -> 0 in 4 samples
  h.tick();
  h.send(x, 0, "list 4 0.5 2 0 8");  // 0 -> 4 in 2 samples, jump to 2, then jump to 8
  h.tick(2);
  EXPECT_EQ(slice(out, 0, 4), (std::vector<float>{1, 1, 1, 1}));
  EXPECT_EQ(slice(out, 4, 4), (std::vector<float>{0.75f, 0.5f, 0.25f, 0}));
  EXPECT_EQ(slice(out, 8, 8), (std::vector<float>{2, 4, 8, 8, 8, 8, 8, 8}));
  h.tick();
  EXPECT_EQ(done, (std::vector<std::string>{"bang", "bang"}));
  // The time inlet is used once: the next number jumps.
  h.send(x, 1, "float 1");
  h.send(x, 0, "float 4");
  h.send(x, 0, "float -4");
  h.tick();
  EXPECT_EQ(slice(out, 20, 4), (std::vector<float>{-4, -4, -4, -4}));
}

TEST(Ramps, LineStopsAndPausesMidRamp) {
  Harness h;
  t_object *x = h.make("line~");
  const auto &out = h.probe(x, 0);
  h.dsp(4, 4000);
  h.send(x, 0, "list 8 2");  // 1 per sample
  h.tick();
  h.send(x, 0, "pause");
  h.tick();
  h.send(x, 0, "resume");
  h.tick();
  h.send(x, 0, "stop");
  h.tick();
  EXPECT_EQ(out, (std::vector<float>{1, 2, 3, 4, 4, 4, 4, 4, 5, 6, 7, 8, 8, 8, 8, 8}));
  h.send(x, 0, "list 1 -5");
  EXPECT_TRUE(h.logHas("error: line~: a ramp time must be 0 or more, not -5; list ignored"));
}

TEST(Ramps, CurveBendsBetweenBreakpoints) {
  for (double c : {0.0, 0.5, -0.7}) {
    Harness h;
    t_object *x = h.make("curve~ 0");
    const auto &out = h.probe(x, 0);
    h.dsp(8, 8000);
    h.send(x, 0, "list 1 1 " + std::to_string(c));
    h.tick();
    const double k = 2 * std::log((1 + c) / (1 - c));
    for (int i = 0; i < 8; ++i) {
      const double p = (i + 1) / 8.0;
      const double want = c == 0 ? p : std::expm1(k * p) / std::expm1(k);
      EXPECT_NEAR(out[i], want, 1e-6) << "curve " << c << " sample " << i;
    }
    EXPECT_EQ(out[3]<0.5f, c> 0) << "curve " << c;
  }
}

}  // namespace
