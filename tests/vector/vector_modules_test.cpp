// The vector operator modules through the runtime: loading, the paths "dsp" picks (vector size,
// the SSE2 answer, alignment), the operand patterns, the edge cases of every member, messages,
// and the chain entry's modes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "harness.h"
#include "vector_expectations.h"
#include "vector_members.h"

using loom::test::assistText;
using loom::test::Harness;
using namespace vector_test;

namespace {

// The per-sample path, as on a processor without SSE2, while it lives.
class NoSse2 {
 public:
  // The destructor passes 0 whatever the setting was before, so this is meant to be held one at a
  // time, as render does, and not nested.
  NoSse2() { loom_sse2_set_disabled(1); }
  ~NoSse2() { loom_sse2_set_disabled(0); }
};

// The modes the chain entry leaves set on this thread are put back after each test.
class VectorModule : public ::testing::Test {
 protected:
  // The control word is read before the test body runs, so a test may clear or set modes itself
  // and the next one still starts from the caller's state.
  void SetUp() override { csr_ = loom_getcsr(); }
  void TearDown() override { loom_setcsr(csr_); }

 private:
  t_uint32 csr_ = 0;
};

// How a run is set up: the vector size, and whether the processor reports SSE2.
struct PathSetup {
  // Together with sse2 this decides the path: below four samples there is no full group of four,
  // so sizes 1 and 2 run per sample even with SSE2. Size 7 gives one group of four and a tail of
  // three.
  long vector_size;
  bool sse2;
  const char *what;
};

// The vector path (at 29: sixteen, eight, four lanes and a per-sample tail where the processor
// has them; at 7: four lanes and the tail), and the per-sample path three ways.
constexpr PathSetup kVectorSetups[] = {
    {64, true, "vector size 64"}, {29, true, "vector size 29"}, {7, true, "vector size 7"}};
// Order matters here: check_member_paths takes the first entry as the reference for all other
// runs, and its failure text calls that entry "without SSE2".
constexpr PathSetup kPerSampleSetups[] = {
    {64, false, "without SSE2"}, {1, true, "vector size 1"}, {2, true, "vector size 2"}};

// Feeds the given inlets (an empty list leaves an inlet unconnected) and returns the first
// `samples` output samples.
std::vector<float> render(const std::string &box, const std::vector<std::vector<float>> &feeds,
                          size_t samples, const PathSetup &run,
                          const std::function<void(Harness &, t_object *)> &before = {}) {
  // Held by pointer because it is wanted only for some setups, and declared outside the if so that
  // SSE2 stays off through the build and the ticks. Being declared before the harness, it is also
  // destroyed after it.
  std::unique_ptr<NoSse2> off;
  if (!run.sse2) off = std::make_unique<NoSse2>();
  Harness h;
  t_object *x = h.make(box);
  EXPECT_NE(x, nullptr) << box;
  // An ASSERT cannot be used in a function that returns a value, so a failed creation gives an
  // empty result, which the callers' size checks then report.
  if (!x) return {};
  for (size_t i = 0; i < feeds.size(); ++i)
    if (!feeds[i].empty()) h.feed(x, long(i), feeds[i]);
  const std::vector<float> &out = h.probe(x, 0);
  if (before) before(h, x);
  h.dsp(run.vector_size);
  // Rounds up to whole vectors: 1296 samples at vector size 7 take (1296 + 6) / 7 = 186 ticks,
  // which give 1302 samples. The surplus is cut off below.
  h.tick(long((samples + size_t(run.vector_size) - 1) / size_t(run.vector_size)));
  return std::vector<float>(out.begin(), out.begin() + long(std::min(samples, out.size())));
}

// ---- loading ----------------------------------------------------------------------------------

// First in this file, so that it sees every module load: each registers its own class alone
// and posts the banner.
TEST_F(VectorModule, EachModuleLoadsAloneAndPostsItsBanner) {
  std::vector<std::string> names;
  // Expands the member tuple into names in tuple order, so that the inner loop below can look at
  // just the members whose turn has not come.
  std::apply([&](auto... member) { (names.push_back(member.name), ...); }, vector_ops::members);
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string &name = names[i];
    if (class_findbyname(CLASS_BOX, gensym(name.c_str()))) continue;  // loaded by an earlier test
    Harness h;
    ASSERT_NE(h.make(name), nullptr) << name;
    EXPECT_TRUE(h.logHas("post: " + name + " - using vector version by Quillon")) << name;
    // Starts at i + 1 because the members before this one have already been through the loop and
    // are registered by now.
    for (size_t j = i + 1; j < names.size(); ++j)
      EXPECT_EQ(class_findbyname(CLASS_BOX, gensym(names[j].c_str())), nullptr)
          << name << " registered " << names[j];
  }
}

