/*
 * Shared plumbing for signal objects with one input and several parameters, each given by an
 * argument, a number or a signal. Setup stores the counts that the dsp step and number handlers
 * rely on, so it runs first; the caller supplies the perform routine.
 */
#include "filter_box.h"

#include <cmath>

namespace loom::rt::signal {

void filter_box_setup(FilterBox *x, long argc, t_atom *argv, long skip, long params, long outlets,
                      const char *const *names, const double *defaults) {
  x->params = params;
  x->outlets = outlets;
  const Args args = plain_args(argc, argv);
  // With skip 1, parameter 0 comes from argument 1.
  for (long k = 0; k < params; ++k)
    x->values[k] = float(arg_number(&x->ob.z_ob, args, skip + k, defaults[k], names[k]));
  z_dsp_setup(&x->ob, 1 + params);
  for (long k = 0; k < outlets; ++k) outlet_new(x, "signal");
  x->sr = sys_getsr();
}

// sp: input, parameters, outlets
void filter_box_dsp(FilterBox *x, t_signal **sp, short *count, t_perfroutine perform) {
  x->in = sp[0]->s_vec;
  x->connected = 0;
  for (long k = 0; k < x->params; ++k) {
    x->paramVectors[k] = sp[1 + k]->s_vec;
    // Bit k marks a signal in inlet k + 1: inlets 1 and 3 connected give 5.
    if (count[1 + k]) x->connected |= t_int(1) << k;
  }
  // With two parameters, the first outlet is sp[3].
  for (long k = 0; k < x->outlets; ++k) x->out[k] = sp[1 + x->params + k]->s_vec;
  x->n = sp[0]->s_n;
  x->sr = sp[0]->s_sr;
  add_perform(perform, x);
}

namespace {

void filter_box_float(FilterBox *x, double v) {
  const long inlet = proxy_getinlet(&x->ob.z_ob);
  // Inlet 0 carries the input signal and has no value to set.
  if (inlet < 1 || inlet > x->params) return;
  if (!std::isfinite(v)) {
    object_error(&x->ob.z_ob, "inlet %ld takes a finite number, not %g", inlet, v);
    return;
  }
  store_shared(x->values[inlet - 1], float(v));
}
void filter_box_int(FilterBox *x, t_atom_long v) { filter_box_float(x, double(v)); }

}  // namespace

void filter_box_methods(t_class *c) {
  class_addmethod(c, LOOM_METHOD(filter_box_float), "float", A_FLOAT, 0);
  class_addmethod(c, LOOM_METHOD(filter_box_int), "int", A_LONG, 0);
}

}  // namespace loom::rt::signal
