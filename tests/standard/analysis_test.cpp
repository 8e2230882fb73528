// Analysis and the remaining generators: avg~, average~ in its three modes, edge~, change~,
// sah~, thresh~, count~, train~ and pink~.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "harness.h"

using loom::test::Harness;

namespace {

// Shared input of the first two tests. It repeats values, goes negative and returns to zero twice,
// so the signed, absolute and rms means differ and both directions of an edge occur.
const std::vector<float> kWalk = {0, 0, 1, 3, 3, -2, 0, 0, 5, 5, 4, 0};

TEST(Analysis, SampleBySampleTable) {
  struct Case {
    const char *box;
    std::vector<float> want;
  };
  // At sample 5 the walk falls from 3 to -2: change~ gives the sign of the step, -1, and the
  // two-sample means are (3 - 2) / 2 = 0.5, absolute 2.5 and rms sqrt((9 + 4) / 2). thresh~ turns
  // on at 3 and stays on at 4.
  const std::vector<Case> cases = {
      {"change~", {0, 0, 1, 1, 0, -1, 1, 0, 1, 0, -1, -1}},
      {"thresh~ 1 3", {0, 0, 0, 1, 1, 0, 0, 0, 1, 1, 1, 0}},
      {"average~ 2", {0, 0, 0.5f, 2, 3, 0.5f, -1, 0, 2.5f, 5, 4.5f, 2}},
      {"average~ 2 absolute", {0, 0, 0.5f, 2, 3, 2.5f, 1, 0, 2.5f, 5, 4.5f, 2}},
      {"average~ 2 rms",
       {0, 0, std::sqrt(0.5f), std::sqrt(5.0f), 3, std::sqrt(6.5f), std::sqrt(2.0f), 0, std::sqrt(12.5f), 5,
        std::sqrt(20.5f), std::sqrt(8.0f)}},
  };
  for (const Case &c : cases) {
    Harness h;
    t_object *x = h.make(c.box);
    h.feed(x, 0, kWalk);
    const auto &out = h.probe(x, 0);
    h.dsp(12);
    h.tick();
    ASSERT_EQ(out.size(), c.want.size()) << c.box;
    for (size_t i = 0; i < out.size(); ++i) EXPECT_NEAR(out[i], c.want[i], 1e-6) << c.box << " sample " << i;
  }
}

TEST(Analysis, AvgAndEdgeReportOnTheMessageSide) {
  Harness h;
  t_object *avg = h.make("avg~");
  t_object *edge = h.make("edge~");
  for (t_object *x : {avg, edge}) h.feed(x, 0, kWalk);
  const auto &mean = h.watch(avg, 0);
  // The walk leaves zero at samples 2 and 8 and returns to it at 6 and 11. The step from 3 to -2
  // counts as neither.
  const auto &up = h.watch(edge, 0), &down = h.watch(edge, 1);
  h.dsp(12);
  h.tick();
  h.send(avg, 0, "bang");
  h.send(avg, 0, "bang");  // nothing came in between
  h.tick();
  // avg~ averages magnitudes; the signed sum would be 19. The first bang also clears what was
  // gathered, hence the 0.
  EXPECT_EQ(mean, (std::vector<std::string>{"float 1.9166666", "float 0"}));  // 23 / 12
  EXPECT_EQ(up.size(), 2u);
  EXPECT_EQ(down.size(), 2u);
}

TEST(Analysis, SahHoldsOnEachRiseAboveTheThreshold) {
  Harness h;
  t_object *x = h.make("sah~ 0.5");
  h.feed(x, 0, {1, 2, 3, 4, 5, 6, 7, 8});
  // The second 1 is no new rise, so 2 stays held until 0.6 crosses the threshold at sample 5.
  h.feed(x, 1, {0, 1, 1, 0, 0, 0.6f, 0.2f, 0.9f});
  const auto &out = h.probe(x, 0);
  h.dsp(8);
  h.tick();
  EXPECT_EQ(out, (std::vector<float>{0, 2, 2, 2, 2, 6, 6, 8}));
}

TEST(Analysis, CountCountsWrapsAndRestarts) {
  Harness h;
  t_object *x = h.make("count~ 2 5");
  const auto &out = h.probe(x, 0);
  h.dsp(4);
  h.tick(2);
  h.send(x, 0, "int 10");
  h.tick();
  h.send(x, 0, "stop");
  h.tick();
  h.send(x, 0, "bang");
  h.tick();
  // The limit 5 is never output: 4 wraps to 2. A start of 10 lies beyond it and also begins at 2;
  // stop then repeats the pending 3, and bang restarts from 2.
  EXPECT_EQ(out, (std::vector<float>{2, 3, 4, 2, 3, 4, 2, 3, 2, 3, 4, 2, 3, 3, 3, 3, 2, 3, 4, 2}));
}

TEST(Generators, TrainPulsesAndBangsAtEachStart) {
  Harness h;
  t_object *x = h.make("train~ 2 0.25");  // 8 samples a period at 4000 Hz, 2 of them high
  const auto &out = h.probe(x, 0);
  const auto &starts = h.watch(x, 1);
  h.dsp(16, 4000);
  h.tick();
  h.wait(1);
  EXPECT_EQ(out, (std::vector<float>{1, 1, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(starts.size(), 2u);
}

TEST(Generators, PinkNoiseLosesPowerWithFrequency) {
  Harness h;
  t_object *x = h.make("pink~");
  t_object *low = h.make("onepole~ 200");
  h.connect(x, 0, low, 0);
  const auto &all = h.probe(x, 0), &lows = h.probe(low, 0);
  h.dsp(64);
  h.tick(400);
  double power = 0, lowPower = 0, peak = 0;
  for (size_t i = 0; i < all.size(); ++i) {
    power += double(all[i]) * all[i];
    lowPower += double(lows[i]) * lows[i];
    peak = std::max(peak, double(std::fabs(all[i])));
  }
  // White noise would keep about 200/22050 of its power below 200 Hz; pink keeps far more.
  EXPECT_GT(lowPower / power, 0.15);
  EXPECT_LT(peak, 1.0);
}

}  // namespace