// ---- every member on every path -----------------------------------------------------------------

template <class Op>
void check_member_paths(const std::string &name) {
  // Runs one member on the whole input table under every setup. The run without SSE2 is the
  // reference: the per-sample setups must match it bit for bit, the vector setups only within the
  // member's tolerance.
  const std::vector<float> &table = inputs();
  std::vector<std::vector<float>> feeds;
  if constexpr (Op::operands == 2) {
    // Pairs each of the 36 table values with each other and itself, 1296 samples in all, the
    // second operand changing fastest: sample 37 is table[1] with table[1].
    std::vector<float> a, b;
    for (float l : table)
      for (float r : table) a.push_back(l), b.push_back(r);
    feeds = {a, b};
  } else {
    feeds = {table};
  }
  // Taken only after feeds has been filled, since the reference points into it; assigning to feeds
  // later would leave it dangling.
  const std::vector<float> &first = feeds[0];
  // Only the chosen arm is evaluated, so feeds[1] is not touched for a one-operand member, which
  // has no second list.
  auto input = [&](size_t i) {
    return Op::operands == 2 ? show(feeds[0][i]) + ", " + show(feeds[1][i]) : show(first[i]);
  };
  // Pairs are compared without exception. For one-operand members the inputs where the paths
  // differ by design are left out, and edges() pins many of these down with an expected value per
  // path.
  auto diverges = [&](size_t i) {
    if constexpr (Op::operands == 2)
      return false;
    else
      return Expect<Op>::diverges(first[i]);
  };

  const std::vector<float> reference = render(name, feeds, first.size(), kPerSampleSetups[0]);
  // A failing ASSERT returns from this function only, so the remaining members are still checked.
  ASSERT_EQ(reference.size(), first.size()) << name;
  // The reference setup is run a second time here, which also shows that a run is repeatable.
  // Comparing bytes tells +0 from -0, which == would not; NaNs match whatever their payload.
  for (const PathSetup &run : kPerSampleSetups) {
    const std::vector<float> got = render(name, feeds, first.size(), run);
    for (size_t i = 0; i < got.size(); ++i)
      ASSERT_TRUE(std::memcmp(&got[i], &reference[i], 4) == 0 ||
                  (std::isnan(got[i]) && std::isnan(reference[i])))
          << name << " " << run.what << " " << input(i) << ": " << show(got[i]) << ", without SSE2 "
          << show(reference[i]);
  }
  for (const PathSetup &run : kVectorSetups) {
    const std::vector<float> got = render(name, feeds, first.size(), run);
    ASSERT_EQ(got.size(), reference.size());
    for (size_t i = 0; i < got.size(); ++i) {
      if (diverges(i)) continue;
      // The argument order matters: the relative part of the tolerance is scaled by the second
      // value, the per-sample result.
      ASSERT_TRUE(agrees(got[i], reference[i], Expect<Op>::tolerance))
          << name << " " << run.what << " " << input(i) << ": " << show(got[i]) << ", per sample "
          << show(reference[i]);
    }
  }
}

TEST_F(VectorModule, EveryMemberGivesTheSameValuesOnEveryPath) {
  std::apply(
      [](auto... member) { (check_member_paths<typename decltype(member)::Record>(member.name), ...); },
      vector_ops::members);
}

