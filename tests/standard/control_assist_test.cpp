// The assist texts of the standard control objects: every class answers for each port its box
// has and for none past them, and the texts follow the ports a box makes from its arguments.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "harness.h"
#include "objects/control.h"

using loom::test::assistText;
using loom::test::Harness;

namespace {

TEST(ControlAssist, EveryClassNamesEachOfItsPorts) {
  // The classes that cannot be made without arguments, with the fewest they take.
  const std::map<std::string, std::string> needed = {{"expr", " $i1"}, {"zl", " len"}};
  Harness h;  // boots the runtime, which registers the classes
  const std::vector<std::string> names = loom::rt::control_class_names();
  ASSERT_GT(names.size(), 80u);
  for (const std::string &name : names) {
    const auto arguments = needed.find(name);
    t_object *x = h.make(name + (arguments == needed.end() ? "" : arguments->second));
    ASSERT_NE(x, nullptr) << name;
    for (long which : {long(ASSIST_INLET), long(ASSIST_OUTLET)}) {
      const long ports = which == ASSIST_INLET ? loom::test::inletCount(x) : loom::test::outletCount(x);
      for (long i = 0; i < ports; ++i) EXPECT_NE(assistText(x, which, i), "") << name << " port " << i;
      EXPECT_EQ(assistText(x, which, ports), "") << name << ": a text past its last port";
    }
    h.free(x);
  }
}

TEST(ControlAssist, TextsFollowThePortsArgumentsMake) {
  struct Case {
    const char *box;
    long which;
    long index;
    const char *text;
  };
  const long in = ASSIST_INLET, out = ASSIST_OUTLET;
  const Case cases[] = {
      {"route a b c", in, 3, "(anything) Replace Argument 3"},
      {"route a b c", out, 2, "(anything) Matched Argument 3"},
      {"route a b c", out, 3, "(anything) No Match: Input Unchanged"},
      {"route a b c", out, 4, ""},
      {"sel 1 2", out, 2, "(anything) No Match: Input Unchanged"},
      {"sel 1 2", in, 1, ""},  // several arguments: no inlet to replace one
      {"sel 1", in, 1, "(int/float/symbol) Replace the Argument"},
      {"pipe 1 2 500", in, 1, "(anything) Element 2 to Delay"},
      {"pipe 1 2 500", in, 2, "(int/float) Delay Time (ms)"},
      {"pipe 1 2 500", out, 1, "(anything) Delayed Element 2"},
      {"pipe 1 2 500", out, 2, ""},
      {"pipe", in, 1, "(int/float) Delay Time (ms)"},
      {"pack 1 2 3 4", in, 3, "(anything) Element 4"},
      {"pack 1 2 3 4", in, 4, ""},
      {"t b i f", out, 2, "(anything) Output 3, Sent Right to Left"},
      {"t b i f", out, 3, ""},
      {"gate 3", out, 2, "(anything) Output 3"},
      {"switch 3", in, 3, "(anything) Data Inlet 3"},
      {"switch 3", in, 4, ""},
      {"expr $i1 + $f3", in, 2, "(int/float/symbol) Input 3"},
      {"expr $i1; $i1 * 2", out, 1, "(int/float) Result of Expression 2"},
      {"sprintf %d and %s", in, 1, "(anything) Fills Conversion 2"},
      {"unpack f f f", out, 2, "(anything) Element 3"},
      {"b 3", out, 2, "(bang) Output 3"},
      {"live.toggle", out, 1, ""},
      {"live.text", out, 1, "Not Sent Headless"},
  };
  for (const Case &c : cases) {
    Harness h;
    t_object *x = h.make(c.box);
    ASSERT_NE(x, nullptr) << c.box;
    EXPECT_EQ(assistText(x, c.which, c.index), c.text)
        << c.box << (c.which == in ? " inlet " : " outlet ") << c.index;
  }
}

}  // namespace
