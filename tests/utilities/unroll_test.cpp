// unroll: outlet counts and their bounds, the right-to-left order, typed elements, bare
// selectors after their arguments, dropped elements, and the assist texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

using loom::test::assistText;
using loom::test::Harness;

namespace {

struct Case {
  const char *box;
  long outlets;  // outlets watched, as many as the object should have
  const char *message;
  std::vector<std::string> events;
};

const Case kCases[] = {
    // No argument, 0 and negative counts give two outlets: a third element has nowhere to go.
    {"unroll", 2, "list 1 2 3", {"u[1]: int 2", "u[0]: int 1"}},
    {"unroll 0", 2, "list 1 2 3", {"u[1]: int 2", "u[0]: int 1"}},
    {"unroll -4", 2, "list 1 2 3", {"u[1]: int 2", "u[0]: int 1"}},
    // Symbols go out as messages of their own, rightmost outlet first.
    {"unroll 3", 3, "list 1 2.5 foo", {"u[2]: foo", "u[1]: float 2.5", "u[0]: int 1"}},
    {"unroll 3", 3, "list 1 2 3 4 5", {"u[2]: int 3", "u[1]: int 2", "u[0]: int 1"}},
    {"unroll 4", 4, "list 7", {"u[0]: int 7"}},
    // A selector goes out last and bare, its arguments shifted one outlet right.
    {"unroll 2", 2, "set 7", {"u[1]: int 7", "u[0]: set"}},
    {"unroll 4", 4, "foo bar 3", {"u[2]: int 3", "u[1]: bar", "u[0]: foo"}},
    {"unroll 2", 2, "foo 1 2 3", {"u[1]: int 1", "u[0]: foo"}},
    {"unroll 1", 1, "foo 1 2", {"u[0]: foo"}},
    {"unroll 3", 3, "bang", {"u[0]: bang"}},
    {"unroll 3", 3, "int 4", {"u[0]: int 4"}},
    {"unroll 3", 3, "float -1.5", {"u[0]: float -1.5"}},
};

TEST(Unroll, SendsEachElementOutOfItsOutletRightmostFirst) {
  for (const Case &c : kCases) {
    Harness h;
    t_object *x = h.make(c.box, "u");
    ASSERT_NE(x, nullptr) << c.box;
    for (long i = 0; i < c.outlets; ++i) h.watch(x, i);
    h.send(x, 0, c.message);
    EXPECT_EQ(h.events(), c.events) << c.box << " <- " << c.message;
  }
}

TEST(Unroll, HasAtMost256Outlets) {
  Harness h;
  t_object *x = h.make("unroll 300", "u");
  ASSERT_NE(x, nullptr);
  for (long i = 0; i < 256; ++i) h.watch(x, i);
  std::string list = "list";
  for (int i = 1; i <= 300; ++i) list += " " + std::to_string(i);
  h.send(x, 0, list);
  const std::vector<std::string> &seen = h.events();
  ASSERT_EQ(seen.size(), 256u);
  EXPECT_EQ(seen.front(), "u[255]: int 256");
  EXPECT_EQ(seen.back(), "u[0]: int 1");
  EXPECT_EQ(assistText(x, ASSIST_OUTLET, 255), "Outlet 256");
}

TEST(Unroll, AssistTexts) {
  Harness h;
  t_object *x = h.make("unroll 3");
  EXPECT_EQ(assistText(x, ASSIST_INLET, 0), "Input (anything)");
  EXPECT_EQ(assistText(x, ASSIST_OUTLET, 0), "Outlet 1");
  EXPECT_EQ(assistText(x, ASSIST_OUTLET, 2), "Outlet 3");
}

}  // namespace