// ---- edge cases -------------------------------------------------------------------------------

enum class On { AllPaths, VectorPaths, PerSamplePath };

// The length of expected sets how many samples are rendered and compared; left feeds inlet 0 and
// right inlet 1.
struct Edge {
  const char *box;
  std::vector<float> left, right;  // empty: that inlet has no signal
  std::vector<float> expected;
  On on = On::AllPaths;
};

// NaN and infinity are settled first because subtracting equal infinities gives NaN, which would
// fail the bound. For a wanted 880 the bound is 2e-6 * 880 + 1e-6, about 0.00176. +0 and -0 count
// as equal here.
bool close_to(float got, float want) {
  if (std::isnan(want)) return std::isnan(got);
  if (std::isinf(want)) return got == want;
  return std::fabs(double(got) - want) <= 2e-6 * std::fabs(double(want)) + 1e-6;
}

const std::vector<Edge> &edges() {
  // Some values worked out: qln~ of 0 or less gives ten times -ln 10, or -23.0258509. qdec2lin~ of
  // 800 is 10^(800/20) = 10^40, beyond the float range, so the per-sample path gives infinity
  // while the vector path saturates. In qlarger~ and qsmaller~ a NaN in either operand yields the
  // second one, hence 5 when the signal is NaN and the stored operand is 5.
  static const std::vector<Edge> table = {
      // Operand patterns, and the swap of qsubrev~.
      {"qsub~ 1", {}, {0.25f}, {0.75f}},
      {"qsub~ 1", {0.25f}, {}, {-0.75f}},
      {"qsubrev~ 1", {}, {0.25f}, {-0.75f}},
      {"qsubrev~ 1", {0.25f}, {}, {0.75f}},
      {"qsubrev~", {1.0f}, {4.0f}, {3.0f}},
      {"qquot~ 8", {}, {2.0f}, {4.0f}},
      {"qabove~ 1", {}, {0.5f}, {1.0f}},
      // A commutative member's one signal is the first operand, wherever it comes in.
      {"qlarger~ 5", {}, {kNaN}, {5.0f}},
      {"qsmaller~ 5", {kNaN}, {}, {5.0f}},
      // Zero divisors, overflowing products.
      {"qquot~", {1.0f, 0.0f, 5.0f, -3.0f}, {0.0f, 0.0f, -0.0f, 1e-40f}, {0.0f, 0.0f, 0.0f, 0.0f}},
      {"qquot~", {}, {0.0f, -0.0f}, {0.0f, 0.0f}},
      {"qquot~ 0", {3.0f}, {}, {0.0f}},
      {"qmul~", {1e30f, kNaN, kInf, 2.0f}, {1e30f, 1.0f, 1.0f, 3.0f}, {0.0f, 0.0f, 0.0f, 6.0f}},
      // NaN rules.
      {"qlarger~", {kNaN, 2.0f, 1.0f}, {2.0f, kNaN, 3.0f}, {2.0f, kNaN, 3.0f}},
      {"qsmaller~", {kNaN, 2.0f, 1.0f}, {2.0f, kNaN, 3.0f}, {2.0f, kNaN, 1.0f}},
      {"qsame~", {kNaN, 1.0f, 1.0f}, {kNaN, 1.0f, 2.0f}, {0.0f, 1.0f, 0.0f}},
      {"qdiffer~", {kNaN, 1.0f, 1.0f}, {kNaN, 1.0f, 2.0f}, {1.0f, 0.0f, 1.0f}},
      {"qabove~", {kNaN, 2.0f, 1.0f}, {1.0f, 1.0f, 1.0f}, {0.0f, 1.0f, 0.0f}},
      {"qbelow~", {kNaN, 0.0f, 1.0f}, {1.0f, 1.0f, 1.0f}, {0.0f, 1.0f, 0.0f}},
      // qaboveeq~ and qbeloweq~ give 0 for NaN on every path.
      {"qaboveeq~", {kNaN, 1.0f, 2.0f, 0.0f}, {1.0f, kNaN, 1.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 0.0f}},
      {"qbeloweq~", {kNaN, 1.0f, 0.0f, 2.0f}, {1.0f, kNaN, 1.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 0.0f}},
      {"qaboveeq~", {1.0f}, {1.0f}, {1.0f}},
      {"qbeloweq~", {1.0f}, {1.0f}, {1.0f}},
      // A denormal sum is written as 0.
      {"qadd~", {3e-38f}, {-2.9e-38f}, {0.0f}},
      // One-operand members.
      {"qmagn~", {-3.5f, 2.0f}, {}, {3.5f, 2.0f}},
      {"qroot~", {4.0f, -1.0f, kInf, 0.0f}, {}, {2.0f, 0.0f, 0.0f, 0.0f}},
      {"qwhole~",
       {-2.7f, 2.7f, 3e9f, kNaN, -3e9f},
       {},
       {-2.0f, 2.0f, -2147483648.0f, -2147483648.0f, -2147483648.0f}},
      {"qln~", {0.0f, -1.0f, float(M_E)}, {}, {-23.0258509f, -23.0258509f, 1.0f}},
      {"qln~ 10", {100.0f, 0.001f}, {}, {2.0f, -3.0f}},
      {"qln~ 2", {8.0f}, {}, {3.0f}},
      {"qlin2dec~", {1.0f, 0.5f, 10.0f}, {}, {0.0f, -6.0206f, 20.0f}},
      {"qlin2dec~", {0.0f, -1.0f}, {}, {kNaN, kNaN}, On::VectorPaths},
      {"qlin2dec~", {0.0f, -1.0f}, {}, {-kInf, kNaN}, On::PerSamplePath},
      {"qhz2note~", {440.0f, 880.0f}, {}, {69.0f, 81.0f}},
      {"qhz2note~", {0.0f}, {}, {kNaN}, On::VectorPaths},
      {"qhz2note~", {0.0f}, {}, {-kInf}, On::PerSamplePath},
      {"qdec2lin~", {0.0f, 20.0f, -20.0f, -1000.0f}, {}, {1.0f, 10.0f, 0.1f, 0.0f}},
      {"qdec2lin~", {800.0f, kNaN}, {}, {2.40614e38f, 2.40614e38f}, On::VectorPaths},
      {"qdec2lin~", {800.0f}, {}, {kInf}, On::PerSamplePath},
      {"qnote2hz~", {69.0f, 81.0f, 57.0f}, {}, {440.0f, 880.0f, 220.0f}},
      {"qsine~",
       {0.0f, float(M_PI / 2), float(-M_PI / 6), 1000.0f},
       {},
       {0.0f, 1.0f, -0.5f, float(std::sin(1000.0))}},
      {"qcosine~",
       {0.0f, float(M_PI), float(M_PI / 3), -1000.0f},
       {},
       {1.0f, -1.0f, 0.5f, float(std::cos(1000.0))}},
  };
  return table;
}

