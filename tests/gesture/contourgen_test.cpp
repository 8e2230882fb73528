// contourgen: the curve shapes against their formulas, gesture descriptions with literal
// numbers, levels and ranges, inflections over time points, conversions, and clocked runs with
// their points and times.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "gesture_shape.h"
#include "harness.h"

using loom::test::assistText;
using loom::test::Harness;

namespace {

using Lines = std::vector<std::string>;
constexpr double kPi = 3.14159265358979323846;

// ---- curves ------------------------------------------------------------------------------

struct CurveCase {
  long type;
  double power, blend, x, y;
};

const double kSine25 = (std::sin(-0.25 * kPi) + 1) / 2;  // S(0.25)
const CurveCase kCurves[] = {
    {0, 2, 0, 0.5, 0.25},
    {1, 2, 0, 0.5, 0.75},                  // 1 - (1 - x)^2
    {2, 2, 0, 0.75, 1 - std::sqrt(0.25)},  // 1 - (1 - x)^(1/2)
    {3, 2, 0, 0.25, 0.5},                  // x^(1/2)
    {0, 1, 1, 0.25, kSine25},
    {0, 1, 0.5, 0.25, 0.25 + 0.5 * (kSine25 - 0.25)},
    {1, 1, 1, 0.75, 1 - kSine25},                  // c = 0.25
    {4, 1, 1, 0.25, std::asin(-0.5) / kPi + 0.5},  // A(0.25) = 1/3
    {5, 1, 1, 0.75, 1 - (std::asin(-0.5) / kPi + 0.5)},
    {6, 4, 0, 0.9375, 0.5},                       // 1 - 0.0625^(1/4)
    {7, 2, 1, 0.25, std::asin(0.0) / kPi + 0.5},  // c = 0.5, A(0.5) = 0.5
    {8, 3, 1, 0.3, 0.3},                          // any other type is straight
    {-1, 3, 1, 0.3, 0.3},
};

TEST(GestureCurve, ShapesFollowTheirFormulas) {
  for (const CurveCase &c : kCurves)
    EXPECT_NEAR(gesture_curve(c.type, c.power, c.blend, c.x), c.y, 1e-12) << c.type << " " << c.power;
  for (long type = 0; type < 8; ++type)
    for (double x : {0.0, 0.2, 0.5, 0.9, 1.0}) EXPECT_NEAR(gesture_curve(type, 1, 0, x), x, 1e-12) << type;
}

TEST(GestureCurve, SegmentThreeIsTheTimeMirror) {
  GestureShape g;
  gesture_reset(&g);
  WellState random{};
  well_seed(&random);
  t_atom atoms[11];
  atom_setsym(&atoms[0], gensym("triangle"));
  const double numbers[] = {0.25, 0, 1, 0};
  for (int i = 0; i < 4; ++i) atom_setfloat(&atoms[1 + i], numbers[i]);
  for (int k = 0; k < 2; ++k) {  // the same triple (type 0, blend 0, power 2) for segments 1 and 3
    atom_setlong(&atoms[5 + 3 * k], 0);
    atom_setfloat(&atoms[6 + 3 * k], 0);
    atom_setfloat(&atoms[7 + 3 * k], 2);
  }
  gesture_parse(&g, &random, 11, atoms);
  for (double m : {0.0, 0.2, 0.5, 0.8, 1.0}) {
    const double rise = gesture_evaluate(&g, 0.25 * m);
    const double fall = gesture_evaluate(&g, 1 - 0.75 * m);
    EXPECT_NEAR(rise, m * m, 1e-6) << m;
    EXPECT_NEAR(fall, m * m, 1e-6) << m;
  }
  EXPECT_DOUBLE_EQ(g.last_value, 1);
}

// ---- the object ----------------------------------------------------------------------------

struct Contour {
  Harness h;
  t_object *x;
  const Lines *done, *values, *drive;
  Contour() : x(h.make("contourgen")) {
    done = &h.watch(x, 0);
    values = &h.watch(x, 1);
    drive = &h.watch(x, 2);
  }
  void send(const std::string &m, long inlet = 0) { h.send(x, inlet, m); }
  // The value the middle outlet sends for one point at `phase`.
  double value_at(double phase) {
    send("list " + std::to_string(phase) + " 5");
    const std::string &line = values->back();
    const size_t space = line.find(' ', 5);
    return std::stod(line.substr(5, space - 5));
  }
};

struct ValueCase {
  const char *description;
  double phase, value;
};

const ValueCase kDescriptions[] = {
    {"line 0. 1.", 0.3, 0.3},
    {"line 2. 4.", 0.5, 3},
    {"flat 0.6", 0.9, 0.6},
    {"line_flat 0.5 0. 1.", 0.25, 0.5},
    {"line_flat 0.5 0. 1.", 0.75, 1},
    {"flat_line 0.5 0. 1.", 0.25, 0},
    {"flat_line 0.5 0. 1.", 0.75, 0.5},
    {"triangle 0.25 0. 1. 0.", 0.125, 0.5},
    {"triangle 0.25 0. 1. 0.", 0.625, 0.5},
    {"triangle_return 0.5 0.2 1.", 1, 0.2},
    {"plateau 0.8 0.2 0. 1. 0.5", 0.1, 0.5},  // behaves as 0.2 0.8
    {"plateau 0.8 0.2 0. 1. 0.5", 0.5, 1},
    {"plateau 0.8 0.2 0. 1. 0.5", 0.9, 0.75},
    {"plateau_return 0.2 0.6 0. 1.", 0.8, 0.5},
    {"return 0.25 0.75 0. 1. 0.5", 0.5, 0.75},
    {"general 0.25 0.75 0.1 0.2 0.3 0.4", 0.875, 0.35},
    {"shape 0.4", 0.5, 0.4},  // not a kind: read as flat
    // Curve triples: type, blend, power.
    {"line 0. 1. 0 0. 2.", 0.5, 0.25},
    {"line 0. 1. 1 0. 2.", 0.5, 0.75},
    {"line 0. 1. 0 0.5 1.", 0.25, 0.25 + 0.78458 * ((1 - std::sqrt(0.5)) / 2 - 0.25)},  // 0.5^0.35
    {"line 0. 1. 0 0. 0.5", 0.25, 0.25},  // a power below 1 becomes 1
    {"line 0. 1. -3 0. 2.", 0.25, 0.5},   // type 3
    {"line 0. 1. 11 0. 2.", 0.25, 0.5},   // type 3
    {"line 0. 1. 0.5 0. 2.", 0.5, 0.25},  // a float as curve type gives 0
    {"line 0. 1. 0 0.", 0.25, 0.25},      // an incomplete triple is not read
    // Curve types far from 0: computed in 64 bits (no overflow), then |t| mod 8.
    {"line 0. 1. -2147483648 0. 2.", 0.5, 0.25},
    {"line 0. 1. 2147483647 0. 2.", 0.25, 0.5},
};

TEST(ContourGen, DescriptionsShapeTheMainGesture) {
  for (const ValueCase &c : kDescriptions) {
    Contour g;
    g.send("gesture_inflections flat 1.");
    g.send(std::string("gesture_main ") + c.description);
    EXPECT_NEAR(g.value_at(c.phase), c.value, 1e-4) << c.description << " at " << c.phase;
    EXPECT_TRUE(g.h.log().empty()) << c.description;
  }
}

TEST(ContourGen, IncompleteDescriptionsKeepTheGestureAndLastKeepsItsValue) {
  Contour g;
  g.send("gesture_inflections flat 1.");
  g.send("gesture_main line 0. 1.");
  g.send("gesture_main triangle 0.5 0. 1.");
  g.send("gesture_main");
  g.send("gesture_main 0.5");  // a number as the kind: flat, but without its value
  EXPECT_NEAR(g.value_at(0.3), 0.3, 1e-6);
  g.send("gesture_main flat last");
  EXPECT_NEAR(g.value_at(0.9), 0.3, 1e-6);
  g.send("initial_main 0.7");
  g.send("gesture_main line last 0.");
  EXPECT_NEAR(g.value_at(0.5), 0.35, 1e-6);
  // The misspelled selectors are taken and do nothing.
  for (const char *m : {"inital_main 3", "inital_inflections 3", "initial_inflectiosn 3", "initial 3"})
    g.send(m);
  EXPECT_TRUE(g.h.log().empty());
  EXPECT_NEAR(g.value_at(0.5), 0.35, 1e-6);
}

// Levels draw from overlapping windows: a value level 5 lies in 4.15 .. 5.25 of the value
// table's scale of 9.4, a range 3-7 in 2.15 .. 7.25.
TEST(ContourGen, LevelsAndRangesDrawWithinTheirWindows) {
  Contour g;
  g.send("gesture_inflections flat 1.");
  for (int i = 0; i < 200; ++i) {
    g.send("gesture_main flat 5");
    const double level = g.value_at(0.5);
    EXPECT_GE(level, 4.15 / 9.4);
    EXPECT_LE(level, 5.25 / 9.4);
    g.send(i % 2 ? "gesture_main flat 3-7" : "gesture_main flat 7-3");  // either order is the range
    const double range = g.value_at(0.5);
    EXPECT_GE(range, 2.15 / 9.4);
    EXPECT_LE(range, 7.25 / 9.4);
    // A time level 7: a break point in 6.15 .. 7.25 of the time table's 13.4.
    g.send("gesture_main line_flat 7 0. 1.");
    const double rising = g.value_at(0.45);
    const double break1 = 0.45 / rising;
    EXPECT_GE(break1, 6.15 / 13.4 - 1e-9);
    EXPECT_LE(break1, 7.25 / 13.4 + 1e-9);
    EXPECT_DOUBLE_EQ(g.value_at(0.55), 1);
    // Power levels: 9 picks the odd member (type 1) with a strong power, 0 the even (type 0).
    g.send("gesture_main line 0. 1. 0 0. 9");
    EXPECT_GT(g.value_at(0.5), 0.998);
    g.send("gesture_main line 0. 1. 0 0. 0");
    EXPECT_LT(g.value_at(0.5), 0.002);
    // A blend level 2: 1.05 .. 2.15 of 3.2, raised to 0.35 when stored.
    g.send("gesture_main line 0. 1. 0 2 1.");
    const double blended = g.value_at(0.25);
    const double sine = (std::sin(-0.25 * kPi) + 1) / 2;
    EXPECT_LE(blended, 0.25 + std::pow(1.05 / 3.2, 0.35) * (sine - 0.25) + 1e-9);
    EXPECT_GE(blended, 0.25 + std::pow(2.15 / 3.2, 0.35) * (sine - 0.25) - 1e-9);
  }
  // Ranges at the ends of the 32-bit integers, and ends beyond them, stay in the table.
  for (const char *huge :
       {"-2147483648-2147483647", "99999999999-99999999999", "-99999999999--99999999998"}) {
    g.send(std::string("gesture_main flat ") + huge);
    const double v = g.value_at(0.5);
    EXPECT_TRUE(v >= 0 && v <= 1) << huge;
  }
  // Not a range: level 0, a window of 0 .. 0.25.
  for (const char *other : {"3-", "3-7x", "x3-7", "3+7", "-"}) {
    g.send(std::string("gesture_main flat ") + other);
    EXPECT_LE(g.value_at(0.5), 0.25 / 9.4) << other;
  }
  EXPECT_TRUE(g.h.log().empty());
}

// The default value is phase squared: the main rise times the inflection rise.
TEST(ContourGen, InflectionsShapeEachIntervalBetweenTimePoints) {
  Contour g;
  EXPECT_NEAR(g.value_at(0.5), 0.25, 1e-6);
  g.send("gesture_main flat 1.");
  g.send("timings 0.5");
  g.send("gesture_inflections line 0. 1.");
  g.send("gesture_inflections line 1. 0.");
  g.send("gesture_inflections flat 7.");  // a third, never used with two intervals
  EXPECT_NEAR(g.value_at(0.25), 0.5, 1e-6);
  EXPECT_NEAR(g.value_at(0.75), 0.5, 1e-6);
  EXPECT_NEAR(g.value_at(0.9), 0.2, 1e-6);
  EXPECT_NEAR(g.value_at(0.5), 1, 1e-6);    // a point on a time point starts the next interval
  EXPECT_NEAR(g.value_at(0.1), 0.2, 1e-6);  // backwards: the search starts over
  g.send("timings 0.25 0.5");
  EXPECT_NEAR(g.value_at(0.75), 7, 1e-6);
  g.send("reset");  // gestures back to the rise; stored inflections and time points gone
  EXPECT_NEAR(g.value_at(0.5), 0.25, 1e-6);
}

TEST(ContourGen, AStoredLastStartsFromTheValueBefore) {
  Contour g;
  g.send("gesture_main flat 1.");
  g.send("timings 0.5");
  g.send("gesture_inflections line 0. 0.8");
  g.send("gesture_inflections line last 0.");
  EXPECT_NEAR(g.value_at(0.4), 0.64, 1e-6);   // 0.8 x (0.4 / 0.5)
  EXPECT_NEAR(g.value_at(0.75), 0.32, 1e-6);  // from 0.64 halfway to 0
}

// New time points divide the run afresh: the interval last used belonged to the old points.
// Searching on from its index would, after 63 points and then one, read past the points.
TEST(ContourGen, NewTimePointsAreSearchedFromTheFirstInterval) {
  Contour g;
  g.send("gesture_main flat 1.");
  g.send("gesture_inflections line 0. 1.");
  std::string many = "timings";
  for (int i = 1; i <= 63; ++i) many += " " + std::to_string(i / 64.0);
  g.send(many);
  EXPECT_NEAR(g.value_at(1), 1, 1e-6);  // the last interval, 63/64 .. 1
  g.send("timings 0.5");
  EXPECT_NEAR(g.value_at(1), 1, 1e-6);  // the end of 0.5 .. 1
  g.send("timings 0.25 0.5 0.75");
  EXPECT_NEAR(g.value_at(1), 1, 1e-6);
  g.send("timings 0.1 0.2 0.3 0.4");
  EXPECT_NEAR(g.value_at(0.7), 0.5, 1e-6);  // the fifth interval, 0.4 .. 1
  g.send("timings 0.5 0.6 0.7");
  EXPECT_NEAR(g.value_at(0.55), 0.5, 1e-6);  // halfway through 0.5 .. 0.6, the second
}

// A time point one float step above 1 is held at 1 itself, so the interval from it to the end
// of the run has no length: at phase 1 its phase stays at its start instead of dividing by zero.
TEST(ContourGen, AnEmptyIntervalGivesItsStart) {
  Contour g;
  g.send("gesture_main flat 1.");
  g.send("gesture_inflections line 0. 1.");
  g.send("timings 0.5 1.0000001");
  EXPECT_NEAR(g.value_at(0.75), 0.5, 1e-6);
  EXPECT_DOUBLE_EQ(g.value_at(1), 0);
}

struct ConversionCase {
  const char *scaling;
  double phase, value;
};

const ConversionCase kConversions[] = {
    {"pitch -12 12", 0.5, 1},     {"Pitch -12 12", 1, 2},      {"scale 0 10", 0.25, 2.5},
    {"Scale 0 10 99", 0.25, 2.5},                               // a fourth atom is ignored
    {"scale 0 2 0 10", 1, 5},     {"scale 0 0.5 0 10", 1, 10},  // clipped to the output range
    {"amp -60 0", 0, 0.001},      {"Amp -60 0", 1, 1},         {"log 1 100", 0.5, 10},
    {"Log 1 100", 2, 100},        {"scale 10 0", 0.25, 7.5},  // a range given high to low maps in reverse
    {"scale 1 1 3 7", 0.5, 3},  // an empty input range gives the output's low end
    {"none", 0.4, 0.4},
};

TEST(ContourGen, ConversionsScaleEachGesture) {
  for (const ConversionCase &c : kConversions) {
    Contour g;
    g.send("gesture_inflections flat 1.");
    g.send("scaling_main scale 0 100");
    g.send(std::string("scaling_main ") + c.scaling);
    EXPECT_NEAR(g.value_at(c.phase), c.value, 1e-6) << c.scaling;
    EXPECT_TRUE(g.h.log().empty()) << c.scaling;
  }
  Contour g;
  g.send("gesture_main flat 1.");
  g.send("gesture_inflections flat 0.5");
  g.send("scaling_inflections scale 0 4");
  EXPECT_NEAR(g.value_at(0.3), 2, 1e-6);
}

TEST(ContourGen, ConversionFaultsKeepThePreviousConversion) {
  const std::pair<const char *, const char *> faults[] = {
      {"scale 5", "error: contourgen: not enough values for conversion parameter change"},
      {"log 0 10", "error: contourgen: log needs its output bounds above zero"},
      {"scale 0 foo", "error: contourgen: parameter values must be numbers"},
  };
  for (auto [scaling, report] : faults) {
    Contour g;
    g.send("gesture_inflections flat 1.");
    g.send("scaling_main scale 0 10");
    g.send(std::string("scaling_main ") + scaling);
    EXPECT_TRUE(g.h.logHas(report)) << scaling;
    EXPECT_NEAR(g.value_at(0.5), 5, 1e-6) << scaling;
  }
  Contour g;
  g.send("gesture_inflections flat 1.");
  g.send("scaling_main stretch 0 10");
  EXPECT_TRUE(g.h.logHas("error: contourgen: unknown conversion type - defaulting to scale"));
  EXPECT_NEAR(g.value_at(0.5), 5, 1e-6);
}

// ---- runs ----------------------------------------------------------------------------------

// Every message of a run with the logical time (from the start) at which it left.
Lines run_for(Contour &g, const std::string &start, double ms) {
  const size_t seen = g.h.events().size();
  const double t0 = g.h.now();
  g.send(start);
  Lines out;
  size_t at = seen;
  for (double t = 0; t <= ms; t += 1) {
    g.h.wait(t == 0 ? 0 : 1);
    for (; at < g.h.events().size(); ++at) {
      char when[32];
      std::snprintf(when, sizeof when, "%g: ", g.h.now() - t0);
      out.push_back(when + g.h.events()[at]);
    }
  }
  return out;
}

// Keeps only the drive outlet's points and the bang.
Lines points(const Lines &run) {
  Lines out;
  for (const std::string &line : run)
    if (line.find("contourgen[1]") == std::string::npos) out.push_back(line);
  return out;
}

TEST(ContourGen, DriveSendsAPointEveryGrainAndOneAtTheEnd) {
  Contour g;
  EXPECT_EQ(
      points(run_for(g, "drive 100", 130)),
      (Lines{"0: contourgen[2]: list 0 20", "20: contourgen[2]: list 0.2 20",
             "40: contourgen[2]: list 0.4 20", "60: contourgen[2]: list 0.6 20",
             "80: contourgen[2]: list 0.8 20", "100: contourgen[2]: list 1 20", "100: contourgen[0]: bang"}));
  EXPECT_EQ(
      points(run_for(g, "drive -50", 70)),
      (Lines{"0: contourgen[2]: list 0 20", "20: contourgen[2]: list 0.4 20",
             "40: contourgen[2]: list 0.8 20", "50: contourgen[2]: list 1 20", "50: contourgen[0]: bang"}));
}

TEST(ContourGen, TheRightOutletLeadsAndTheValueIsPhaseSquared) {
  Contour g;
  const Lines run = run_for(g, "drive 40", 50);
  EXPECT_EQ(run, (Lines{"0: contourgen[2]: list 0 20", "0: contourgen[1]: list 0 20",
                        "20: contourgen[2]: list 0.5 20", "20: contourgen[1]: list 0.25 20",
                        "40: contourgen[2]: list 1 20", "40: contourgen[1]: list 1 20",
                        "40: contourgen[0]: bang"}));
}

TEST(ContourGen, EventsSendAPointPerEventThenOneAtPhaseOne) {
  Contour g;
  EXPECT_EQ(points(run_for(g, "events 100 -200 300", 650)),
            (Lines{"0: contourgen[2]: list 0 100", "100: contourgen[2]: list 0.16666667 200",
                   "300: contourgen[2]: list 0.5 300", "600: contourgen[2]: list 1 0",
                   "600: contourgen[0]: bang"}));
}

TEST(ContourGen, GrainTimeStopAndReplacingARun) {
  Contour g;
  g.send("graintime -10");
  g.send("graintime 0");  // ignored
  // A grain time that is not a number or infinite would send such times: refused, and the
  // grain time stays.
  for (float bad : {NAN, INFINITY}) {
    t_atom a;
    atom_setfloat(&a, bad);
    typedmess(g.x, gensym("graintime"), 1, &a);
  }
  EXPECT_EQ(g.h.log(), (Lines{"error: contourgen: a grain time needs a finite length",
                              "error: contourgen: a grain time needs a finite length"}));
  EXPECT_EQ(points(run_for(g, "drive 20", 30)),
            (Lines{"0: contourgen[2]: list 0 10", "10: contourgen[2]: list 0.5 10",
                   "20: contourgen[2]: list 1 10", "20: contourgen[0]: bang"}));
  run_for(g, "drive 100", 15);
  EXPECT_TRUE(points(run_for(g, "stop", 200)).empty());  // no further point, no bang
  run_for(g, "drive 100", 15);
  EXPECT_EQ(points(run_for(g, "events 5", 10)),
            (Lines{"0: contourgen[2]: list 0 5", "5: contourgen[2]: list 1 0", "5: contourgen[0]: bang"}));
}

// A receiver of a point may stop the run before the tick that sent the point is over; the run
// then stays stopped. Read in order, the tick would go on to schedule the next point anyway.
TEST(ContourGen, ARunStoppedByAReceiverOfItsPointStaysStopped) {
  Contour g;
  t_object *stop = g.h.make("message stop");
  g.h.connect(g.x, 2, stop, 0);
  g.h.connect(stop, 0, g.x, 0);
  EXPECT_EQ(points(run_for(g, "drive 100", 130)), (Lines{"0: contourgen[2]: list 0 20"}));
  EXPECT_EQ(points(run_for(g, "events 10", 30)), (Lines{"0: contourgen[2]: list 0 10"}));
  // Looping from the bang still works: the tick has ended its run before it sends the bang.
  g.h.disconnect(g.x, 2, stop, 0);
  t_object *again = g.h.make("message drive 20");
  g.h.connect(g.x, 0, again, 0);
  g.h.connect(again, 0, g.x, 0);
  EXPECT_EQ(points(run_for(g, "drive 20", 45)),
            (Lines{"0: contourgen[2]: list 0 20", "20: contourgen[2]: list 1 20", "20: contourgen[0]: bang",
                   "20: contourgen[2]: list 0 20", "40: contourgen[2]: list 1 20", "40: contourgen[0]: bang",
                   "40: contourgen[2]: list 0 20"}));
}

// A run of no length has its one point at phase 1; read literally, 0 / 0 would send NaN.
TEST(ContourGen, ARunOfNoLengthEndsAtPhaseOne) {
  Contour g;
  EXPECT_EQ(run_for(g, "drive 0", 10),
            (Lines{"0: contourgen[2]: list 1 20", "0: contourgen[1]: list 1 20", "0: contourgen[0]: bang"}));
  EXPECT_EQ(points(run_for(g, "events", 10)),
            (Lines{"0: contourgen[2]: list 1 0", "0: contourgen[0]: bang"}));
  EXPECT_EQ(points(run_for(g, "events 0 0", 10)),
            (Lines{"0: contourgen[2]: list 1 0", "0: contourgen[0]: bang"}));
}

TEST(ContourGen, AnInfiniteRunIsRefusedAndTheRunningOneGoesOn) {
  Contour g;
  run_for(g, "drive 40", 5);
  EXPECT_TRUE(points(run_for(g, "drive 1e39", 5)).empty());
  EXPECT_TRUE(g.h.logHas("error: contourgen: a run needs a finite length"));
  g.h.clearLog();
  EXPECT_TRUE(points(run_for(g, "events 10 1e39", 5)).empty());
  EXPECT_TRUE(g.h.logHas("error: contourgen: a run needs a finite length"));
  EXPECT_EQ(
      points(run_for(g, "graintime 20", 40)),
      (Lines{"5: contourgen[2]: list 0.5 20", "25: contourgen[2]: list 1 20", "25: contourgen[0]: bang"}));
}

TEST(ContourGen, ADriveFromTheRightInletAndAssistTexts) {
  Harness h;
  t_object *leader = h.make("contourgen", "lead");
  t_object *follower = h.make("contourgen", "follow");
  h.connect(leader, 2, follower, 1);
  const Lines &followed = h.watch(follower, 1);
  h.send(follower, 0, "gesture_main line 1. 3.");
  h.send(leader, 0, "list 0.5 7");
  h.send(follower, 1, "list 1");             // one atom: ignored
  EXPECT_EQ(followed, (Lines{"list 1 7"}));  // 2 x the inflection rise at 0.5
  EXPECT_EQ(assistText(leader, ASSIST_INLET, 0), "Control");
  EXPECT_EQ(assistText(leader, ASSIST_INLET, 1), "External Drive (for chaining)");
  EXPECT_EQ(assistText(leader, ASSIST_OUTLET, 0), "Gesture Done (bang)");
  EXPECT_EQ(assistText(leader, ASSIST_OUTLET, 1), "Gesture Value and Time");
  EXPECT_EQ(assistText(leader, ASSIST_OUTLET, 2), "Drive Out (for chaining)");
}

}  // namespace
