// onsetsieve: ordering, random drops, the minimum spacing with its coin, the store's limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "harness.h"
#include "random_fixture.h"

namespace loom::test {
namespace {

// Messages in order, then "bang"; the list that must come out. Values are dropped at random
// only when r15 is 0 by default, which the fixed seed rules out for these few draws.
struct Case {
  std::vector<std::string> messages;
  std::vector<double> expected;
};

const Case kCases[] = {
    {{"list 0.5 0.1 0.3"}, {0.1, 0.3, 0.5}},
    {{"list 0.5 0.1", "list 0.3 0.9 0.7"}, {0.1, 0.3, 0.5, 0.7, 0.9}},
    {{"list 0.5 0.1 0.3", "randfilter 1"}, {}},
    {{"list 0.5 0.1 0.3", "randfilter 7"}, {}},
    {{"list 0.5 0.1 0.3", "randfilter -1"}, {0.1, 0.3, 0.5}},
    {{"ordering 2", "list 0.5 0.1 0.3"}, {0.5, 0.1, 0.3}},
    {{"ordering -1", "float 0.3", "list 0.5 0.1 0.3"}, {0.5, 0.1}},  // spacing between arrivals
    {{"float -0.15", "list 0.1 0.5 0.55 1"}, {0.1, 1}},              // 0.5 and 0.55: the coin ...
    {{"list 0.5 0.1", "reset", "list 0.3"}, {0.3}},
    {{}, {}},
};

TEST(Onsetsieve, OrdersFiltersAndSends) {
  FixedSeed seed(41);
  for (const Case &c : kCases) {
    Harness h;
    t_object *x = h.make("onsetsieve");
    const std::vector<std::string> &seen = h.watch(x, 0);
    std::string what;
    for (const std::string &m : c.messages) h.send(x, 0, m), what += m + "; ";
    h.send(x, 0, "bang");
    ASSERT_EQ(seen.size(), 1u) << what;
    std::vector<double> got = numbers(seen[0]);
    if (what.find("0.55") != std::string::npos) {  // ... sends one of the pair, in the middle
      ASSERT_EQ(got.size(), 3u) << seen[0];
      EXPECT_TRUE(got[1] == 0.5 || got[1] == 0.55) << seen[0];
      got.erase(got.begin() + 1);
    }
    EXPECT_EQ(got, c.expected) << what << seen[0];
    h.send(x, 0, "bang");  // the store is empty afterwards
    EXPECT_EQ(seen.back(), "list") << what;
  }
}

// Of two neighbours closer than the spacing a coin sends one: over many bangs each about half
// the time; the value after them is sent when far enough from the one sent.
TEST(Onsetsieve, CoinChoosesBetweenCloseNeighbours) {
  FixedSeed seed(42);
  Harness h;
  t_object *x = h.make("onsetsieve");
  const std::vector<std::string> &seen = h.watch(x, 0);
  h.send(x, 0, "float 0.15");
  int first = 0;
  const int n = 400;
  for (int k = 0; k < n; ++k) {
    h.send(x, 0, "list 0.2 0.1 0.5");
    h.send(x, 0, "bang");
    const std::vector<double> got = numbers(seen.back());
    ASSERT_EQ(got.size(), 2u) << seen.back();
    ASSERT_TRUE(got[0] == 0.1 || got[0] == 0.2) << seen.back();
    ASSERT_EQ(got[1], 0.5);
    first += got[0] == 0.1;
  }
  EXPECT_GT(first, n / 2 - 60);
  EXPECT_LT(first, n / 2 + 60);
}

// Ordering 1 shuffles: a permutation, the same for the same seed, different between bangs.
TEST(Onsetsieve, RandomOrderingShuffles) {
  std::vector<std::string> runs[2];
  for (auto &run : runs) {
    FixedSeed seed(43);
    Harness h;
    t_object *x = h.make("onsetsieve");
    const std::vector<std::string> &seen = h.watch(x, 0);
    h.send(x, 0, "ordering 1");
    h.send(x, 0, "randfilter -1");
    for (int k = 0; k < 5; ++k) {
      h.send(x, 0, "list 1 2 3 4 5 6 7 8");
      h.send(x, 0, "bang");
    }
    run = seen;
  }
  EXPECT_EQ(runs[0], runs[1]);
  int unsorted = 0;
  for (const std::string &m : runs[0]) {
    std::vector<double> v = numbers(m);
    unsorted += !std::is_sorted(v.begin(), v.end());
    std::sort(v.begin(), v.end());
    EXPECT_EQ(v, (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8}));
  }
  EXPECT_GE(unsorted, 4);
}

TEST(Onsetsieve, StoreHolds256Values) {
  Harness h;
  t_object *x = h.make("onsetsieve");
  const std::vector<std::string> &seen = h.watch(x, 0);
  h.send(x, 0, "randfilter -1");
  std::string list = "list";
  for (int k = 0; k < 200; ++k) list += " " + std::to_string(k);
  h.send(x, 0, list);
  EXPECT_FALSE(h.logHas("onsetsieve"));
  h.send(x, 0, list);
  EXPECT_TRUE(h.logHas("error: onsetsieve: the store holds 256 values; 144 of the list were dropped"));
  h.send(x, 0, "bang");
  const std::vector<double> got = numbers(seen.back());
  ASSERT_EQ(got.size(), 256u);
  EXPECT_EQ(got.front(), 0);
  EXPECT_EQ(got.back(), 199);
  EXPECT_EQ(assistText(x, ASSIST_INLET, 0), "Lists In / Float (Filter Value) / Bang to Filter");
  EXPECT_EQ(assistText(x, ASSIST_OUTLET, 0), "List Out");
}

}  // namespace
}  // namespace loom::test