TEST_F(VectorModule, EdgeCasesGiveTheirValuesOnTheirPaths) {
  for (const Edge &e : edges()) {
    for (const PathSetup &run : {kVectorSetups[0], kVectorSetups[1], kPerSampleSetups[0], kPerSampleSetups[1],
                                 kPerSampleSetups[2]}) {
      // Vector size 7 counts as a vector path although its last three samples are computed per
      // sample. A row marked VectorPaths must therefore keep to four samples or fewer, or its
      // later ones would land in that tail and give the per-sample values.
      const bool vector = run.sse2 && run.vector_size >= 4;
      if ((e.on == On::VectorPaths && !vector) || (e.on == On::PerSamplePath && vector)) continue;
      // For one-operand members the right list is empty, so render never feeds an inlet they do
      // not have.
      const std::vector<float> got = render(e.box, {e.left, e.right}, e.expected.size(), run);
      ASSERT_EQ(got.size(), e.expected.size()) << e.box;
      for (size_t i = 0; i < got.size(); ++i)
        EXPECT_TRUE(close_to(got[i], e.expected[i])) << e.box << " " << run.what << " sample " << i << ": "
                                                     << show(got[i]) << ", expected " << show(e.expected[i]);
    }
  }
}

TEST_F(VectorModule, MagnitudeOfMinusZeroIsPlusZero) {
  for (const PathSetup &run : {kVectorSetups[0], kPerSampleSetups[0]}) {
    const std::vector<float> got = render("qmagn~", {{-0.0f}}, 1, run);
    ASSERT_EQ(got.size(), 1u);
    // Tests the sign bit because -0 == +0 holds, so a row in edges() would pass with either zero.
    EXPECT_FALSE(std::signbit(got[0])) << run.what;
  }
}

