// expr: an expression nested deeper than the parser allows, in brackets, signs, function
// arguments or a long chain of one operator, is refused at creation instead of exhausting the
// stack, and one just inside the limit still works.
#include <gtest/gtest.h>

#include <string>

#include "harness.h"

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

}  // namespace
