// Max's arithmetic and conversion operators against their formulas, for every way their
// inlets can be fed (two signals, one signal at either side, numbers only), on the packed and
// the per-sample paths and with a vector size that leaves a tail.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "harness.h"

using loom::test::Harness;

namespace {

using Formula = std::function<double(double, double)>;

// The formula works in double and takes the operands in inlet order, even for operators that use
// them the other way round. A tolerance of 0 leaves only the absolute floor in expect_close.
struct Case {
  const char *cls;
  Formula f;         // left, right
  double tolerance;  // relative
};

// fmod keeps the sign of the dividend, so -2.5 by 4 stays -2.5. A zero divisor gives 0 rather than
// NaN.
double mod(double a, double b) { return b == 0 ? 0 : std::fmod(a, b); }

// The table fixes the edge conventions as well as the arithmetic: division by zero gives 0, and
// for the reversed "!/~" the divisor tested is the left operand. Comparisons give 1 or 0.
const std::vector<Case> kBinary = {
    {"+~", [](double a, double b) { return a + b; }, 0},
    {"-~", [](double a, double b) { return a - b; }, 0},
    {"*~", [](double a, double b) { return a * b; }, 0},
    {"/~", [](double a, double b) { return b == 0 ? 0 : a / b; }, 1e-7},
    {"!-~", [](double a, double b) { return b - a; }, 0},
    {"!/~", [](double a, double b) { return a == 0 ? 0 : b / a; }, 1e-7},
    {"%~", mod, 1e-6},
    {"==~", [](double a, double b) { return a == b ? 1 : 0; }, 0},
    {"!=~", [](double a, double b) { return a != b ? 1 : 0; }, 0},
    {">~", [](double a, double b) { return a > b ? 1 : 0; }, 0},
    {"<~", [](double a, double b) { return a < b ? 1 : 0; }, 0},
    {">=~", [](double a, double b) { return a >= b ? 1 : 0; }, 0},
    {"<=~", [](double a, double b) { return a <= b ? 1 : 0; }, 0},
    {"minimum~", [](double a, double b) { return std::min(a, b); }, 0},
    {"maximum~", [](double a, double b) { return std::max(a, b); }, 0},
    {"pow~",
     [](double a, double b) {
       // The left inlet is the exponent: left 3 and right 2 give 8. A power with no real value,
       // such as -1.5 to the 1.5, is NaN in std::pow and must come out as 0.
       double r = std::pow(b, a);
       return std::isfinite(r) ? r : 0;
     },
     1e-6},
    {"log~",
     [](double a, double b) {
       // A negative base or a base of 1 gives 0, and base 0 means the natural logarithm. The input
       // is raised to at least 1e-10, so left -2.5 with base 4 gives log(1e-10) / log(4), about
       // -16.6, instead of NaN.
       if (b < 0 || b == 1) return 0.0;
       const double x = std::max(a, 1e-10);
       return b == 0 ? std::log(x) : std::log(x) / std::log(b);
     },
     1e-6},
    {"round~", [](double a, double b) { return b == 0 ? a : std::round(a / b) * b; }, 1e-6},
};

// The second parameter is there only so that these formulas fit the same type; the unary test
// passes 0 for it.
const std::vector<Case> kUnary = {
    {"abs~", [](double a, double) { return std::fabs(a); }, 0},
    {"sqrt~", [](double a, double) { return a < 0 ? 0 : std::sqrt(a); }, 1e-7},
    {"exp~", [](double a, double) { return std::exp(a); }, 1e-6},
    {"trunc~", [](double a, double) { return std::trunc(a); }, 0},
    {"mtof~", [](double a, double) { return 440 * std::pow(2, (a - 69) / 12); }, 1e-6},
    {"ftom~", [](double a, double) { return 69 + 12 * std::log2(a / 440); }, 1e-5},
    {"dbtoa~", [](double a, double) { return std::pow(10, a / 20); }, 1e-6},
    {"atodb~", [](double a, double) { return 20 * std::log10(a); }, 1e-5},
};

// kLeft and kRight are read in pairs by index, so the positions matter: 0 with 0 reaches the
// zero-divisor rules, 7 with 7 the equal case of the comparisons, and 1.5 with -1.5 the negative
// base of pow~ and log~.
const std::vector<float> kLeft = {3, -2.5f, 0, 7, 1.5f, -7, 100, 0.25f, 2, 64, 5, 9};
const std::vector<float> kRight = {2, 4, 0, 7, -1.5f, 2, 3, 0.5f, 0, 1.5f, 10, 9};
// Values above zero keep the logarithms in ftom~ and atodb~ finite.
const std::vector<float> kPositive = {1, 2.5f, 69, 440, 0.5f, 100, 12, 0.001f, 3, 81, 7, 60};

// Values as the operator's float result would hold them.
void expect_close(const std::string &what, double want, float got, double tolerance) {
  // The expected value is rounded to float first, so that double precision the outlet cannot carry
  // is not counted as error. From 1 upward neighbouring floats are more than 1e-7 apart, so there
  // a tolerance of 0 demands the exact float.
  const double w = double(float(want));
  EXPECT_NEAR(got, w, std::max(1e-7, std::fabs(w) * tolerance)) << what;
}

// Repeats v until n values are filled, or takes just its first n. v must not be empty unless n is
// 0, since the index is taken modulo its size.
std::vector<float> cycle_to(const std::vector<float> &v, size_t n) {
  std::vector<float> out(n);
  for (size_t i = 0; i < n; ++i) out[i] = v[i % v.size()];
  return out;
}

// The parameter true turns the packed path off. TearDown turns it back on whatever the parameter
// was, so the per-sample setting does not carry over into later tests.
class Operators : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { loom_sse2_set_disabled(GetParam() ? 1 : 0); }
  void TearDown() override { loom_sse2_set_disabled(0); }
};