// ---- messages and chain building ----------------------------------------------------------------

TEST_F(VectorModule, NumbersSetTheOperandFromTheNextVectorThroughEitherInlet) {
  // The chain is built once and messages arrive between ticks, so the running kernel has to read
  // the operand from the object. With a signal of 3 the vectors are 3 * 2 = 6, 3 * 0.5 = 1.5 and 3
  // * 4 = 12.
  Harness h;
  t_object *x = h.make("qmul~ 2");
  h.feed(x, 0, {3.0f});
  const std::vector<float> &out = h.probe(x, 0);
  h.dsp(64);
  h.tick();
  h.send(x, 0, "float 0.5");
  h.tick();
  h.send(x, 1, "int 4");
  h.tick();
  ASSERT_EQ(out.size(), 192u);
  EXPECT_EQ(out[0], 6.0f);
  EXPECT_EQ(out[63], 6.0f);
  EXPECT_EQ(out[64], 1.5f);
  EXPECT_EQ(out[127], 1.5f);
  EXPECT_EQ(out[128], 12.0f);
}

TEST_F(VectorModule, TheOperandWaitsUntilItsInletLosesItsSignal) {
  Harness h;
  t_object *left = h.make("sig~ 5");
  t_object *right = h.make("sig~ 2");
  t_object *x = h.make("qsub~");
  h.connect(left, 0, x, 0);
  h.connect(right, 0, x, 1);
  const std::vector<float> &out = h.probe(x, 0);
  h.dsp(64);
  h.send(x, 0, "float 10");  // both inlets have signals: not heard
  h.tick();
  // 5 - 2, both from the signals; the 10 just sent is stored but does not show yet.
  EXPECT_EQ(out.back(), 3.0f);
  h.disconnect(right, 0, x, 1);
  // The operand pattern is chosen when the chain is built, so the lost connection takes effect
  // with this second build.
  h.dsp(64);
  h.tick();
  EXPECT_EQ(out.back(), -5.0f);  // 5 - the stored 10
}

TEST_F(VectorModule, NothingRunsWithoutAConnection) {
  Harness h;
  t_object *x = h.make("qadd~ 5");
  const std::vector<float> &out = h.probe(x, 0);
  h.dsp(64);
  h.tick();
  // Without this size check the loop below would pass on an empty output.
  ASSERT_EQ(out.size(), 64u);
  for (float v : out) EXPECT_EQ(v, 0.0f);  // a signal-scalar kernel would have written 5
}

// The SSE2 question costs microseconds on a virtual machine: a chain of a thousand operators,
// compiled twice, must not ask the processor again once the answer is known.
TEST_F(VectorModule, AThousandOperatorsAskTheProcessorNothing) {
  Harness h;
  t_object *prev = h.make("qroot~");
  // The root of 4 is 2, and the 999 multiplications by 1 that follow keep it at 2, so the last
  // sample shows that the signal went through the whole chain.
  h.feed(prev, 0, {4.0f});
  for (int i = 1; i < 1000; ++i) {
    t_object *x = h.make("qmul~ 1");
    h.connect(prev, 0, x, 0);
    prev = x;
  }
  const std::vector<float> &out = h.probe(prev, 0);
  // Makes sure the answer is known before the count is read; otherwise a first query during the
  // build would be counted against the operators.
  loom_has_sse2();
  const unsigned long before = loom_cpuid_issued();
  h.dsp(64);
  h.dsp(64);
  EXPECT_EQ(loom_cpuid_issued(), before);
  h.tick();
  ASSERT_EQ(out.size(), 64u);
  EXPECT_EQ(out.back(), 2.0f);
}

