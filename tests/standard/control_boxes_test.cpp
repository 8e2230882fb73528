// function driving line~ through its sustain points, numbers that are not finite refused by
// function and the number boxes, and preset storing and recalling the boxes of its patcher.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "harness.h"

using loom::test::Harness;

namespace {

// Four samples of `v` from `from`.
std::vector<float> four(const std::vector<float> &v, size_t from) {
  return {v.begin() + from, v.begin() + from + 4};
}

// A bang plays up to the first sustain point and holds there; each "next" plays on to the
// following one or the end; a "next" after the end sends nothing.
TEST(ControlBoxes, FunctionHoldsAtSustainPointsUntilNext) {
  Harness h;
  t_object *fn = h.make("function @addpoints 0 0 0 4 1 2 8 0.5 0 12 0.25 2 16 0 0");
  t_object *line = h.make("line~");
  h.connect(fn, 1, line, 0);
  const auto &out = h.probe(line, 0);
  const auto &segments = h.watch(fn, 1);
  h.dsp(4, 1000);  // a sample per ms
  h.tick();
  h.send(fn, 0, "bang");
  h.tick(2);
  EXPECT_EQ(four(out, 4), (std::vector<float>{0.25f, 0.5f, 0.75f, 1}));
  EXPECT_EQ(out.back(), 1.0f);  // held at the sustain point
  h.send(fn, 0, "next");
  h.tick(2);
  EXPECT_EQ(four(out, 12), (std::vector<float>{0.875f, 0.75f, 0.625f, 0.5f}));
  EXPECT_EQ(four(out, 16), (std::vector<float>{0.4375f, 0.375f, 0.3125f, 0.25f}));
  h.send(fn, 0, "next");
  h.send(fn, 0, "next");
  h.tick(2);
  EXPECT_EQ(four(out, 20), (std::vector<float>{0.1875f, 0.125f, 0.0625f, 0}));
  EXPECT_EQ(out.back(), 0.0f);
  EXPECT_EQ(segments, (std::vector<std::string>{"list 0 0 1 4", "list 0.5 4 0.25 4", "list 0 4"}));
}

// A sustain flag changed or a point added while the envelope is held at a sustain point
// once sent the next "next" back to the start, replaying the attack: it goes on from the
// point reached.
TEST(ControlBoxes, FunctionNextGoesOnFromThePointReachedAfterAnEdit) {
  Harness h;
  t_object *fn = h.make("function @addpoints 0 0 0 4 1 2 8 0.5 0 12 0.25 2 16 0 0");
  const auto &segments = h.watch(fn, 1);
  h.send(fn, 0, "bang");
  h.send(fn, 0, "sustain 1 0");
  h.send(fn, 0, "next");
  h.send(fn, 0, "list 2 0.5");  // before the point reached, which stays the one at 12
  h.send(fn, 0, "next");
  EXPECT_EQ(segments, (std::vector<std::string>{"list 0 0 1 4", "list 0.5 4 0.25 4", "list 0 4"}));
}

// NaN x values once slipped in among the sorted points and infinite values were kept: any
// number that is not finite now refuses the whole message, leaving the points as they were.
TEST(ControlBoxes, FunctionRefusesNumbersThatAreNotFinite) {
  Harness h;
  t_object *fn = h.make("function @addpoints 0 0 0 100 1 0");
  const auto &dump = h.watch(fn, 2);
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char *selector;
    std::vector<double> values;
  };
  for (const Case &c :
       {Case{"addpoints", {50, 0.5, 0, nan, 0.5, 0}}, Case{"addpoints", {50, inf, 0}},
        Case{"addpoints_with_curve", {50, 0.5, 0, nan}}, Case{"list", {nan, 0.5}}, Case{"list", {50, -inf}},
        Case{"domain", {inf}}, Case{"setdomain", {nan}}, Case{"domain", {0}}, Case{"range", {0, inf}},
        Case{"setrange", {nan, 1}}, Case{"range", {1, 1}}, Case{"sustain", {nan, 1}}, Case{"float", {nan}}}) {
    h.clearLog();
    std::vector<t_atom> atoms(c.values.size());
    for (size_t i = 0; i < atoms.size(); ++i) atom_setfloat(&atoms[i], c.values[i]);
    typedmess(fn, gensym(c.selector), static_cast<long>(atoms.size()), atoms.data());
    EXPECT_TRUE(h.logHas("function: ")) << c.selector;
  }
  h.send(fn, 0, "listdump");
  EXPECT_EQ(dump, (std::vector<std::string>{"list 0 0", "list 100 1"}));
  h.send(fn, 0, "setdomain 200");  // the bounds were kept: 1000 and 0 to 1
  h.send(fn, 0, "setrange 0 2");
  h.send(fn, 0, "listdump");
  EXPECT_EQ(std::vector<std::string>(dump.begin() + 2, dump.end()),
            (std::vector<std::string>{"list 0 0", "list 20 2"}));
}

