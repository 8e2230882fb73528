/*
 * Connects a Ramp to a signal box's inlets, outlets and clock. Numbers and transport messages
 * become posted commands, which the perform routine picks up through ramp_run. When the last
 * segment ends, the clock carries the news out of the audio thread and send_done sends the bang.
 * ramp_box_setup must come first, as it makes the clock and the outlets the other routines use.
 */
#include "ramp_box.h"

namespace loom::rt::signal {

namespace {

void send_done(RampBox *x) { outlet_bang(x->done); }

// w: object, out, n
t_int *ramp_box_perform(t_int *w) {
  auto *x = word_ptr<RampBox>(w[1]);
  // Max's objects ask for the bang from the audio thread the same way: a clock set to now.
  if (ramp_run(x->ramp, word_ptr<float>(w[2]), long(w[3]), x->sr)) clock_delay(x->clock, 0);
  return w + 4;
}

void ramp_box_int(RampBox *x, t_atom_long n) { ramp_box_number(x, double(n)); }

}  // namespace

void ramp_box_setup(RampBox *x, double start) {
  z_dsp_setup(&x->ob, 0);
  // Outlets are made from right to left, so the bang outlet comes before the signal outlet to its
  // left.
  x->done = bangout(x);
  outlet_new(x, "signal");
  x->clock = clock_new(x, LOOM_METHOD(send_done));
  x->sr = sys_getsr();
  ramp_set(x->ramp, start);
}

void ramp_box_free(RampBox *x) {
  z_dsp_free(&x->ob);
  if (x->clock) object_free(x->clock);
}

// sp: the signal outlet
void ramp_box_dsp(RampBox *x, t_signal **sp, short *) {
  x->sr = sp[0]->s_sr;
  add_perform(ramp_box_perform, x, sp[0]->s_vec, sp[0]->s_n);
}

// Time 500 and then number 1 ramps for 500 ms; a following 0 jumps, because the time has been used
// up. The curve is kept for later numbers.
void ramp_box_number(RampBox *x, double target) {
  const Segment s{target, x->nextMs, x->nextCurve};
  x->nextMs = 0;
  ramp_post(x->ramp, RampCommand::Segments, &s, 1);
}

// Stop discards the remaining segments and holds the current value, without a bang from the done
// outlet; pause keeps them for resume.
void ramp_box_stop(RampBox *x) { ramp_post(x->ramp, RampCommand::Stop, nullptr, 0); }
void ramp_box_pause(RampBox *x) { ramp_post(x->ramp, RampCommand::Pause, nullptr, 0); }
void ramp_box_resume(RampBox *x) { ramp_post(x->ramp, RampCommand::Resume, nullptr, 0); }

void ramp_box_time(RampBox *x, double ms) {
  // A refused time leaves the one already waiting in place.
  if (ms < 0) {
    object_error(&x->ob.z_ob, "a ramp time must be 0 or more, not %g", ms);
    return;
  }
  x->nextMs = ms;
}

void ramp_box_methods(t_class *c) {
  class_addmethod(c, LOOM_METHOD(ramp_box_number), "float", A_FLOAT, 0);
  class_addmethod(c, LOOM_METHOD(ramp_box_int), "int", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(ramp_box_stop), "stop", 0);
  class_addmethod(c, LOOM_METHOD(ramp_box_pause), "pause", 0);
  class_addmethod(c, LOOM_METHOD(ramp_box_resume), "resume", 0);
  class_addmethod(c, LOOM_METHOD(ramp_box_time), "ft1", A_FLOAT, 0);
}

}  // namespace loom::rt::signal
