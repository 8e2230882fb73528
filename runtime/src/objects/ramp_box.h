// The record and methods line~ and curve~ share: a Ramp, the time (and curve) for the next
// number, a bang outlet told when the last segment ends.
#pragma once

#include "ramp.h"
#include "signal_object.h"

namespace loom::rt::signal {

struct RampBox {
  t_pxobject ob;
  Ramp ramp;
  double nextMs;     // from the time inlet; used by the next number, then back to 0
  double nextCurve;  // curve~: from the curve inlet
  void *done;        // bang outlet
  t_clock *clock;    // sends the bang on the scheduler context
  double sr;
};

// Makes the outlets (signal, bang), sets the start value; inlets are the class's business.
void ramp_box_setup(RampBox *x, double start);
void ramp_box_free(RampBox *x);
void ramp_box_dsp(RampBox *x, t_signal **sp, short *count);
// A number at the left inlet: a ramp over the pending time (then 0 again), or a jump.
void ramp_box_number(RampBox *x, double target);
void ramp_box_stop(RampBox *x);
void ramp_box_pause(RampBox *x);
void ramp_box_resume(RampBox *x);
void ramp_box_time(RampBox *x, double ms);  // refuses negative times
// Adds "int", "float", "stop", "pause", "resume" and "ft1" (the time inlet).
void ramp_box_methods(t_class *c);

}  // namespace loom::rt::signal
