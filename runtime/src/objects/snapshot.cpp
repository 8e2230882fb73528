// snapshot~: a signal's value as a float. "bang" sends the sample at the offset (the last one
// by default) of the most recent vector; with an interval (the first argument or the right
// inlet, in ms) it sends that value on its own while processing runs; "int" 0 stops and
// non-zero starts those reports.
#include <algorithm>

#include "reporter.h"
#include "signal_objects_internal.h"

namespace loom::rt::signal {
namespace {

struct Snapshot {
  t_pxobject ob;
  Reporter reporter;
  double intervalMs;  // kept for "int" 1
  long offset;        // -1: the last sample
  float value;
  void *out;
};

t_class *snapshotClass = nullptr;

void snapshot_bang(Snapshot *x) { outlet_float(x->out, load_shared(x->value)); }

void snapshot_report(Snapshot *x) {
  if (reporter_due(x->reporter)) snapshot_bang(x);
}

void *snapshot_new(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<Snapshot *>(object_alloc(snapshotClass));
  if (!x) return nullptr;
  z_dsp_setup(&x->ob, 1);
  floatin(x, 1);
  x->out = floatout(x);
  const Args args = plain_args(argc, argv);
  x->intervalMs = arg_at_least(&x->ob.z_ob, args, 0, 0.0, 0.0, "the interval");
  x->offset = loom_float_to_long(arg_at_least(&x->ob.z_ob, args, 1, -1.0, 0.0, "the sample offset"));
  reporter_init(x->reporter, x, LOOM_METHOD(snapshot_report), x->intervalMs);
  return x;
}

void snapshot_free(Snapshot *x) {
  z_dsp_free(&x->ob);
  reporter_free(x->reporter);
}

void snapshot_interval(Snapshot *x, double ms) {
  if (ms < 0) {
    object_error(&x->ob.z_ob, "the interval must be 0 or more, not %g", ms);
    return;
  }
  x->intervalMs = ms;
  reporter_interval(x->reporter, ms);
}

void snapshot_int(Snapshot *x, t_atom_long on) { reporter_interval(x->reporter, on ? x->intervalMs : 0); }

// w: object, in, n
t_int *snapshot_perform(t_int *w) {
  auto *x = word_ptr<Snapshot>(w[1]);
  const float *in = word_ptr<float>(w[2]);
  const t_int n = w[3];
  const t_int at = x->offset < 0 ? n - 1 : std::min<t_int>(x->offset, n - 1);
  store_shared(x->value, in[at]);
  reporter_ran(x->reporter);
  return w + 4;
}

void snapshot_dsp(Snapshot *x, t_signal **sp, short *) {
  add_perform(snapshot_perform, x, sp[0]->s_vec, sp[0]->s_n);
  reporter_arm(x->reporter);
}

void snapshot_assist(Snapshot *, void *, long which, long index, char *text) {
  assist_from(which, index, text,
              {"(signal) Input, (bang) Report, (int) Reports On/Off", "(float) Interval (ms)"},
              {"(float) Signal Value"});
}

}  // namespace

void register_snapshot_class() {
  snapshotClass = make_class("snapshot~", LOOM_METHOD(snapshot_new), LOOM_METHOD(snapshot_free),
                             sizeof(Snapshot), LOOM_METHOD(snapshot_dsp), LOOM_METHOD(snapshot_assist));
  class_addmethod(snapshotClass, LOOM_METHOD(snapshot_bang), "bang", 0);
  class_addmethod(snapshotClass, LOOM_METHOD(snapshot_int), "int", A_LONG, 0);
  class_addmethod(snapshotClass, LOOM_METHOD(snapshot_interval), "ft1", A_FLOAT, 0);
}

}  // namespace loom::rt::signal
