// chancereal: the three inlets' draws, the multiplying numbers and the two forms of "list".
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "harness.h"
#include "random_fixture.h"

namespace loom::test {
namespace {

struct Spread {
  double mean, low, high;
};

Spread draw(Harness &h, t_object *x, long inlet, int n, const std::string &message = "bang") {
  const std::vector<std::string> &seen = h.watch(x, 0);
  const size_t first = seen.size();
  for (int k = 0; k < n; ++k) h.send(x, inlet, message);
  Spread s{0, 1e300, -1e300};
  for (size_t k = first; k < seen.size(); ++k) {
    const double v = numbers(seen[k]).at(0);
    s.mean += v / n;
    s.low = std::fmin(s.low, v);
    s.high = std::fmax(s.high, v);
  }
  EXPECT_EQ(seen.size() - first, size_t(n));
  return s;
}

TEST(Chancereal, LeftInletIsUniformAndNumbersScaleIt) {
  FixedSeed seed(21);
  Harness h;
  t_object *x = h.make("chancereal");
  Spread plain = draw(h, x, 0, 4000);
  EXPECT_GE(plain.low, 0.0);
  EXPECT_LT(plain.high, 1.0);
  EXPECT_NEAR(plain.mean, 0.5, 0.02);
  Spread ten = draw(h, x, 0, 2000, "float 10");
  EXPECT_GE(ten.low, 0.0);
  EXPECT_LT(ten.high, 10.0);
  EXPECT_GT(ten.high, 9.0);
  Spread three = draw(h, x, 0, 200, "int 3");
  EXPECT_LT(three.high, 3.0);
  EXPECT_GT(three.high, 2.0);
  const char *inlets[] = {"Flat Random / Parameters", "Gaussian Random", "Three Gauss. Random"};
  for (long i = 0; i < 3; ++i) EXPECT_EQ(assistText(x, ASSIST_INLET, i), inlets[i]);
  EXPECT_EQ(assistText(x, ASSIST_OUTLET, 0), "Random Float Out");
}

// The short form sets component 1 for the middle inlet: mean in 0..1 or 0.5, deviation in
// 0..10 (0 excluded) or 1; one atom sets the mean and keeps the deviation.
TEST(Chancereal, ShortListSetsTheMiddleInletsNormal) {
  FixedSeed seed(22);
  const struct {
    std::vector<std::string> lists;
    double mean, tolerance;  // of the draws' mean
    double halfWidth;        // every draw lies this close to `mean`
  } cases[] = {
      {{"list 0.5 0.01"}, 0.5, 0.002, 0.06},
      {{"list 0.5 0.01", "list 0.2"}, 0.2, 0.002, 0.06},  // one atom: the mean only
      {{"list -0.2 0.01"}, 0.5, 0.002, 0.06},             // out of range: 0.5, not 0
      {{"list 0.3 0.01", "list 1.2 0.01"}, 0.5, 0.002, 0.06},
      // Deviation 1 gives a mean of 0.532 over the window; 20, if it were taken, 0.501.
      {{"list 0.9 20"}, 0.532, 0.012, 1.0},  // 20 is above 10: deviation 1
      {{"list 0.9 0"}, 0.532, 0.012, 1.0},   // 0 is not a deviation: 1
  };
  for (const auto &c : cases) {
    Harness h;
    t_object *x = h.make("chancereal");
    for (const std::string &l : c.lists) h.send(x, 0, l);
    Spread s = draw(h, x, 1, 16000);
    EXPECT_NEAR(s.mean, c.mean, c.tolerance) << c.lists.back();
    EXPECT_GE(s.low, std::fmax(0.0, c.mean - c.halfWidth)) << c.lists.back();
    EXPECT_LE(s.high, std::fmin(1.0, c.mean + c.halfWidth)) << c.lists.back();
  }
}

// The nine-atom form sets all three components; the right inlet chooses one by its area.
// Weights below 0 become 1, weights of 0 stay 0.
TEST(Chancereal, NineAtomListSetsTheThreeComponents) {
  FixedSeed seed(23);
  const struct {
    const char *list;
    double near;  // every right-inlet draw lies within 0.06 of this
  } cases[] = {
      {"list 0.1 0.01 1 0.5 0.01 0 0.9 0.01 0", 0.1},
      {"list 0.1 0.01 0 0.5 0.01 -1 0.9 0.01 0", 0.5},
      {"list 0.1 0.01 0 0.5 0.01 0 0.9 0.01 5 77 88", 0.9},
      {"list 0.1 0.01 0 0.5 2000 0 0.9 0.01 1", 0.9},  // a deviation above 1000 becomes 1
  };
  for (const auto &c : cases) {
    Harness h;
    t_object *x = h.make("chancereal");
    h.send(x, 0, c.list);
    Spread s = draw(h, x, 2, 500);
    EXPECT_GE(s.low, c.near - 0.06) << c.list;
    EXPECT_LE(s.high, c.near + 0.06) << c.list;
  }
  // An infinite weight is refused with the whole list: its area would hide it behind the
  // components after it.
  {
    Harness h;
    t_object *x = h.make("chancereal");
    h.send(x, 0, cases[0].list);
    h.send(x, 0, "list 0.1 0.01 1e999 0.5 0.01 1 0.9 0.01 1");
    EXPECT_EQ(h.log(),
              std::vector<std::string>{"error: chancereal: weights must be finite; the list is ignored"});
    Spread s = draw(h, x, 2, 500);
    EXPECT_GE(s.low, 0.1 - 0.06);
    EXPECT_LE(s.high, 0.1 + 0.06);
  }
  // Equal weights and deviations: each of the two narrow components about half the time.
  Harness h;
  t_object *x = h.make("chancereal");
  h.send(x, 0, "list 0.2 0.01 1 0.8 0.01 1 0.5 0.01 0");
  Spread s = draw(h, x, 2, 4000);
  EXPECT_NEAR(s.mean, 0.5, 0.03);
  // The middle inlet uses component 1 of the long form too, scaled by a number.
  Spread scaled = draw(h, x, 1, 200, "float 10");
  EXPECT_NEAR(scaled.mean, 2.0, 0.1);
}

}  // namespace
}  // namespace loom::test
