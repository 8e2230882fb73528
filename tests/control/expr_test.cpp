// expr: an expression nested deeper than the parser allows, in brackets, signs, function
// arguments or a long chain of one operator, is refused at creation instead of exhausting the
// stack, and one just inside the limit still works. random() repeats under a seed, stays in
// its range, and only an expr that draws takes from the seeded stream.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "harness.h"
#include "loom/system.h"

namespace {

using loom::test::Harness;

std::string repeated(const std::string &piece, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += piece;
  return s;
}

TEST(Expr, NestingTooDeepForTheStackIsRefused) {
  const int tooDeep = 100000;
  for (const std::string &text :
       {repeated("(", tooDeep) + "1" + repeated(")", tooDeep), repeated("-", tooDeep) + "1",
        repeated("abs(", tooDeep) + "1" + repeated(")", tooDeep), "1" + repeated("+1", tooDeep)}) {
    Harness h;
    EXPECT_EQ(h.make("expr " + text), nullptr);
    EXPECT_TRUE(h.logHas("the expression nests deeper than"));
  }
}

TEST(Expr, NestingWithinTheLimitEvaluates) {
  Harness h;
  t_object *e = h.make("expr " + repeated("(", 200) + "$i1" + repeated("+1)", 200));
  ASSERT_NE(e, nullptr);
  const auto &out = h.watch(e, 0);
  h.send(e, 0, "int 5");
  EXPECT_EQ(out, (std::vector<std::string>{"int 205"}));
}

// The draws of `expr random(10, 20) ; random(0., 1.)` after seeding the runtime's source,
// with an expr that never draws made first when `plainFirst`.
std::vector<std::string> seeded_draws(bool plainFirst) {
  Harness h;
  loom_random_set_seed(99);
  if (plainFirst) h.make("expr $i1 + 1");
  t_object *e = h.make("expr random(10, 20) ; random(0., 1.)");
  t_object *after = h.make("random 1000");  // seeded from the stream after the expr
  const auto &ints = h.watch(e, 0);
  const auto &floats = h.watch(e, 1);
  const auto &others = h.watch(after, 0);
  for (int i = 0; i < 50; ++i) h.send(e, 0, "bang");
  h.send(after, 0, "bang");
  loom_random_clear_seed();
  std::vector<std::string> all = ints;
  all.insert(all.end(), floats.begin(), floats.end());
  all.insert(all.end(), others.begin(), others.end());
  return all;
}

TEST(Expr, RandomRepeatsUnderASeedAndStaysInItsRange) {
  std::vector<std::string> first = seeded_draws(false);
  EXPECT_EQ(first, seeded_draws(false));
  EXPECT_EQ(first, seeded_draws(true));
  std::set<std::string> ints(first.begin(), first.begin() + 50);
  EXPECT_GT(ints.size(), 5u);
  for (const std::string &v : ints) {
    ASSERT_EQ(v.rfind("int ", 0), 0u) << v;
    int n = std::stoi(v.substr(4));
    EXPECT_TRUE(n >= 10 && n < 20) << v;
  }
  for (size_t i = 50; i < 100; ++i) {
    ASSERT_EQ(first[i].rfind("float ", 0), 0u) << first[i];
    double f = std::stod(first[i].substr(6));
    EXPECT_TRUE(f >= 0 && f < 1) << first[i];
  }
}

}  // namespace
