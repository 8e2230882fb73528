// A message longer than an outlet call carries (32767 atoms) leaves cut to that length with an
// error, through a plain outlet and through the main-context queue alike, instead of wrapping
// to a wrong length (40000 atoms came out as none).
#include <gtest/gtest.h>

#include <string>

#include "harness.h"

namespace {

using loom::test::Harness;

TEST(LongMessages, AreCutToTheLongestAnOutletCarries) {
  std::string list = "list";
  for (int i = 0; i < 40000; ++i) list += " 1";
  for (const char *relay : {"speedlim 10", "qlim 10", "defer"}) {
    Harness h;
    t_object *r = h.make(relay);
    t_object *len = h.make("zl len");
    h.connect(r, 0, len, 0);
    const auto &out = h.watch(len, 0);
    h.send(r, 0, list);
    h.tick(2);
    EXPECT_EQ(out, (std::vector<std::string>{"int 32767"})) << relay;
    EXPECT_TRUE(h.logHas("a message of 40000 atoms is cut to its first 32767")) << relay;
  }
}

}  // namespace