TEST_F(VectorModule, TheChainEntrySetsFlushToZeroAndDenormalsAreZero) {
  // An earlier chain run on this thread may have left the modes set, and the test would then prove
  // nothing. The fixture puts the caller's word back afterwards.
  loom_setcsr(loom_getcsr() & ~(LOOM_CSR_FTZ | LOOM_CSR_DAZ));
  Harness h;
  t_object *x = h.make("qsine~");
  h.feed(x, 0, {0.0f});
  h.dsp(64);
  // Building the chain must leave the modes alone; they change only when the chain runs.
  EXPECT_EQ(loom_getcsr() & (LOOM_CSR_FTZ | LOOM_CSR_DAZ), 0u);
  h.tick();
  EXPECT_EQ(loom_getcsr() & (LOOM_CSR_FTZ | LOOM_CSR_DAZ), LOOM_CSR_FTZ | LOOM_CSR_DAZ);
}

TEST_F(VectorModule, LnTakesItsBaseThroughEitherInletAndRefusesBasesWithoutALogarithm) {
  Harness h;
  t_object *x = h.make("qln~");
  h.feed(x, 0, {100.0f});
  const std::vector<float> &out = h.probe(x, 0);
  h.dsp(64);
  h.tick();
  // The natural logarithm of 100; with base 10 the same input gives 2, so the output shows which
  // base is in force.
  EXPECT_NEAR(out.back(), 4.6051702f, 1e-5);
  h.send(x, 1, "float 10");
  h.tick();
  EXPECT_NEAR(out.back(), 2.0f, 1e-6);
  h.send(x, 0, "int 1");  // no logarithm to base 1: refused, base 10 kept
  h.tick();
  EXPECT_TRUE(h.logHas("error: qln~: no logarithm to base 1"));
  EXPECT_NEAR(out.back(), 2.0f, 1e-6);
  h.send(x, 1, "float -2");
  EXPECT_TRUE(h.logHas("error: qln~: no logarithm to base -2"));
  h.send(x, 1, "float 0");  // 0 selects the natural logarithm again, as at creation
  h.tick();
  EXPECT_NEAR(out.back(), 4.6051702f, 1e-5);
}

TEST_F(VectorModule, AssistTextsNameTheInletsAndTheOutlet) {
  Harness h;
  struct Case {
    const char *box;
    long which, index;
    const char *text;
  };
  // An index past the last inlet, such as 2 for qadd~, is expected to give an empty text. Both
  // inlets of qln~ share the wording of a one-signal member.
  const Case cases[] = {
      {"qadd~", ASSIST_INLET, 0, "(signal, float) In 1"}, {"qadd~", ASSIST_INLET, 1, "(signal, float) In 2"},
      {"qadd~", ASSIST_OUTLET, 0, "(signal) Out"},        {"qadd~", ASSIST_INLET, 2, ""},
      {"qsine~", ASSIST_INLET, 0, "(signal) In"},         {"qln~", ASSIST_INLET, 1, "(signal) In"},
      {"qsine~", ASSIST_OUTLET, 0, "(signal) Out"},
  };
  for (const Case &c : cases) {
    t_object *x = h.make(c.box);
    EXPECT_EQ(assistText(x, c.which, c.index), c.text) << c.box << " " << c.which << " " << c.index;
  }
}

// ---- misaligned vectors -------------------------------------------------------------------------

// A signal object that, in its own "dsp", hands another object's "dsp" its vectors one float
// off their alignment (and five samples shorter, to stay inside them): what a host with
// misaligned vectors would do.
struct Shifter {
  // Must stay the first member: the test casts between the object pointer and Shifter, and the
  // signal setup works on this header.
  t_pxobject ob;
  // Not owned. The test has to set it and operands before the chain is built, because the "dsp"
  // method uses both unchecked.
  t_object *target;
  long operands;
};

