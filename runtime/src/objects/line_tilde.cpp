// line~: ramps to targets over times, from a number (with the time at the right inlet) or a
// list of target-time pairs run one after the other; bangs when the last one ends.
//
// A segment of T ms takes round(T * sr / 1000) samples and reaches its target on its last
// sample; a lone target left at the end of a list is a jump.
#include "ramp_box.h"
#include "signal_objects_internal.h"

namespace loom::rt::signal {
namespace {

t_class *lineClass = nullptr;

void *line_new(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<RampBox *>(object_alloc(lineClass));
  if (!x) return nullptr;
  floatin(x, 1);
  ramp_box_setup(x, arg_number(&x->ob.z_ob, plain_args(argc, argv), 0, 0.0, "the start value"));
  return x;
}

void line_list(RampBox *x, t_symbol *, long argc, t_atom *argv) {
  Segment segments[kMostSegments];
  int count = 0;
  for (long i = 0; i < argc && count < kMostSegments; i += 2) {
    const bool pair = i + 1 < argc;
    const double ms = pair ? atom_getfloat(argv + i + 1) : 0.0;
    if (ms < 0) {
      object_error(&x->ob.z_ob, "a ramp time must be 0 or more, not %g; list ignored", ms);
      return;
    }
    segments[count++] = Segment{atom_getfloat(argv + i), ms, 0.0};
  }
  if (argc > 2 * kMostSegments)
    object_error(&x->ob.z_ob, "only the first %d segments are kept", int(kMostSegments));
  x->nextMs = 0;
  ramp_post(x->ramp, RampCommand::Segments, segments, count);
}

void line_assist(RampBox *, void *, long which, long index, char *text) {
  assist_from(which, index, text,
              {"(float/list) Target Value, or Target-Time Pairs", "(float) Ramp Time (ms)"},
              {"(signal) Ramp Output", "(bang) When the Ramp Ends"});
}

}  // namespace

void register_line_class() {
  lineClass = make_class("line~", LOOM_METHOD(line_new), LOOM_METHOD(ramp_box_free), sizeof(RampBox),
                         LOOM_METHOD(ramp_box_dsp), LOOM_METHOD(line_assist));
  ramp_box_methods(lineClass);
  class_addmethod(lineClass, LOOM_METHOD(line_list), "list", A_GIMME, 0);
}

}  // namespace loom::rt::signal
