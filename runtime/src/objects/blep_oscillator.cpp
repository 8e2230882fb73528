/*
 * Builds the oscillator's box and takes its numbers: blep_new sets up inlets and starting values,
 * then blep_float, which blep_int also goes through, stores a number by the inlet it came in.
 */
#include "polyblep.h"

namespace loom::rt::signal {

void *blep_new(t_symbol *name, long argc, t_atom *argv, bool duty) {
  auto *x = static_cast<BlepOscillator *>(object_alloc(class_findbyname(CLASS_BOX, name)));
  if (!x) return nullptr;
  // Sync is the last inlet: 2 after frequency and duty, or 1 without duty, where blep_float turns
  // numbers away before its inlet == 1 test could pick duty.
  x->syncInlet = duty ? 2 : 1;
  z_dsp_setup(&x->ob, x->syncInlet + 1);
  outlet_new(x, "signal");
  const Args args = plain_args(argc, argv);
  x->frequency = float(arg_number(&x->ob.z_ob, args, 0, 0.0, "the frequency"));
  x->duty = float(duty ? arg_number(&x->ob.z_ob, args, 1, 0.5, "the duty cycle") : 0.5);
  x->sr = sys_getsr();
  x->lastSync = NAN;  // no master value yet: its first cannot be a wrap
  return x;
}

void blep_float(BlepOscillator *x, double v) {
  const long inlet = proxy_getinlet(&x->ob.z_ob);
  if (inlet == x->syncInlet) {
    object_error(&x->ob.z_ob, "the sync inlet takes a master's ramp as a signal, not a number");
    return;
  }
  if (!std::isfinite(v)) {
    object_error(&x->ob.z_ob, "inlet %ld takes a finite number, not %g", inlet, v);
    return;
  }
  store_shared(inlet == 1 ? x->duty : x->frequency, float(v));
}

void blep_int(BlepOscillator *x, t_atom_long v) { blep_float(x, double(v)); }

}  // namespace loom::rt::signal
