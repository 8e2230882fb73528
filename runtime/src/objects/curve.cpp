// curve~: line~ with bent segments. A number ramps over the time at the middle inlet with the
// curve at the right inlet; a list gives target-time-curve triples (a last pair takes the
// right inlet's curve). Curves run from -1 to 1: 0 is straight, positive values start slowly,
// negative ones quickly.
#include "ramp_box.h"
#include "signal_objects_internal.h"

namespace loom::rt::signal {
namespace {

t_class *curveClass = nullptr;

void *curve_new(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<RampBox *>(object_alloc(curveClass));
  if (!x) return nullptr;
  const Args args = plain_args(argc, argv);
  floatin(x, 2);
  floatin(x, 1);
  ramp_box_setup(x, arg_number(&x->ob.z_ob, args, 0, 0.0, "the start value"));
  x->nextCurve = arg_number(&x->ob.z_ob, args, 1, 0.0, "the curve");
  return x;
}

void curve_curve(RampBox *x, double curve) { x->nextCurve = curve; }

void curve_list(RampBox *x, t_symbol *, long argc, t_atom *argv) {
  Segment segments[kMostSegments];
  int count = 0;
  for (long i = 0; i < argc && count < kMostSegments; i += 3) {
    const double ms = i + 1 < argc ? atom_getfloat(argv + i + 1) : 0.0;
    if (ms < 0) {
      object_error(&x->ob.z_ob, "a ramp time must be 0 or more, not %g; list ignored", ms);
      return;
    }
    const double curve = i + 2 < argc ? atom_getfloat(argv + i + 2) : x->nextCurve;
    segments[count++] = Segment{atom_getfloat(argv + i), ms, curve};
  }
  x->nextMs = 0;
  ramp_post(x->ramp, RampCommand::Segments, segments, count);
}

void curve_assist(RampBox *, void *, long which, long index, char *text) {
  assist_from(which, index, text,
              {"(float/list) Target Value, or Target-Time-Curve Triples", "(float) Ramp Time (ms)",
               "(float) Curve (-1 to 1)"},
              {"(signal) Curve Output", "(bang) When the Curve Ends"});
}

}  // namespace

void register_curve_class() {
  curveClass = make_class("curve~", LOOM_METHOD(curve_new), LOOM_METHOD(ramp_box_free), sizeof(RampBox),
                          LOOM_METHOD(ramp_box_dsp), LOOM_METHOD(curve_assist));
  ramp_box_methods(curveClass);
  class_addmethod(curveClass, LOOM_METHOD(curve_curve), "ft2", A_FLOAT, 0);
  class_addmethod(curveClass, LOOM_METHOD(curve_list), "list", A_GIMME, 0);
}

}  // namespace loom::rt::signal
