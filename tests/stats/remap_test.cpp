// remap and remap~: the conversion types, clipping, parameter faults, lists, and the signal
// object's vector and per-sample routines.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "harness.h"

using loom::test::assistText;
using loom::test::Harness;

namespace {

// The float the watched outlet last printed ("float 0.5").
double last_float(const std::vector<std::string> &seen) {
  EXPECT_FALSE(seen.empty());
  if (seen.empty()) return NAN;
  const std::string &line = seen.back();
  EXPECT_EQ(line.rfind("float ", 0), 0u) << line;
  return std::stod(line.substr(6));
}

// One conversion: the parameters, an input and the value it maps to.
struct Conversion {
  const char *params;
  double in, out;
};

const Conversion kConversions[] = {
    {"scale 0 127 0 1", 63.5, 0.5},
    {"scale 0 127 0 1", 200, 1.0},
    {"scale 0 127 0 1", -5, 0.0},
    {"Scale 0 10 100 200", 2.5, 125},
    {"scale 5 5 0 1", 7, 0.0},
    {"scale 5 5 0 1", 3, 0.0},
    {"log 0 1 20 20000", 0.5, 632.456},
    {"Log 0 1 20 20000", 1, 20000},
    {"amp 0 1 -60 0", 0, 0.001},
    {"Amp 0 1 -60 0", 1, 1.0},
    {"amp 0 1 -60 0", 0.5, 0.0316228},
    {"pitch 0 1 0 12", 0.5, 1.41421},
    {"Pitch 0 12 -12 0", 6, 0.707107},
    {"exp 1 100 0 1", 10, 0.5},
    {"Exp 1 100 0 1", 0.5, 0.0},
    {"iamp -60 0 0 1", 0.001, 0.0},
    {"iAmp -60 0 0 1", 0.0316228, 0.5},
    {"ipitch 0 12 0 1", 1.41421, 0.5},
    {"iPitch 0 12 0 1", 4, 1.0},
    // An output range given high to low maps in reverse.
    {"scale 0 1 1 0", 0.25, 0.75},
    {"log 0 1 1000 10", 0.5, 100},
};

TEST(Remap, ConvertsEveryTypeAndClipsToTheOutputRange) {
  for (const Conversion &c : kConversions) {
    Harness h;
    t_object *x = h.make("remap");
    const std::vector<std::string> &seen = h.watch(x, 0);
    h.send(x, 0, c.params);
    h.send(x, 0, "float " + std::to_string(c.in));
    EXPECT_NEAR(last_float(seen), c.out, 1e-5 * std::fabs(c.out) + 1e-6) << c.params << " " << c.in;
    // The same set up as creation arguments.
    t_object *y = h.make(std::string("remap ") + c.params);
    const std::vector<std::string> &seen_y = h.watch(y, 0);
    h.send(y, 0, "float " + std::to_string(c.in));
    EXPECT_NEAR(last_float(seen_y), c.out, 1e-5 * std::fabs(c.out) + 1e-6) << c.params << " as arguments";
  }
}

TEST(Remap, PassesNumbersThroughUntilSetAndAfterNone) {
  Harness h;
  t_object *x = h.make("remap");
  const std::vector<std::string> &seen = h.watch(x, 0);
  h.send(x, 0, "float 3.5");
  h.send(x, 0, "int 200");
  h.send(x, 0, "scale 0 127 0 1");
  h.send(x, 0, "int 200");
  h.send(x, 0, "none 1 2 3 4");
  h.send(x, 0, "float -7");
  EXPECT_EQ(seen, (std::vector<std::string>{"float 3.5", "float 200", "float 1", "float -7"}));
  t_object *y = h.make("remap None");
  const std::vector<std::string> &seen_y = h.watch(y, 0);
  h.send(y, 0, "float 1234");
  EXPECT_EQ(seen_y, (std::vector<std::string>{"float 1234"}));
}

// Faults are reported and leave the parameters as they were ("scale 0 10 0 1" throughout).
TEST(Remap, ReportsBadParameterMessagesAndKeepsTheParameters) {
  struct Fault {
    const char *message;
    const char *report;
  };
  const Fault faults[] = {
      {"scale 0 127 0", "error: remap: not enough values for parameter change"},
      {"log", "error: remap: not enough values for parameter change"},
      {"scale 0 foo 0 1", "error: remap: parameter values must be numbers"},
      {"log 0 1 0 100", "error: remap: log needs its output bounds above zero"},
      {"exp -1 1 0 100", "error: remap: exp needs its input bounds above zero"},
  };
  for (const Fault &f : faults) {
    Harness h;
    t_object *x = h.make("remap scale 0 10 0 1");
    const std::vector<std::string> &seen = h.watch(x, 0);
    h.send(x, 0, f.message);
    EXPECT_TRUE(h.logHas(f.report)) << f.message;
    h.send(x, 0, "float 5");
    EXPECT_EQ(seen.back(), "float 0.5") << f.message;
  }
}

TEST(Remap, AnUnknownTypeIsReportedAndScalesLinearly) {
  Harness h;
  t_object *x = h.make("remap");
  const std::vector<std::string> &seen = h.watch(x, 0);
  h.send(x, 0, "stretch 0 10 0 100");
  EXPECT_TRUE(h.logHas("error: remap: unknown conversion type - defaulting to scale"));
  h.send(x, 0, "float 2.5");
  EXPECT_EQ(seen.back(), "float 25");
}

// Short creation arguments are reported; five or more that do not start with a type name are
// ignored without a word. Either way the object passes values through.
TEST(Remap, ReportsShortCreationArgumentsIgnoresUntypedOnesAndStartsPassingThrough) {
  for (const char *box : {"remap scale 0 1 2", "remap 5", "remap log 1 2 3", "remap 1 2 3 4 5"}) {
    Harness h;
    t_object *x = h.make(box);
    ASSERT_NE(x, nullptr) << box;
    if (std::string(box) == "remap 1 2 3 4 5")
      EXPECT_TRUE(h.log().empty()) << box;
    else
      EXPECT_TRUE(h.logHas("error: remap: not enough arguments for parameter set up")) << box;
    const std::vector<std::string> &seen = h.watch(x, 0);
    h.send(x, 0, "float 42");
    EXPECT_EQ(seen.back(), "float 42") << box;
  }
}

std::string list_message(long n, double step) {
  std::string text = "list";
  for (long i = 0; i < n; ++i) text += " " + std::to_string(double(i) * step);
  return text;
}

TEST(Remap, ConvertsListsOfUpTo4096Values) {
  Harness h;
  t_object *x = h.make("remap scale 0 4 0 1");
  const std::vector<std::string> &seen = h.watch(x, 0);
  h.send(x, 0, "list 0 1 2 4 8");
  EXPECT_EQ(seen.back(), "list 0 0.25 0.5 1 1");
  h.send(x, 0, "list");
  EXPECT_EQ(seen.back(), "list");

  for (long n : {4096L, 4100L}) {
    h.clearLog();
    h.send(x, 0, list_message(n, 0.001));
    const std::string &out = seen.back();
    long values = 0;
    for (char ch : out) values += ch == ' ';
    EXPECT_EQ(values, 4096) << n;
    EXPECT_EQ(out.substr(out.rfind(' ') + 1), "1") << n;  // 4.095 clipped to the high bound
    EXPECT_EQ(h.logHas("error: remap: a list of 4100 values is cut to its first 4096"), n == 4100);
  }
}

TEST(Remap, AssistTexts) {
  Harness h;
  for (auto [box, in, out] :
       {std::tuple{"remap", "Input / Parameters", "Scaled Output"},
        std::tuple{"remap~", "(signal) Input / (message) Parameters", "(signal) Scaled Output"}}) {
    t_object *x = h.make(box);
    EXPECT_EQ(assistText(x, ASSIST_INLET, 0), in);
    EXPECT_EQ(assistText(x, ASSIST_OUTLET, 0), out);
  }
}

// ---- remap~ ---------------------------------------------------------------------------------------

// A sweep over every conversion type, through remap~ at a vector size and with or without
// SSE2, against remap's double-precision conversion of the same inputs.
std::vector<float> render_signal(const std::string &params, const std::vector<float> &in, long vector_size,
                                 bool sse2) {
  loom_sse2_set_disabled(sse2 ? 0 : 1);
  Harness h;
  t_object *x = h.make("remap~ " + params);
  h.feed(x, 0, in);
  const std::vector<float> &out = h.probe(x, 0);
  h.dsp(vector_size);
  h.tick(long(in.size() + size_t(vector_size) - 1) / vector_size);
  loom_sse2_set_disabled(0);
  return std::vector<float>(out.begin(), out.begin() + long(in.size()));
}

std::vector<double> convert_messages(const std::string &params, const std::vector<float> &in) {
  Harness h;
  t_object *x = h.make("remap " + params);
  const std::vector<std::string> &seen = h.watch(x, 0);
  std::vector<double> out;
  for (float v : in) {
    t_atom a;
    atom_setfloat(&a, v);
    typedmess(x, gensym("float"), 1, &a);
    out.push_back(last_float(seen));
  }
  return out;
}

TEST(RemapSignal, EveryRoutineFollowsTheMessageConversion) {
  const char *params[] = {"none",           "scale 0 127 -1 1",  "log 0 1 20 20000",
                          "amp 0 1 -60 0",  "pitch 0 1 -24 24",  "exp 20 20000 0 1",
                          "iamp -60 0 0 1", "ipitch -24 24 0 1", "scale 0 1 1 0"};
  std::vector<float> in;
  for (int i = -40; i <= 200; ++i) in.push_back(float(i) * 0.75f);
  for (float v : {0.001f, 0.5f, 1.0f, 20.0f, 1000.0f, 25000.0f, 1e-30f}) in.push_back(v);
  struct Routine {
    long vector_size;
    bool sse2;
  };
  // 64 and 10 take the vector routine (10: with a per-sample remainder); 4 and no SSE2 the
  // per-sample one.
  for (const char *p : params) {
    const std::vector<double> want = convert_messages(p, in);
    for (Routine r : {Routine{64, true}, Routine{10, true}, Routine{4, true}, Routine{64, false}}) {
      const std::vector<float> got = render_signal(p, in, r.vector_size, r.sse2);
      ASSERT_EQ(got.size(), in.size());
      for (size_t i = 0; i < in.size(); ++i)
        ASSERT_NEAR(got[i], want[i], 2e-5 * std::fabs(want[i]) + 1e-6)
            << p << " vector size " << r.vector_size << (r.sse2 ? "" : " without SSE2") << " input " << in[i];
    }
  }
}

// A NaN input gives the high bound; curve-3 inputs at or below zero read as the smallest
// normal float, so they give a bound too, on both routines.
TEST(RemapSignal, InputsOutsideTheDomainGiveABoundOnEveryRoutine) {
  const float nan = std::nanf("");
  for (bool sse2 : {true, false}) {
    const std::vector<float> lin = render_signal("scale 0 1 0 10", {nan, 0.5f}, 64, sse2);
    EXPECT_EQ(lin[0], 10.0f);
    EXPECT_EQ(lin[1], 5.0f);
    const std::vector<float> ex = render_signal("exp 1 100 0 1", {0.0f, -5.0f, nan, 10.0f}, 64, sse2);
    EXPECT_EQ(ex[0], 0.0f);
    EXPECT_EQ(ex[1], 0.0f);
    EXPECT_EQ(ex[2], 0.0f);
    EXPECT_NEAR(ex[3], 0.5f, 1e-6);
  }
}

TEST(RemapSignal, EveryMessageIsAParameterMessage) {
  Harness h;
  t_object *x = h.make("remap~");
  h.send(x, 0, "scale 0 1");
  EXPECT_TRUE(h.logHas("error: remap~: not enough values for parameter change"));
  h.send(x, 0, "float 0.5");  // a number is not converted: a parameter message too short to apply
  EXPECT_EQ(h.log().back(), "error: remap~: not enough values for parameter change");
  h.send(x, 0, "warp 0 1 0 2");
  EXPECT_TRUE(h.logHas("error: remap~: unknown conversion type - defaulting to scale"));
  h.feed(x, 0, {0.25f});
  const std::vector<float> &out = h.probe(x, 0);
  h.dsp(64);
  h.tick();
  EXPECT_EQ(out.back(), 0.5f);
  Harness g;
  g.make("remap~ log 1 2");
  EXPECT_TRUE(g.logHas("error: remap: not enough arguments for parameter set up"));
}

}  // namespace