// Limits that are not finite are refused, and the box keeps its number and its limits.
TEST(ControlBoxes, NumberBoxLimitsMustBeFinite) {
  Harness h;
  t_object *fl = h.make("flonum @minimum 0 @maximum 10");
  const auto &out = h.watch(fl, 0);
  h.send(fl, 0, "4.5");
  for (double limit : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity()})
    for (const char *selector : {"minimum", "maximum", "min", "max"}) {
      h.clearLog();
      t_atom a;
      atom_setfloat(&a, limit);
      typedmess(fl, gensym(selector), 1, &a);
      EXPECT_TRUE(h.logHas("flonum: ")) << selector << " " << limit;
    }
  h.send(fl, 0, "bang");
  h.send(fl, 0, "20");
  EXPECT_EQ(out, (std::vector<std::string>{"float 4.5", "float 4.5", "float 10"}));
}

// A saved limit beyond the 32-bit floats of atoms reads as infinite, and once held the box
// at infinity: it is refused as the message is, leaving no limit.
TEST(ControlBoxes, NumberBoxSavedLimitsMustBeFinite) {
  Harness h;
  t_object *low = h.make("flonum @minimum 1e39");
  t_object *high = h.make("number @maximum -1e39");
  EXPECT_TRUE(h.logHas("error: flonum: minimum: needs a finite number"));
  EXPECT_TRUE(h.logHas("error: number: maximum: needs a finite number"));
  const auto &lowOut = h.watch(low, 0);
  const auto &highOut = h.watch(high, 0);
  h.send(low, 0, "-3.5");
  h.send(high, 0, "3");
  EXPECT_EQ(lowOut, (std::vector<std::string>{"float -3.5"}));
  EXPECT_EQ(highOut, (std::vector<std::string>{"int 3"}));
}

// An index or a state that is not finite is refused and changes nothing.
TEST(ControlBoxes, MenusAndRadioGroupsRefuseNumbersThatAreNotFinite) {
  struct Case {
    const char *box, *selector;
    std::vector<double> values;
    const char *want;  // what a bang sends afterwards
  };
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  for (const Case &c : {Case{"radiogroup @size 2 @itemtype 1", "list", {nan, 1}, "list 0 0"},
                        Case{"radiogroup @size 2 @itemtype 1", "set", {0, inf}, "list 0 0"},
                        Case{"umenu @items a , b", "checkitem", {nan}, "a"},
                        Case{"umenu @items a , b", "enableitem", {0, nan}, "a"}}) {
    Harness h;
    t_object *box = h.make(c.box);
    const auto &out = h.watch(box, std::string(c.box).starts_with("umenu") ? 1 : 0);
    std::vector<t_atom> atoms(c.values.size());
    for (size_t i = 0; i < atoms.size(); ++i) atom_setfloat(&atoms[i], c.values[i]);
    typedmess(box, gensym(c.selector), static_cast<long>(atoms.size()), atoms.data());
    EXPECT_TRUE(h.logHas("error")) << c.box << " " << c.selector;
    h.send(box, 0, "bang");
    EXPECT_EQ(out, (std::vector<std::string>{c.want})) << c.box << " " << c.selector;
  }
}

// A stored function once came back with its points only, so a recall after "mode",
// "domain" or "range" had changed gave another envelope: its bounds and mode come back too.
TEST(ControlBoxes, PresetBringsFunctionBackWithItsBoundsAndMode) {
  Harness h;
  t_object *preset = h.make("preset");
  t_object *fn = h.make("function @addpoints_with_curve 0 0 0 0 800 2 0 0.5 1000 0 0 0 @mode 1 @range 0 2");
  const auto &segments = h.watch(fn, 1);
  const auto &value = h.watch(fn, 0);
  h.send(preset, 0, "store 1");
  h.send(fn, 0, "mode 0");
  h.send(fn, 0, "domain 500");
  h.send(fn, 0, "range 0 1");
  h.send(preset, 0, "1");
  h.send(fn, 0, "bang");
  h.send(fn, 0, "setrange 0 4");  // stretches from the range that came back, 0 to 2
  h.send(fn, 0, "900");
  EXPECT_EQ(segments, (std::vector<std::string>{"list 0 0 0 2 800 0.5 0 200 0"}));
  EXPECT_EQ(value, (std::vector<std::string>{"float 2"}));
  h.free(fn);
  h.clearLog();
  h.send(preset, 0, "1");
  EXPECT_EQ(h.log(),
            (std::vector<std::string>{"error: preset: slot 1: no box (one without an id, gone since)"}));
}

// Boxes made without a patch file have no id; a slot still finds them, and never finds a
// box made after one it stored was freed, even one in the freed box's memory.
TEST(ControlBoxes, PresetRecallsBoxesWithoutIdsAndSkipsFreedOnes) {
  Harness h;
  t_object *preset = h.make("preset");
  t_object *num = h.make("number");
  t_object *tog = h.make("toggle");
  h.send(num, 0, "set 5");
  h.send(tog, 0, "set 1");
  h.send(preset, 0, "store 1");
  h.send(tog, 0, "set 0");
  h.free(num);
  t_object *later = h.make("number");
  const auto &laterOut = h.watch(later, 0);
  const auto &togOut = h.watch(tog, 0);
  h.send(preset, 0, "1");
  EXPECT_TRUE(laterOut.empty());
  EXPECT_EQ(togOut, (std::vector<std::string>{"int 1"}));
  EXPECT_TRUE(h.logHas("preset: slot 1: no box (one without an id, gone since)"));
}

}  // namespace
