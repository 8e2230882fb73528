// pulsehold~: samples the left signal on every trigger sample (right signal not 0) and holds
// the value until the next one; the held value survives chain rebuilds.
#include <cstdio>

#include "loom/loom.h"

namespace {

// Implements a two-inlet sample-and-hold whose own state between vectors is a single float. The
// dsp method queues the perform routine with both inputs, the output, the vector size and the
// object. The routine works on a local copy of the held value and stores it back once the vector
// is done, so the next vector carries on from it.
t_class *pulsehold_class = nullptr;

struct PulseHold {
  t_pxobject ob;
  float heldValue;
};

void *pulsehold_new() {
  auto *x = static_cast<PulseHold *>(object_alloc(pulsehold_class));
  if (!x) return nullptr;
  z_dsp_setup(&x->ob, 2);
  outlet_new(x, "signal");
  x->heldValue = 0.0f;
  return x;
}

// Words: signal, triggers, output, vector size, object.
t_int *pulsehold_perform(t_int *w) {
  const float *in = reinterpret_cast<const float *>(w[1]);
  const float *trig = reinterpret_cast<const float *>(w[2]);
  float *out = reinterpret_cast<float *>(w[3]);
  const long n = long(w[4]);
  auto *x = reinterpret_cast<PulseHold *>(w[5]);
  float held = x->heldValue;
  for (long i = 0; i < n; ++i) {
    // The trigger is tested before the output is written, so its own sample already carries the
    // new value: with 2 held, inputs 3, 5, 7 and triggers 0, 1, 0 give 2, 5, 5.
    if (trig[i] != 0.0f) held = in[i];
    out[i] = held;
  }
  x->heldValue = held;
  // Skips the routine's own word and the five arguments queued in pulsehold_dsp; the two counts
  // must change together.
  return w + 6;
}

void pulsehold_dsp(PulseHold *x, t_signal **sp, short *) {
  dsp_add(pulsehold_perform, 5, sp[0]->s_vec, sp[1]->s_vec, sp[2]->s_vec, static_cast<t_int>(sp[0]->s_n), x);
}

void pulsehold_assist(PulseHold *, void *, long which, long index, char *text) {
  const char *s = which == ASSIST_OUTLET ? "(signal) Held Values"
                  : index == 0           ? "(signal) Signal To Sample"
                  : index == 1           ? "(signal) Trigger"
                                         : nullptr;
  if (s) std::snprintf(text, ASSIST_STRING_MAX, "%s", s);
}

}  // namespace

LOOM_MODULE_MAIN {
  t_class *c = class_new("pulsehold~", LOOM_METHOD(pulsehold_new), LOOM_METHOD(z_dsp_free), sizeof(PulseHold),
                         nullptr, 0);
  class_addmethod(c, LOOM_METHOD(pulsehold_dsp), "dsp", A_CANT, 0);
  class_addmethod(c, LOOM_METHOD(pulsehold_assist), "assist", A_CANT, 0);
  class_dspinit(c);
  class_register(CLASS_BOX, c);
  pulsehold_class = c;
  return 0;
}
