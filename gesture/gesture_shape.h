// A gesture: a control curve over the phase 0..1 made of three shaped segments joined at two
// break points, and the description message ("line", "triangle", "plateau" ...) that fills one,
// with numbers given literally or as random levels.
#pragma once

#include "loom/loom.h"
#include "well_random.h"

struct GestureShape {
  double break1;           // end of segment 1, as a phase
  double break2;           // end of segment 2 (break1 <= break2)
  double values[4];        // at phase 0, break 1, break 2 and phase 1
  double powers[3];        // at least 1
  double blends[3];        // 0..1
  t_int32 curve_types[3];  // 0..7
  double last_value;       // the value most recently computed, or set from outside
};

// The straight rise from 0 to 1 over the whole phase; the last value becomes 0.
void gesture_reset(GestureShape *g);

// A segment's curve at x in 0..1 for a curve type, power and blend.
double gesture_curve(long type, double power, double blend, double x);

// The gesture's value at `phase`, which also becomes its last value.
double gesture_evaluate(GestureShape *g, double phase);

// Reads a gesture description, drawing its random levels from `random`. A complete one
// replaces every field but the last value; an incomplete one leaves the gesture as it was.
void gesture_parse(GestureShape *g, WellState *random, long argc, const t_atom *argv);
