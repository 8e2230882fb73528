// saw~ FREQUENCY: a band-limited sawtooth rising from -1 to 1, with hard sync at the right
// inlet (PolyBLEP, see polyblep.h).
#include "polyblep.h"
#include "signal_objects_internal.h"

namespace loom::rt::signal {
namespace {

void *saw_new(t_symbol *name, long argc, t_atom *argv) { return blep_new(name, argc, argv, false); }

void saw_dsp(BlepOscillator *x, t_signal **sp, short *count) { blep_dsp<Shape::Saw>(x, sp, count); }

void saw_assist(BlepOscillator *, void *, long which, long index, char *text) {
  assist_from(which, index, text, {"(signal/float) Frequency", "(signal) Sync: a Master's 0-1 Ramp"},
              {"(signal) Sawtooth"});
}

}  // namespace

void register_saw_class() {
  // No static holds the class, because saw_new hands blep_new the name instead; the size is that
  // of BlepOscillator, which the shared handlers work on.
  t_class *c = make_class("saw~", LOOM_METHOD(saw_new), LOOM_METHOD(z_dsp_free), sizeof(BlepOscillator),
                          LOOM_METHOD(saw_dsp), LOOM_METHOD(saw_assist));
  class_addmethod(c, LOOM_METHOD(blep_float), "float", A_FLOAT, 0);
  class_addmethod(c, LOOM_METHOD(blep_int), "int", A_LONG, 0);
}

}  // namespace loom::rt::signal
