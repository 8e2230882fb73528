// The built-in signal objects: sig~, phasor~, cycle~, and the dac~ and adc~ buses.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "harness.h"
#include "runtime.h"

using loom::test::Harness;

namespace {

TEST(BuiltinSignal, SigGivesItsValueOrPassesItsInput) {
  Harness h;
  t_object *constant = h.make("sig~ 0.5");
  t_object *pass = h.make("sig~ 9");
  // The feed holds its last value once it runs out, which is why sample 7 is still -1. The
  // connected signal replaces the argument 9 altogether.
  h.feed(pass, 0, {0.25f, -1.0f});
  const auto &a = h.probe(constant, 0);
  const auto &b = h.probe(pass, 0);
  h.dsp(4);
  h.tick();
  h.send(constant, 0, "float 0.75");
  // Both messages arrive between two vectors, so the later one wins and 0.75 is never heard.
  h.send(constant, 0, "int 2");
  h.tick();
  EXPECT_EQ(a, (std::vector<float>{0.5f, 0.5f, 0.5f, 0.5f, 2.0f, 2.0f, 2.0f, 2.0f}));
  ASSERT_EQ(b.size(), 8u);
  EXPECT_EQ(b[0], 0.25f);
  EXPECT_EQ(b[1], -1.0f);
  EXPECT_EQ(b[7], -1.0f);
}

TEST(BuiltinSignal, PhasorRampsFromZeroAndTakesAPhase) {
  Harness h;
  t_object *x = h.make("phasor~ 5000");
  const auto &out = h.probe(x, 0);
  // 5000 Hz at 40000 samples a second is 0.125 of a turn per sample, so 8 samples make one full
  // ramp. These steps are exact in binary, which allows comparing with ==.
  h.dsp(8, 40000);
  h.tick();
  EXPECT_EQ(out, (std::vector<float>{0, 0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.75f, 0.875f}));
  h.send(x, 1, "float 0.5");
  // The step becomes -10000 / 40000 = -0.25. From phase 0.5 the ramp falls to 0.25 and 0, and the
  // next value, -0.25, wraps to 0.75.
  h.send(x, 0, "float -10000");
  h.tick();
  EXPECT_EQ(std::vector<float>(out.begin() + 8, out.begin() + 12),
            (std::vector<float>{0.5f, 0.25f, 0, 0.75f}));
}

// At a signal frequency and at a number (whose step and offset are kept between vectors).
TEST(BuiltinSignal, CycleIsTheCosineOfItsPhaseAndTakesAnOffset) {
  for (bool signal : {true, false}) {
    SCOPED_TRACE(signal ? "signal frequency" : "number frequency");
    Harness h;
    t_object *x = h.make(signal ? "cycle~" : "cycle~ 11025");
    if (signal) h.feed(x, 0, {11025.0f});
    const auto &out = h.probe(x, 0);
    h.dsp(16, 44100);
    h.tick();
    const float want[] = {1, 0, -1, 0, 1, 0, -1, 0};
    ASSERT_EQ(out.size(), 16u);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(out[i], want[i % 8], 1e-6) << i;
    h.send(x, 1, "float 0.25");  // a quarter turn on
    h.tick();
    EXPECT_NEAR(out[16], 0.0f, 1e-6);
    EXPECT_NEAR(out[17], -1.0f, 1e-6);
  }
}

// cycle~ reads a 512-point cosine table with linear interpolation: against the exact cosine
// its error stays below the table's bound (2 pi / 512)^2 / 8 = 1.9e-5, its level is the
// cosine's and its frequency holds over a second, at a constant and at a signal frequency.
TEST(BuiltinSignal, CycleKeepsItsFrequencyAndLevelWithinTheTablesError) {
  for (bool signal : {false, true}) {
    SCOPED_TRACE(signal ? "signal frequency" : "number frequency");
    Harness h;
    t_object *x = h.make(signal ? "cycle~" : "cycle~ 997");
    if (signal) h.feed(x, 0, {997.0f});
    const auto &out = h.probe(x, 0);
    h.dsp(64, 44100);
    // The division drops the remainder: 689 vectors of 64 give 44096 samples, slightly less than a
    // second.
    h.tick(44100 / 64);
    ASSERT_EQ(out.size(), 44096u);
    double worst = 0, power = 0;
    long rises = 0;
    for (size_t i = 0; i < out.size(); ++i) {
      // Whole turns are removed before the cosine is taken, so the reference does not lose
      // precision as the argument grows.
      const double turns = std::fmod(997.0 * static_cast<double>(i) / 44100.0, 1.0);
      worst = std::max(worst, std::fabs(out[i] - std::cos(2.0 * M_PI * turns)));
      power += double(out[i]) * out[i];
      // Each cycle crosses zero upwards once, so counting these crossings measures the frequency.
      if (i > 0 && out[i - 1] < 0 && out[i] >= 0) ++rises;
    }
    EXPECT_LT(worst, 1.9e-5);
    EXPECT_GT(worst, 1e-6);  // a table, not the library's cosine
    EXPECT_NEAR(std::sqrt(power / double(out.size())), M_SQRT1_2, 1e-4);
    EXPECT_NEAR(rises, 997 * 44096 / 44100, 1);
  }
}

TEST(BuiltinSignal, DacSumsIntoItsChannelsAndAdcPlaysTheInput) {
  Harness h;
  t_object *half = h.make("sig~ 0.5");
  t_object *quarter = h.make("sig~ 0.25");
  t_object *dacA = h.make("dac~ 3");
  t_object *dacB = h.make("dac~ 3 1");
  t_object *adc = h.make("adc~ 2");
  h.connect(half, 0, dacA, 0);
  h.connect(quarter, 0, dacB, 0);
  h.connect(half, 0, dacB, 1);
  EXPECT_EQ(loom::rt::dac_channel_count(), 3);
  const std::vector<float> input{1, 2, 3};
  loom::rt::set_adc_input(2, input.data(), 3);
  const auto &in = h.probe(adc, 0);
  h.dsp(4);
  h.tick();
  ASSERT_NE(loom::rt::dac_bus(3), nullptr);
  EXPECT_EQ(loom::rt::dac_bus(3)[3], 0.75f);
  EXPECT_EQ(loom::rt::dac_bus(1)[0], 0.5f);
  EXPECT_EQ(loom::rt::dac_bus(2)[0], 0.0f);
  EXPECT_EQ(loom::rt::dac_bus(4), nullptr);
  EXPECT_EQ(in, (std::vector<float>{1, 2, 3, 0}));
  loom::rt::set_adc_input(2, nullptr, 0);
}

TEST(BuiltinSignal, DacRefusesChannelsOutOfRange) {
  Harness h;
  // Bad arguments are each reported but do not stop the object from being made.
  ASSERT_NE(h.make("dac~ 0 2000 foo"), nullptr);
  EXPECT_TRUE(h.logHas("dac~: channel 0 out of range (1 to 1024)"));
  EXPECT_TRUE(h.logHas("dac~: channel 2000 out of range (1 to 1024)"));
  EXPECT_TRUE(h.logHas("dac~: channel foo is not a number"));
  EXPECT_EQ(loom::rt::dac_channel_count(), 2);  // nothing usable: channels 1 and 2
}

}  // namespace
