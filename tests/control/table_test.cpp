// table's bang under a seed (its other messages are cases of tests/scripts/control_storage.loom):
// the odds follow the values, and the same seed draws the same indexes.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "harness.h"

namespace {

using loom::test::Harness;
using Lines = std::vector<std::string>;

TEST(Table, BangOddsFollowTheValuesAndRepeatUnderASeed) {
  auto draws = [](uint64_t seed) {
    loom_random_set_seed(seed);
    Harness h;
    t_object *t = h.make("table @size 4");
    const auto &out = h.watch(t, 0);
    h.send(t, 0, "set 0 0 1 0 3");
    for (int i = 0; i < 4000; ++i) h.send(t, 0, "bang");
    loom_random_clear_seed();
    return out;
  };
  const Lines first = draws(7);
  std::map<std::string, int> count;
  for (const std::string &s : first) ++count[s];
  EXPECT_EQ(count.size(), 2u) << "an index holding 0 was drawn";
  EXPECT_NEAR(count["int 1"], 1000, 150);
  EXPECT_NEAR(count["int 3"], 3000, 150);
  EXPECT_EQ(draws(7), first);
  EXPECT_NE(draws(8), first);
}

}  // namespace
