// grainclock~: the ramp at 44.1 kHz, its end and idle state, retriggering, the output offset,
// subsample offsets, refused triggers and the high-resolution outlet.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "harness.h"

using loom::test::assistText;
using loom::test::Harness;

namespace {

struct Clock {
  Harness h;
  t_object *x;
  const std::vector<float> *pos, *fine = nullptr, *norm, *trig, *busy;

  // grainclock~ ARGS with these inlet signals (each held at its last value afterwards).
  Clock(const std::string &args, const std::vector<float> &triggers, const std::vector<float> &lengths,
        const std::vector<float> &offsets = {0.0f}, const std::vector<float> &outputOffsets = {0.0f}) {
    x = h.make("grainclock~ " + args);
    h.feed(x, 0, triggers);
    h.feed(x, 1, lengths);
    h.feed(x, 2, offsets);
    h.feed(x, 3, outputOffsets);
    const bool hiRes = !args.empty() && args[0] != '0';
    long k = 0;
    pos = &h.probe(x, k++);
    if (hiRes) fine = &h.probe(x, k++);
    norm = &h.probe(x, k++);
    trig = &h.probe(x, k++);
    busy = &h.probe(x, k++);
    h.dsp(64, 44100);
  }
};

// A trigger on sample `at` of `samples`, then silence.
std::vector<float> trigger_at(std::vector<int> at, int samples) {
  std::vector<float> t(samples + 1, 0.0f);
  for (int s : at) t[s] = 1.0f;
  return t;
}

TEST(GrainClock, RampsOverTheLengthAndHoldsAtItsEnd) {
  Clock c("", trigger_at({3}, 64), {10.0f});
  c.h.tick(10);
  // Idle before the trigger: the end of a ramp of one sample.
  EXPECT_FLOAT_EQ((*c.pos)[0], float(1.0 / 44.1));
  EXPECT_EQ((*c.norm)[0], 1.0f);
  EXPECT_EQ((*c.busy)[0], 0.0f);
  // The trigger's own sample is the first of 441.
  EXPECT_FLOAT_EQ((*c.pos)[3], float(1.0 / 44.1));
  EXPECT_FLOAT_EQ((*c.norm)[3], float(1.0 / 441.0));
  EXPECT_EQ((*c.trig)[3], 1.0f);
  EXPECT_EQ((*c.busy)[3], 1.0f);
  EXPECT_FLOAT_EQ((*c.pos)[3 + 439], float(440.0 / 44.1));
  EXPECT_EQ((*c.busy)[3 + 439], 1.0f);
  for (int s : {3 + 440, 3 + 441, 639}) {
    EXPECT_FLOAT_EQ((*c.pos)[s], 10.0f) << s;
    EXPECT_EQ((*c.norm)[s], 1.0f) << s;
    EXPECT_EQ((*c.busy)[s], 0.0f) << s;
    EXPECT_EQ((*c.trig)[s], 0.0f) << s;
  }
}

TEST(GrainClock, RetriggerDecidesWhetherABusyRampRestarts) {
  for (const char *args : {"0 0", "0 1"}) {
    SCOPED_TRACE(args);
    const bool retrigger = args[2] == '1';
    Clock c(args, trigger_at({0, 100}, 128), {10.0f});
    c.h.tick(2);
    EXPECT_EQ((*c.trig)[100], retrigger ? 1.0f : 0.0f);
    EXPECT_FLOAT_EQ((*c.pos)[100], float((retrigger ? 1.0 : 101.0) / 44.1));
  }
  // Once the ramp has ended a trigger is accepted without retrigger.
  Clock c("", trigger_at({0, 441}, 448), {10.0f});
  c.h.tick(7);
  EXPECT_EQ((*c.trig)[441], 1.0f);
  EXPECT_EQ((*c.busy)[441], 1.0f);
}

TEST(GrainClock, TheOutputOffsetIsLatchedAtTheTrigger) {
  std::vector<float> outputOffsets(1, 500.0f);
  outputOffsets.push_back(-77.0f);  // changes after the trigger do not count until the next one
  Clock c("", trigger_at({0}, 64), {10.0f}, {0.0f}, outputOffsets);
  c.h.tick(8);
  EXPECT_FLOAT_EQ(c.pos->back(), 510.0f);
}

TEST(GrainClock, ASubsampleOffsetStartsTheRampPartWayIn) {
  Clock c("", trigger_at({0}, 64), {10.0f}, {0.5f});
  c.h.tick();
  EXPECT_FLOAT_EQ((*c.pos)[0], float(1.5 / 44.1));
  EXPECT_FLOAT_EQ((*c.pos)[1], float(2.5 / 44.1));
}

TEST(GrainClock, RefusesTriggersWithoutALengthOrWithABadOffset) {
  struct Case {
    const char *what;
    float length, offset;
  };
  const Case cases[] = {{"zero length", 0, 0},
                        {"negative length", -1, 0},
                        {"NaN length", NAN, 0},
                        {"offset 1", 10, 1},
                        {"NaN offset", 10, NAN}};
  for (const Case &k : cases) {
    Clock c("", trigger_at({5}, 64), {k.length}, {k.offset});
    c.h.tick();
    EXPECT_EQ((*c.trig)[5], 0.0f) << k.what;
    EXPECT_EQ((*c.busy)[5], 0.0f) << k.what;
  }
}

TEST(GrainClock, HighResolutionSplitsThePositionIntoAFloatAndItsRemainder) {
  Clock c("1", trigger_at({0}, 64), {1000.0f}, {0.0f}, {123.0f});
  c.h.tick(4);
  bool sawRemainder = false;
  for (size_t s = 0; s < c.pos->size(); ++s) {
    const double p = 123.0 + double(s + 1) / 44.1;
    const float coarse = (*c.pos)[s], fine = (*c.fine)[s];
    EXPECT_EQ(coarse, float(p)) << s;
    EXPECT_LT(std::fabs(fine), std::nextafter(coarse, INFINITY) - coarse) << s;
    EXPECT_NEAR(double(coarse) + double(fine), p, 1e-12) << s;
    sawRemainder = sawRemainder || fine != 0.0f;
  }
  EXPECT_TRUE(sawRemainder);
  // 441 samples of 44.1 per ms are 10 ms exactly: no remainder.
  Clock exact("1", trigger_at({0}, 64), {10.0f});
  exact.h.tick(8);
  EXPECT_EQ(exact.pos->back(), 10.0f);
  EXPECT_EQ(exact.fine->back(), 0.0f);
}

TEST(GrainClock, AssistTextsShiftWithTheFineOutlet) {
  Harness h;
  t_object *plain = h.make("grainclock~");
  t_object *fine = h.make("grainclock~ 1");
  EXPECT_EQ(assistText(plain, ASSIST_INLET, 3), "(signal) Output Offset");
  const char *withFine[] = {"(signal) Position (ms)", "(signal) Position Hi-Res (ms)",
                            "(signal) Normalised Position (0-1)", "(signal) Triggers", "(signal) Busy"};
  for (long i = 0; i < 5; ++i) EXPECT_EQ(assistText(fine, ASSIST_OUTLET, i), withFine[i]);
  EXPECT_EQ(assistText(plain, ASSIST_OUTLET, 1), "(signal) Normalised Position (0-1)");
  EXPECT_EQ(assistText(plain, ASSIST_OUTLET, 3), "(signal) Busy");
}

}  // namespace