t_class *shifter_class() {
  // The function-local static registers the class on the first call only, so the function can be
  // called repeatedly. The class must exist before a harness makes a "test.shift~" box.
  static t_class *c = [] {
    auto create = [](void) -> void * {
      auto *x = static_cast<Shifter *>(object_alloc(class_findbyname(CLASS_BOX, gensym("test.shift~"))));
      z_dsp_setup(&x->ob, 1);
      outlet_new(x, "signal");
      return x;
    };
    auto dsp = [](Shifter *x, t_signal **sp, short *) {
      // With 64 samples the shifted vector covers indices 1 to 59, 59 samples in all: fourteen
      // groups of four and a tail of three. The records are locals, so the target may use them
      // only during this call, while the sample memory they point to outlives it.
      t_signal in = {sp[0]->s_n - 5, sp[0]->s_vec + 1, sp[0]->s_sr};
      t_signal out = {sp[1]->s_n - 5, sp[1]->s_vec + 1, sp[1]->s_sr};
      // The layout for two operands: the one input signal stands in both operand slots, and the
      // counts mark just the first inlet as connected, which selects the signal-scalar pattern.
      t_signal *records[3] = {&in, &in, &out};
      short counts[2] = {1, 0};
      // A one-operand member expects its output directly after its input, so the output record
      // moves into slot 1.
      if (x->operands == 1) records[1] = &out;
      object_method(x->target, gensym("dsp"), records, counts);
    };
    t_class *k =
        class_new("test.shift~", LOOM_METHOD(+create), LOOM_METHOD(z_dsp_free), sizeof(Shifter), nullptr, 0);
    class_addmethod(k, LOOM_METHOD(+dsp), "dsp", A_CANT, 0);
    class_dspinit(k);
    class_register(CLASS_BOX, k);
    return k;
  }();
  return c;
}

TEST_F(VectorModule, MisalignedVectorsArePostedOncePerBuildAndStillComputed) {
  shifter_class();
  struct Case {
    const char *box;
    long operands;
    float in, out;
    bool posts;
  };
  // Expected results are 2 + 1 = 3, sin 0 = 0 and log10 100 = 2. The qln~ row expects the right
  // value but no message.
  const Case cases[] = {
      {"qadd~ 1", 2, 2.0f, 3.0f, true}, {"qsine~", 1, 0.0f, 0.0f, true}, {"qln~ 10", 1, 100.0f, 2.0f, false}};
  for (const Case &c : cases) {
    Harness h;
    t_object *x = h.make(c.box);
    auto *shift = reinterpret_cast<Shifter *>(h.make("test.shift~"));
    ASSERT_NE(shift, nullptr);
    shift->target = x;
    shift->operands = c.operands;
    h.feed(&shift->ob.z_ob, 0, {c.in});
    const std::vector<float> &out = h.probe(&shift->ob.z_ob, 0);
    h.dsp(64);
    // Two vectors are run, so a message posted by each tick and not once by the build would be
    // counted twice.
    h.tick(2);
    // Cuts the arguments off the box text: "qadd~ 1" becomes "qadd~". Without a space find returns
    // npos and the whole text is kept.
    const std::string name = std::string(c.box).substr(0, std::string(c.box).find(' '));
    const std::string misaligned =
        "post: " + name + ": handed a misaligned signal vector - update to Max 5.1.3 or later";
    long posted = 0;
    // Compares whole lines, so other log output is not counted; each match adds 1.
    for (const std::string &line : h.log()) posted += line == misaligned;
    EXPECT_EQ(posted, c.posts ? 1 : 0) << c.box;
    ASSERT_EQ(out.size(), 128u);
    // Checks the second vector, leaving out its index 0 and indices 60 to 63, which the shifted
    // and shortened record does not cover.
    for (long i = 1; i <= 59; ++i) EXPECT_NEAR(out[size_t(64 + i)], c.out, 1e-6) << c.box << " sample " << i;
  }
}

}  // namespace
