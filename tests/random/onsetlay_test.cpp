// onsetlay: grids without randomness, intervals, streams, bends, conversions, retries, random
// order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "harness.h"
#include "random_fixture.h"

namespace loom::test {
namespace {

// Settings (messages to inlets), the count asked for, and the list that must come out. With a
// random amount of 0 the grid decides everything.
struct Case {
  std::vector<std::pair<long, std::string>> settings;
  long count;
  std::vector<double> expected;
  bool refused = false;  // a conversion is refused with a message
};

const Case kCases[] = {
    {{}, 4, {0.2, 0.4, 0.6, 0.8}},
    {{{4, "float 0.3"}}, 4, {0.2, 0.6}},                                // 0.4 and 0.8 too close
    {{{5, "float 0.1"}}, 4, {0.2}},                                     // every neighbour too far
    {{{4, "float -0.1"}, {5, "float -0.3"}}, 4, {0.2, 0.4, 0.6, 0.8}},  // absolute values
    {{{0, "stream 1 0 0 1"}}, 4, {0, 0.25, 0.75}},                      // 0.75 would make 1.5
    {{{0, "stream 2 1 0 10"}}, 3, {1, 1.0 / 3, 2.0 / 9}},               // running products
    {{{0, "stream 7 0.5 0 10"}}, 2, {0.5, 0.25}},                       // mode limited to 2: products
    {{{6, "int 0"}}, 4, {}},                                            // no retries: nothing
    {{{6, "int -4"}, {0, "stream 1 0.5 0 1"}}, 4, {0.5}},               // ... but a stream's start
    {{{3, "float 2"}, {2, "float 0.5"}}, 3, {0.375, 0.5, 0.625}},
    {{{3, "float 0.5"}, {2, "float 0.5"}}, 3, {0.5 - 0.5 * std::sqrt(0.5), 0.5, 0.5 + 0.5 * std::sqrt(0.5)}},
    {{{3, "float 0"}, {2, "float 0.5"}}, 2, {0.0, 1.0}},          // clumping 0 stays 0
    {{{3, "float -3"}, {2, "float 0.5"}}, 3, {0.25, 0.5, 0.75}},  // negative: 1
    {{{2, "float 0"}, {3, "float 2"}}, 1, {0.25}},                // centre 0
    {{{2, "float 1.5"}, {3, "float 2"}}, 1, {0.75}},              // centre limited to 1
    {{{0, "scaling div 1 4"}, {5, "float 100"}}, 3, {1 / 2.5, 1.0, 2.5}},
    {{{0, "scaling scale 10 20"}, {5, "float 100"}}, 3, {12.5, 15, 17.5}},
    {{{0, "scaling scale 10 20"}}, 3, {12.5}},  // the intervals apply to converted values
    {{{0, "scaling amp -60 0"}}, 1, {std::pow(10.0, -1.5)}},
    {{{0, "scaling pitch 0 24"}}, 1, {2.0}},
    {{{0, "scaling log 1 100"}}, 1, {10.0}},
    {{{0, "scaling exp 0 1"}}, 1, {std::log(0.5 * (std::exp(1.0) - 1) + 1)}},
    {{{0, "scaling scale 10 20"}, {0, "scaling none 5 6"}}, 1, {0.5}},
    // Refused conversions keep the earlier one.
    {{{0, "scaling scale 10 20"}, {0, "scaling log 0 4"}}, 1, {15}, true},
    {{{0, "scaling scale 10 20"}, {0, "scaling log 2 -1"}}, 1, {15}, true},
    {{{0, "scaling scale 10 20"}, {0, "scaling amp -60000 0"}}, 1, {15}, true},  // 10^-3000 is 0
    {{{0, "scaling scale 10 20"}, {0, "scaling div -1 1"}}, 1, {15}, true},
    {{{0, "scaling scale 10 20"}, {0, "scaling exp 0 800"}}, 1, {15}, true},
};

TEST(Onsetlay, GridCasesGiveExactLists) {
  for (const Case &c : kCases) {
    Harness h;
    t_object *x = h.make("onsetlay");
    const std::vector<std::string> &seen = h.watch(x, 0);
    std::string what;
    for (const auto &[inlet, message] : c.settings) {
      h.send(x, inlet, message);
      what += std::to_string(inlet) + ":" + message + " ";
    }
    h.send(x, 0, "int " + std::to_string(c.count));
    ASSERT_EQ(seen.size(), 1u) << what;
    const std::vector<double> got = numbers(seen[0]);
    ASSERT_EQ(got.size(), c.expected.size()) << what << seen[0];
    for (size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], c.expected[k], 1e-6) << what << seen[0];
    EXPECT_EQ(h.logHas("error: onsetlay: scaling"), c.refused) << what;
  }
}

TEST(Onsetlay, CountsAreLimitedTo256AndNeverNegative) {
  Harness h;
  t_object *x = h.make("onsetlay");
  const std::vector<std::string> &seen = h.watch(x, 0);
  for (const char *m : {"int 300", "float 1e10", "int -3", "int 0"}) h.send(x, 0, m);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(numbers(seen[0]).size(), 256u);
  EXPECT_EQ(numbers(seen[1]).size(), 256u);
  EXPECT_EQ(seen[2], "list");
  EXPECT_EQ(seen[3], "list");
}

// An interval nothing can meet fails every attempt; the retries are capped, so a generation
// ends at once and the log says why.
TEST(Onsetlay, RetriesAreCapped) {
  Harness h;
  t_object *x = h.make("onsetlay 1 0.5 1");
  const std::vector<std::string> &seen = h.watch(x, 0);
  h.send(x, 6, "int 2000000000");
  EXPECT_TRUE(h.logHas("error: onsetlay: at most 1000 retries; 2000000000 is limited to that"));
  h.send(x, 4, "float 5");
  h.send(x, 0, "int 256");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(numbers(seen[0]).size(), 1u);  // only the first value has no neighbour to miss
}

// With randomness the values stay in 0..1, ascending, and keep the minimum interval.
TEST(Onsetlay, RandomPositionsKeepOrderAndIntervals) {
  FixedSeed seed(31);
  Harness h;
  t_object *x = h.make("onsetlay 1 0.5 1");
  const std::vector<std::string> &seen = h.watch(x, 0);
  h.send(x, 4, "float 0.02");
  for (int k = 0; k < 50; ++k) h.send(x, 0, "int 16");
  size_t total = 0;
  for (const std::string &m : seen) {
    const std::vector<double> v = numbers(m);
    total += v.size();
    for (size_t k = 0; k < v.size(); ++k) {
      ASSERT_TRUE(v[k] >= 0 && v[k] <= 1) << m;
      if (k > 0) {
        ASSERT_GE(v[k] - v[k - 1], 0.02 - 1e-7) << m;
      }
    }
  }
  EXPECT_GT(total, 50u * 8);  // most points find a place
}

// A centre of 0 bends t = 0 to 0 rather than to 0 / 0: among many random positions some are 0,
// and no value is ever NaN.
TEST(Onsetlay, BendAtACentreOfZeroKeepsZero) {
  FixedSeed seed(33);
  Harness h;
  t_object *x = h.make("onsetlay 1 0 2");
  const std::vector<std::string> &seen = h.watch(x, 0);
  for (int k = 0; k < 1000; ++k) h.send(x, 0, "int 256");
  int zeros = 0;
  for (const std::string &m : seen) {
    ASSERT_EQ(m.find("nan"), std::string::npos) << m;
    const std::vector<double> v = numbers(m);
    ASSERT_FALSE(v.empty());
    zeros += v[0] == 0.0;
  }
  EXPECT_GT(zeros, 0);
}

// Random order tries the grid points in a random order and inserts at random places: a
// permutation of the grid, the same for the same seed, not always ascending.
TEST(Onsetlay, RandomOrderShufflesTheGrid) {
  std::vector<std::vector<double>> runs[2];
  for (auto &run : runs) {
    FixedSeed seed(32);
    Harness h;
    t_object *x = h.make("onsetlay");
    const std::vector<std::string> &seen = h.watch(x, 0);
    h.send(x, 0, "random_order 1");
    for (int k = 0; k < 10; ++k) h.send(x, 0, "int 8");
    for (const std::string &m : seen) run.push_back(numbers(m));
  }
  EXPECT_EQ(runs[0], runs[1]);
  int unsorted = 0;
  for (std::vector<double> v : runs[0]) {
    unsorted += !std::is_sorted(v.begin(), v.end());
    std::sort(v.begin(), v.end());
    ASSERT_EQ(v.size(), 8u);
    for (int k = 0; k < 8; ++k) EXPECT_NEAR(v[k], (k + 1) / 9.0, 1e-6);
  }
  EXPECT_GT(unsorted, 5);
}

TEST(Onsetlay, AssistTexts) {
  Harness h;
  t_object *x = h.make("onsetlay");
  const char *inlets[] = {"Do Mapping",         "Random Amount (0-1)", "Centre (0-1)", "Clumping Factor",
                          "Min Interval (0-1)", "Max Interval (0-1)",  "Max Retries"};
  for (long i = 0; i < 7; ++i) EXPECT_EQ(assistText(x, ASSIST_INLET, i), inlets[i]);
  EXPECT_EQ(assistText(x, ASSIST_OUTLET, 0), "List Out");
}

}  // namespace
}  // namespace loom::test
