// table: its messages as tables of cases, the contents and size a patch saved with it, and
// the odds of bang under a seed.
#include <gtest/gtest.h>

#include <map>

#include "harness.h"
#include "message_cases.h"

namespace {

using loom::test::check_message_cases;
using loom::test::Harness;
using loom::test::Lines;

TEST(Table, Messages) {
  const Lines row = {"set 0 0 3 0 1 0 0 0 4"};
  auto with_row = [&](Lines more) {
    Lines all = row;
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  check_message_cases(
      "table @size 8",
      {
          {"quantile: each index gets the odds of its value; a 0 is never picked",
           with_row({"quantile 0", "quantile 12287", "quantile 12288", "quantile 16384", "quantile 32767",
                     "quantile -5", "quantile 99999"}),
           {"c[0]: int 1", "c[0]: int 1", "c[0]: int 3", "c[0]: int 7", "c[0]: int 7", "c[0]: int 1",
            "c[0]: int 7"}},
          {"fquantile over 0..1",
           with_row({"fquantile 0", "fquantile 0.375", "fquantile 0.5", "fquantile 1"}),
           {"c[0]: int 1", "c[0]: int 3", "c[0]: int 7", "c[0]: int 7"}},
          {"sum, min, max, length, inv",
           with_row({"sum", "min", "max", "length", "inv 2", "inv 4", "inv 5"}),
           {"c[0]: int 8", "c[0]: int 0", "c[0]: int 4", "c[0]: int 8", "c[0]: int 1", "c[0]: int 7"},
           "inv: no value of 5 or more"},
          {"size keeps what fits; dump; goto, next and prev wrap",
           with_row({"size 4", "length", "dump", "goto 3", "next", "next", "prev"}),
           {"c[0]: int 4", "c[0]: int 0", "c[0]: int 3", "c[0]: int 0", "c[0]: int 1", "c[0]: int 1",
            "c[0]: int 0", "c[0]: int 3"}},
          {"load stores one after another until normal",
           {"load", "5", "6", "normal", "0", "1", "2"},
           {"c[0]: int 5", "c[0]: int 6", "c[0]: int 0"}},
          {"a sum past 32 bits is a float",
           {"set 0 2147483647 2147483647", "sum"},
           {"c[0]: float 4294967296"}},
          {"bit fields, bit 0 the lowest",
           {"set 0 6 -1", "getbits 0 1 2", "setbits 0 4 4 15", "0", "getbits 1 0 32"},
           {"c[0]: int 3", "c[0]: int 246", "c[0]: int -1"}},
          {"bit ranges past 31 or outside the row are refused",
           {"getbits 2 2147483647 1", "setbits 0 31 2 1", "getbits 0 -1 1", "getbits 9 0 1", "getbits 0 0 0",
            "0"},
           {"c[0]: int 0"},
           "getbits: bits 2147483647 to 2147483647 are outside 0 to 31"},
          {"odds need a value above 0", {"bang", "quantile 3", "fquantile 0.5"}, {}, "no value above 0"},
          {"infinity is refused by fquantile, a bad size by size",
           {"set 0 1", "fquantile 1e999", "size 0", "length"},
           {"c[0]: int 8"},
           "size: a size of 0 is outside 1 to 16777216"},
      });
}

TEST(Table, CancelForgetsTheRightInlet) {
  Harness h;
  t_object *t = h.make("table");
  const auto &out = h.watch(t, 0);
  h.send(t, 1, "int 9");
  h.send(t, 0, "cancel");
  h.send(t, 0, "int 2");
  h.send(t, 1, "int 5");
  h.send(t, 0, "int 3");
  h.send(t, 0, "int 3");
  EXPECT_EQ(out, (Lines{"int 0", "int 5"}));
}

TEST(Table, StartsWithWhatThePatchSaved) {
  Harness h;
  t_object *out = h.make("r saved-table-out");
  const auto &got = h.watch(out, 0);
  t_object *in = h.make("s saved-table-in");
  ASSERT_NE(h.load(std::string(LOOM_TEST_PATCHES) + "/table_saved.maxpat"), nullptr);
  h.send(in, 0, "length");
  h.send(in, 0, "dump");
  EXPECT_EQ(got, (Lines{"int 6", "int 5", "int 0", "int 7", "int -2", "int 0", "int 0"}));
}

// bang draws each index with the odds of its value, and the same seed draws the same indexes.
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
