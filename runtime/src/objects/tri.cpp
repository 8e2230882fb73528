// tri~ FREQUENCY DUTY: a band-limited triangle rising from -1 to 1 over the duty share of
// each period (0.5 by default) and falling back over the rest, with hard sync at the right
// inlet (PolyBLAMP, see polyblep.h).
#include "polyblep.h"
#include "signal_objects_internal.h"

namespace loom::rt::signal {
namespace {

void *tri_new(t_symbol *name, long argc, t_atom *argv) { return blep_new(name, argc, argv, true); }

void tri_dsp(BlepOscillator *x, t_signal **sp, short *count) { blep_dsp<Shape::Tri>(x, sp, count); }

void tri_assist(BlepOscillator *, void *, long which, long index, char *text) {
  assist_from(
      which, index, text,
      {"(signal/float) Frequency", "(signal/float) Duty Cycle (0-1)", "(signal) Sync: a Master's 0-1 Ramp"},
      {"(signal) Triangle Wave"});
}

}  // namespace

void register_tri_class() {
  t_class *c = make_class("tri~", LOOM_METHOD(tri_new), LOOM_METHOD(z_dsp_free), sizeof(BlepOscillator),
                          LOOM_METHOD(tri_dsp), LOOM_METHOD(tri_assist));
  class_addmethod(c, LOOM_METHOD(blep_float), "float", A_FLOAT, 0);
  class_addmethod(c, LOOM_METHOD(blep_int), "int", A_LONG, 0);
}

}  // namespace loom::rt::signal
