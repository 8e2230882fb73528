/*
 * Creates a BlepOscillator for the class name it was made under and stores the frequency and duty
 * that later numbers set.
 */
#include "polyblep.h"

namespace loom::rt::signal {

void *blep_new(t_symbol *name, long argc, t_atom *argv, long inlets) {
  auto *x = static_cast<BlepOscillator *>(object_alloc(class_findbyname(CLASS_BOX, name)));
  if (!x) return nullptr;
  z_dsp_setup(&x->ob, inlets);
  outlet_new(x, "signal");
  const Args args = plain_args(argc, argv);
  x->frequency = float(arg_number(&x->ob.z_ob, args, 0, 0.0, "the frequency"));
  // With a single inlet the duty stays 0.5 and no second argument is read.
  x->duty = float(inlets > 1 ? arg_number(&x->ob.z_ob, args, 1, 0.5, "the duty cycle") : 0.5);
  x->sr = sys_getsr();
  return x;
}

void blep_float(BlepOscillator *x, double v) {
  if (proxy_getinlet(&x->ob.z_ob) == 1)
    store_shared(x->duty, float(v));
  else
    store_shared(x->frequency, float(v));
}

void blep_int(BlepOscillator *x, t_atom_long v) { blep_float(x, double(v)); }

}  // namespace loom::rt::signal
