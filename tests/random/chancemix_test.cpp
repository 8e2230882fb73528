// chancemix and chancemix~: triggers, the mixture's parameters and its weights.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"
#include "random_fixture.h"

namespace loom::test {
namespace {

bool is_uniform_value(double v) { return v >= 0.0 && v < 1.0; }

// A trigger below 1 (NaN included) gives 0, 1 up to 2 a uniform value, 2 or more a mixture draw;
// a huge trigger is compared as a float and stays huge.
TEST(ChancemixSignal, TriggersChooseSilenceUniformOrMixture) {
  FixedSeed seed(11);
  Harness h;
  t_object *x = h.make("chancemix~ 5");
  ASSERT_NE(x, nullptr);
  h.send(x, 0, "list 0.2 0 1");  // the mixture is always 0.2
  const std::vector<float> triggers = {0, 0.99f, -3, NAN, -1e10f, 1, 1.5f, 1.999f, 2, 2.7f, 1e10f, 3};
  h.feed(x, 0, triggers);
  const std::vector<float> &out = h.probe(x, 0);
  h.dsp(16);
  h.tick();
  ASSERT_GE(out.size(), triggers.size());
  for (int i = 0; i < 5; ++i) EXPECT_EQ(out[i], 0.0f) << i;
  for (int i = 5; i < 8; ++i) EXPECT_TRUE(is_uniform_value(out[i])) << i << " " << out[i];
  for (size_t i = 8; i < triggers.size(); ++i) EXPECT_FLOAT_EQ(out[i], 0.2f) << i;
}

// Parameters sent while processing apply from the next vector; a constant 1 gives noise that
// covers 0..1.
TEST(ChancemixSignal, NewParametersApplyFromTheNextVector) {
  Harness h;
  t_object *x = h.make("chancemix~");
  h.feed(x, 0, {2});
  const std::vector<float> &out = h.probe(x, 0);
  h.dsp(8);
  h.send(x, 0, "list 0.7 0 1");
  h.tick();
  h.send(x, 0, "list 0.1 0 1 0.1 0 1");
  h.tick();
  h.send(x, 0, "list 0.5 0 1e999");  // refused: the table stays
  h.tick();
  ASSERT_EQ(out.size(), 24u);
  for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(out[i], 0.7f);
  for (int i = 8; i < 24; ++i) EXPECT_FLOAT_EQ(out[i], 0.1f);
  EXPECT_EQ(h.log(), std::vector<std::string>{
                         "error: chancemix~: deviations and weights must be finite; the list is ignored"});
  EXPECT_EQ(assistText(x, ASSIST_INLET, 0), "Triggers / Parameters");
  EXPECT_EQ(assistText(x, ASSIST_OUTLET, 0), "Random Vals Out");
}

// Lists sent from another thread while vectors are computed: each vector draws from one whole
// table, never from one half-written.
TEST(ChancemixSignal, ListsFromAnotherThreadApplyWholeAtAVectorsStart) {
  Harness h;
  t_object *x = h.make("chancemix~");
  h.feed(x, 0, {2});
  const std::vector<float> &out = h.probe(x, 0);
  h.dsp(16);
  h.send(x, 0, "list 0.2 0 1");
  h.tick();
  std::atomic<bool> done{false};
  std::thread sender([&] {
    t_atom one[3], two[6];
    for (int k = 0; k < 6; ++k) atom_setfloat(&two[k], k % 3 == 0 ? 0.8 : k % 3 == 1 ? 0 : 1);
    for (int k = 0; k < 3; ++k) atom_setfloat(&one[k], k == 0 ? 0.2 : k == 1 ? 0 : 1);
    for (int r = 0; r < 2000; ++r) typedmess(x, gensym("list"), r % 2 ? 6 : 3, r % 2 ? two : one);
    done = true;
  });
  while (!done) h.tick();
  sender.join();
  h.tick();
  ASSERT_GE(out.size(), 32u);
  for (size_t v = 0; v + 16 <= out.size(); v += 16) {
    ASSERT_TRUE(out[v] == 0.2f || out[v] == 0.8f) << out[v];
    for (size_t i = v; i < v + 16; ++i) ASSERT_EQ(out[i], out[v]) << i;
  }
  EXPECT_FLOAT_EQ(out.back(), 0.8f);
}

TEST(ChancemixSignal, ConstantOneGivesNoiseOverZeroToOne) {
  FixedSeed seed(12);
  Harness h;
  t_object *x = h.make("chancemix~");
  h.feed(x, 0, {1});
  const std::vector<float> &out = h.probe(x, 0);
  h.dsp(64);
  h.tick(64);
  int low = 0;
  for (float v : out) {
    ASSERT_TRUE(is_uniform_value(v)) << v;
    low += v < 0.5f;
  }
  EXPECT_NEAR(double(low) / double(out.size()), 0.5, 0.03);
}

// chancemix: "int" below 2 (0 and negative included) sends a uniform value, 2 or more a mixture
// draw; a float is converted with saturation, so 1e10 is a large count, not a negative one.
TEST(Chancemix, IntChoosesUniformOrMixture) {
  Harness h;
  t_object *x = h.make("chancemix");
  const std::vector<std::string> &seen = h.watch(x, 0);
  h.send(x, 0, "list 0.3 0 1");
  for (const char *m : {"int 0", "int -5", "int 1", "float 1.9"}) {
    h.send(x, 0, m);
    EXPECT_TRUE(is_uniform_value(floats(seen).back())) << m;
  }
  for (const char *m : {"int 2", "int 1000", "float 1e10", "float 2.5"}) {
    h.send(x, 0, m);
    EXPECT_FLOAT_EQ(float(floats(seen).back()), 0.3f) << m;
  }
  EXPECT_EQ(assistText(x, ASSIST_INLET, 0), "Triggers / Parameters");
  EXPECT_EQ(assistText(x, ASSIST_OUTLET, 0), "Random Vals Out");
}

std::string repeated(const std::string &triple, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += " " + triple;
  return text;
}

// Each case: a "list", and the value every mixture draw then gives (deviations of 0 make the
// draws exact). A list that is refused says why and leaves the earlier 0.4.
TEST(Chancemix, ListSetsClippedComponents) {
  const std::string noTriple = "error: chancemix: a list of mean, deviation and weight triples is needed",
                    notFinite =
                        "error: chancemix: deviations and weights must be finite; the list is ignored";
  const struct {
    std::string list;
    double value;
    std::string refusal;  // the log line, empty when the list is taken
  } cases[] = {
      {"1.5 0 1", 1.0, ""},                             // a mean above 1 is stored as 1
      {"-0.5 0 1", 0.0, ""},                            // below 0 as 0
      {"0.6 -3 1", 0.6, ""},                            // a negative deviation is 0
      {"0.6 0 1 0.9 7", 0.6, ""},                       // atoms past the last triple are ignored
      {"0.6 0", 0.4, noTriple},                         // no full triple: nothing changes
      {"0.1 0 0 0.9 0 0", 0.9, ""},                     // all weights 0: the last component
      {"0.1 0 0 0.9 0 -2", 0.9, ""},                    // a negative weight counts as 0
      {"0.1 0 1 0.9 0 0", 0.1, ""},                     // a weight of 0 is never chosen
      {repeated("0.3 0 0", 64) + " 0.9 0 1", 0.3, ""},  // at most 64 components
      // An infinite deviation would make every draw 0, an infinite weight would hide its own
      // component behind the next one.
      {"0.6 1e999 1", 0.4, notFinite},
      {"0.1 0 1e999 0.9 0 1", 0.4, notFinite},
      {"0.6 -1e999 1 0.2 0 -1e999", 0.6, ""},               // negative infinities read as 0
      {repeated("0.3 0 0", 64) + " 0.9 1e999 1", 0.3, ""},  // past the 64th: not read
  };
  for (const auto &c : cases) {
    Harness h;
    t_object *x = h.make("chancemix");
    const std::vector<std::string> &seen = h.watch(x, 0);
    h.send(x, 0, "list 0.4 0 1");
    h.send(x, 0, "list " + c.list);
    EXPECT_EQ(h.log(), c.refusal.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.refusal})
        << c.list;
    for (int k = 0; k < 20; ++k) h.send(x, 0, "int 2");
    for (double v : floats(seen)) ASSERT_FLOAT_EQ(float(v), float(c.value)) << c.list;
  }
}

// Weights 1 and 3 make values near 0.8 three times as likely as values near 0.2; each component
// is a normal restricted to 0..1.
TEST(Chancemix, WeightsSetTheChancesOfTheComponents) {
  FixedSeed seed(13);
  Harness h;
  t_object *x = h.make("chancemix");
  const std::vector<std::string> &seen = h.watch(x, 0);
  h.send(x, 0, "list 0.2 0.05 1 0.8 0.05 3");
  const int n = 4000;
  for (int k = 0; k < n; ++k) h.send(x, 0, "int 2");
  int high = 0;
  for (double v : floats(seen)) {
    ASSERT_TRUE(v >= 0 && v <= 1) << v;
    ASSERT_TRUE(std::fabs(v - 0.2) < 0.3 || std::fabs(v - 0.8) < 0.3) << v;
    high += v > 0.5;
  }
  EXPECT_NEAR(double(high) / n, 0.75, 0.04);
}

}  // namespace
}  // namespace loom::test
