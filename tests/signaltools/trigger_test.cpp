// pulsegate~ and pulsehold~: spacing across vector boundaries, trigger values, spacing
// messages (including one arriving while a vector is processed), and holds across rebuilds.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"

using loom::test::assistText;
using loom::test::Harness;

namespace {

// The samples of `samples` that carry a trigger (values at `at`, 0 elsewhere; then silence).
std::vector<float> triggers(int samples, const std::vector<int> &at, float value = 1.0f) {
  std::vector<float> t(samples + 1, 0.0f);
  for (int s : at) t[s] = value;
  return t;
}

std::vector<int> nonzero(const std::vector<float> &v) {
  std::vector<int> at;
  for (size_t i = 0; i < v.size(); ++i)
    if (v[i] != 0.0f) at.push_back(int(i));
  return at;
}

TEST(PulseGate, PassesTriggersAtLeastTheSpacingApart) {
  struct Case {
    const char *box;
    std::vector<float> in;
    std::vector<int> passed;
  };
  const Case cases[] = {
      {"pulsegate~ 4", std::vector<float>(24, 1.0f), {0, 4, 8, 12, 16, 20}},
      {"pulsegate~ 4", triggers(16, {0, 3}), {0}},
      {"pulsegate~ 4", triggers(16, {0, 4}), {0, 4}},
      // The spacing runs on across the boundary of the vectors of 8.
      {"pulsegate~ 6", std::vector<float>(24, 1.0f), {0, 6, 12, 18}},
      {"pulsegate~ 3", triggers(24, {6, 7, 8, 9, 10}), {6, 9}},
      {"pulsegate~", std::vector<float>(5, 1.0f), {0, 1, 2, 3, 4}},
      {"pulsegate~ -2", std::vector<float>(5, 1.0f), {0, 1, 2, 3, 4}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.box);
    Harness h;
    t_object *x = h.make(c.box);
    std::vector<float> in = c.in;
    in.push_back(0.0f);
    h.feed(x, 0, in);
    const auto &out = h.probe(x, 0);
    h.dsp(8, 44100);
    h.tick(3);
    EXPECT_EQ(nonzero(out), c.passed);
  }
}

TEST(PulseGate, APassedTriggerKeepsItsValue) {
  Harness h;
  t_object *x = h.make("pulsegate~ 2");
  h.feed(x, 0, {-0.5f, 3.0f, 7.25f, 0.0f});
  const auto &out = h.probe(x, 0);
  h.dsp(8, 44100);
  h.tick();
  EXPECT_EQ(std::vector<float>(out.begin(), out.begin() + 4), (std::vector<float>{-0.5f, 0, 7.25f, 0}));
}

TEST(PulseGate, ANewSpacingAndARebuildClearTheBlockingFromTheNextVector) {
  Harness h;
  t_object *x = h.make("pulsegate~ 1000");
  h.feed(x, 0, {1.0f});
  const auto &out = h.probe(x, 0);
  h.dsp(8, 44100);
  h.tick();
  h.send(x, 0, "int 3");
  h.tick();
  h.send(x, 0, "int 0");  // spacing 1
  h.tick();
  h.send(x, 0, "int 1000");
  h.tick();
  h.dsp(8, 44100);
  h.tick();
  EXPECT_EQ(nonzero(out), (std::vector<int>{0, 8, 11, 14, 16, 17, 18, 19, 20, 21, 22, 23, 24, 32}));
}

// A spacing sent while a vector is being processed must still clear the blocking: the vector
// that starts after "int 1" has returned passes every trigger. Another thread sends it at
// varying moments during the ticks, each round after blocking with a long spacing.
TEST(PulseGate, ASpacingSentDuringAVectorIsNeverLost) {
  Harness h;
  t_object *x = h.make("pulsegate~ 100000");
  h.feed(x, 0, {1.0f});
  const auto &out = h.probe(x, 0);
  h.dsp(64, 44100);
  std::atomic<int> round{-1}, sent{-1};
  std::thread sender([&] {
    t_atom one;
    atom_setlong(&one, 1);
    for (int r = 0; r < 300; ++r) {
      while (round.load() != r) std::this_thread::yield();
      for (int spin = 0; spin < (r * 37) % 2000; ++spin) loom_cpu_pause();
      typedmess(x, gensym("int"), 1, &one);
      sent.store(r);
    }
  });
  std::vector<size_t> checked;
  for (int r = 0; r < 300; ++r) {
    h.send(x, 0, "int 100000");
    h.tick();
    round.store(r);
    while (sent.load() != r) h.tick();
    checked.push_back(out.size());
    h.tick();
  }
  sender.join();
  int lost = 0;
  for (size_t start : checked)
    for (size_t i = start; i < start + 64; ++i) lost += out[i] == 0.0f;
  EXPECT_EQ(lost, 0);
}

TEST(PulseHold, HoldsTheSignalFromEachTriggerOnAndAcrossRebuilds) {
  Harness h;
  t_object *x = h.make("pulsehold~");
  std::vector<float> signal(9);
  for (int i = 0; i < 9; ++i) signal[i] = 0.5f + float(i);
  h.feed(x, 0, signal);
  h.feed(x, 1, triggers(8, {2, 5}));
  const auto &out = h.probe(x, 0);
  h.dsp(4, 44100);
  h.tick(2);
  EXPECT_EQ(out, (std::vector<float>{0, 0, 2.5f, 2.5f, 2.5f, 5.5f, 5.5f, 5.5f}));
  h.dsp(4, 44100);
  h.tick();
  EXPECT_EQ(out.back(), 5.5f);

  Harness every;
  t_object *y = every.make("pulsehold~");
  every.feed(y, 0, signal);
  every.feed(y, 1, {-1.0f});
  const auto &passed = every.probe(y, 0);
  every.dsp(4, 44100);
  every.tick(2);
  EXPECT_EQ(passed, std::vector<float>(signal.begin(), signal.begin() + 8));
}

TEST(TriggerTools, AssistTexts) {
  Harness h;
  t_object *gate = h.make("pulsegate~");
  t_object *hold = h.make("pulsehold~");
  EXPECT_EQ(assistText(gate, ASSIST_INLET, 0), "(signal) Triggers In ");
  EXPECT_EQ(assistText(gate, ASSIST_OUTLET, 0), "(signal) Triggers Out");
  EXPECT_EQ(assistText(hold, ASSIST_INLET, 0), "(signal) Signal To Sample");
  EXPECT_EQ(assistText(hold, ASSIST_INLET, 1), "(signal) Trigger");
  EXPECT_EQ(assistText(hold, ASSIST_INLET, 2), "");
  EXPECT_EQ(assistText(hold, ASSIST_OUTLET, 0), "(signal) Held Values");
}

}  // namespace
