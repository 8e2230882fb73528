// rect~ FREQUENCY DUTY: a band-limited pulse, 1 for the duty share of each period (0.5 by
// default) and -1 for the rest, with hard sync at the right inlet (PolyBLEP, see polyblep.h).
#include "polyblep.h"
#include "signal_objects_internal.h"

namespace loom::rt::signal {
namespace {

void *rect_new(t_symbol *name, long argc, t_atom *argv) { return blep_new(name, argc, argv, true); }

void rect_dsp(BlepOscillator *x, t_signal **sp, short *count) { blep_dsp<Shape::Rect>(x, sp, count); }

void rect_assist(BlepOscillator *, void *, long which, long index, char *text) {
  assist_from(
      which, index, text,
      {"(signal/float) Frequency", "(signal/float) Duty Cycle (0-1)", "(signal) Sync: a Master's 0-1 Ramp"},
      {"(signal) Pulse Wave"});
}

}  // namespace

void register_rect_class() {
  t_class *c = make_class("rect~", LOOM_METHOD(rect_new), LOOM_METHOD(z_dsp_free), sizeof(BlepOscillator),
                          LOOM_METHOD(rect_dsp), LOOM_METHOD(rect_assist));
  class_addmethod(c, LOOM_METHOD(blep_float), "float", A_FLOAT, 0);
  class_addmethod(c, LOOM_METHOD(blep_int), "int", A_LONG, 0);
}

}  // namespace loom::rt::signal