TEST_P(Operators, BinaryOnEveryFeedingPattern) {
  const long n = 7;  // one group of four and a tail of three on the packed path
  const auto left = cycle_to(kLeft, n), right = cycle_to(kRight, n);
  for (const Case &c : kBinary) {
    Harness h;
    // The four objects cover the feeding patterns with different constants: right operand 3, left
    // operand 2, and the pair 5 and 4. For "-~" the last gives 1, so swapped operands would show
    // up as -1.
    t_object *both = h.make(c.cls);
    t_object *leftOnly = h.make(std::string(c.cls) + " 3");
    t_object *rightOnly = h.make(c.cls);
    t_object *none = h.make(std::string(c.cls) + " 4");
    h.feed(both, 0, left);
    h.feed(both, 1, right);
    h.feed(leftOnly, 0, left);
    h.feed(rightOnly, 1, right);
    h.send(rightOnly, 0, "float 2");
    h.send(none, 0, "int 5");
    const auto &a = h.probe(both, 0), &b = h.probe(leftOnly, 0), &r = h.probe(rightOnly, 0),
               &z = h.probe(none, 0);
    h.dsp(n);
    h.tick();
    // The size is asserted first because the loop indexes all four outputs without bounds checks.
    ASSERT_EQ(a.size(), size_t(n)) << c.cls;
    for (long i = 0; i < n; ++i) {
      const std::string at = std::string(c.cls) + " sample " + std::to_string(i);
      expect_close(at + " two signals", c.f(left[i], right[i]), a[i], c.tolerance);
      expect_close(at + " left signal", c.f(left[i], 3), b[i], c.tolerance);
      expect_close(at + " right signal", c.f(2, right[i]), r[i], c.tolerance);
      expect_close(at + " numbers", c.f(5, 4), z[i], c.tolerance);
    }
    // A number at the inlet without a signal changes the operand from the next vector on (the
    // fed inlet holds its last value).
    h.send(leftOnly, 1, "float -3");
    h.tick();
    // b[n] is the first sample of the second vector, where the fed inlet still holds 100, the
    // seventh value of kLeft. For "+~" the result is 100 + -3 = 97.
    expect_close(std::string(c.cls) + " new operand", c.f(left.back(), -3), b[n], c.tolerance);
  }
}

TEST_P(Operators, UnaryFromASignalOrANumber) {
  const long n = 7;
  const auto in = cycle_to(kPositive, n);
  for (const Case &c : kUnary) {
    Harness h;
    t_object *fed = h.make(c.cls);
    t_object *number = h.make(c.cls);
    h.feed(fed, 0, in);
    h.send(number, 0, "float 2.5");
    const auto &a = h.probe(fed, 0), &b = h.probe(number, 0);
    h.dsp(n);
    h.tick();
    for (long i = 0; i < n; ++i) {
      expect_close(std::string(c.cls) + " of " + std::to_string(in[i]), c.f(in[i], 0), a[i], c.tolerance);
      expect_close(std::string(c.cls) + " of a number", c.f(2.5, 0), b[i], c.tolerance);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, Operators, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "PerSample" : "Packed"; });

// A plain TEST does not use the fixture, so from here on each test runs once and without its
// SetUp.
TEST(Operators, ClipHoldsBetweenLimitsFromNumbersOrSignals) {
  Harness h;
  t_object *fixed = h.make("clip~ -1 1");
  t_object *moving = h.make("clip~");
  h.feed(fixed, 0, {-3, -0.5f, 0.5f, 3});
  h.feed(moving, 0, {5, 5, 5, 5});
  h.feed(moving, 2, {1, 2, 6, 7});
  h.send(moving, 1, "float 1.5");
  const auto &a = h.probe(fixed, 0), &b = h.probe(moving, 0);
  h.dsp(4);
  h.tick();
  EXPECT_EQ(a, (std::vector<float>{-1, -0.5f, 0.5f, 1}));
  // Where the limits cross, the upper one wins: the first sample has lower 1.5 and upper 1 and
  // gives 1. Then 5 is cut to 2, and passes unchanged under 6 and 7.
  EXPECT_EQ(b, (std::vector<float>{1, 2, 5, 5}));
}

TEST(Operators, BadArgumentsAreNamedAndIgnored) {
  Harness h;
  t_object *x = h.make("*~ loud");
  // A bad argument must not prevent creation: the box is still made, and the checks below need it.
  ASSERT_NE(x, nullptr);
  EXPECT_TRUE(h.logHas("error: *~: the operand must be a number, not loud"));
  EXPECT_EQ(loom::test::assistText(x, ASSIST_INLET, 1), "(signal/float) Right Operand");
  EXPECT_EQ(loom::test::assistText(h.make("pow~"), ASSIST_INLET, 0), "(signal/float) Exponent");
}

// round~ to the nearest multiple (halves away from 0) or toward 0, from a signal or a number
// operand, set by @nearest or switched by "nearest" from the next vector on.
TEST(Operators, RoundToTheNearestOrTowardZero) {
  struct Row {
    float in, multiple, nearest, towardZero;
  };
  // In the first row 7.4 / 2 is 3.7, giving 4 x 2 = 8 or 3 x 2 = 6. The sign of the multiple makes
  // no difference, and a multiple of 0 passes the input through. In the last row the ratio 1.5
  // rounds to 2, and 4.4e38 is more than a float can hold.
  const std::vector<Row> rows = {
      {7.4f, 2, 8, 6},
      {-7.4f, 2, -8, -6},
      {5, 2, 6, 4},
      {-5, 2, -6, -4},
      {7.4f, -2, 8, 6},
      {0.26f, 0.25f, 0.25f, 0.25f},
      {3.5f, 0, 3.5f, 3.5f},
      {-0.9f, 1, -1, -0.0f},
      {3.3e38f, 2.2e38f, 3.3e38f, 2.2e38f},  // the nearest is past the float range: passed through
  };
  std::vector<float> in, multiple;
  // The rows are written twice so that the second vector, after the modes are switched, meets the
  // same inputs: output n + i belongs to row i again.
  for (int twice = 0; twice < 2; ++twice)  // a fed inlet holds its last value after the values
    for (const Row &r : rows) in.push_back(r.in), multiple.push_back(r.multiple);
  const long n = long(rows.size());
  Harness h;
  t_object *byDefault = h.make("round~"), *toward = h.make("round~ @nearest 0"),
           *number = h.make("round~ 2 @nearest 0");
  for (t_object *x : {byDefault, toward}) h.feed(x, 0, in), h.feed(x, 1, multiple);
  h.feed(number, 0, in);
  const auto &a = h.probe(byDefault, 0), &b = h.probe(toward, 0), &c = h.probe(number, 0);
  h.dsp(n);
  h.tick();
  h.send(byDefault, 0, "nearest 0");
  h.send(toward, 0, "nearest 1");
  h.tick();
  for (long i = 0; i < n; ++i) {
    const Row &r = rows[size_t(i)];
    const std::string at = std::to_string(r.in) + " to " + std::to_string(r.multiple);
    EXPECT_EQ(a[size_t(i)], r.nearest) << at;
    EXPECT_EQ(b[size_t(i)], r.towardZero) << at;
    EXPECT_EQ(a[size_t(n + i)], r.towardZero) << at << " after nearest 0";
    EXPECT_EQ(b[size_t(n + i)], r.nearest) << at << " after nearest 1";
    // This object has the fixed operand 2 in place of the row's multiple, so its expected value is
    // computed here: -7.4 / 2 is -3.7, cut to -3, giving -6.
    EXPECT_EQ(c[size_t(i)], std::trunc(r.in / 2) * 2) << r.in << " toward 0 by 2";
  }
  // With no signal at all the outlet gives the rounding of the two numbers, in the object's mode.
  Harness g;
  t_object *none = g.make("round~ 2 @nearest 0");
  g.send(none, 0, "float 5");
  const auto &z = g.probe(none, 0);
  g.dsp(4);
  g.tick();
  g.send(none, 0, "nearest 1");
  g.tick();
  EXPECT_EQ(z, (std::vector<float>{4, 4, 4, 4, 6, 6, 6, 6}));
  // 1e999 is beyond the range of a double and reads as infinity, hence "inf" in the message. The
  // error lands in g's own log, so h's log can still be checked for having none.
  g.send(none, 0, "nearest 1e999");
  EXPECT_TRUE(g.logHas("error: round~: nearest takes 0 or 1, not inf"));
  EXPECT_FALSE(h.logHas("error"));
}

}  // namespace
