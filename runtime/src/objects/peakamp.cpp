// peakamp~: the largest absolute sample of a signal since the last report, as a float. "bang"
// reports it; an interval in ms (the argument or the right inlet; 0, the default, none) reports
// on its own while processing runs. Each report starts the next peak from 0.
#include <cmath>

#include "peak_hold.h"
#include "reporter.h"
#include "signal_objects_internal.h"

namespace loom::rt::signal {
namespace {

struct Peakamp {
  t_pxobject ob;
  Reporter reporter;
  float peak;  // raised by the perform routine, taken by a report
  void *out;
};

t_class *peakampClass = nullptr;

void peakamp_bang(Peakamp *x) { outlet_float(x->out, peak_take(x->peak)); }

void peakamp_report(Peakamp *x) {
  if (reporter_due(x->reporter)) peakamp_bang(x);
}

void *peakamp_new(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<Peakamp *>(object_alloc(peakampClass));
  if (!x) return nullptr;
  z_dsp_setup(&x->ob, 1);
  floatin(x, 1);
  x->out = floatout(x);
  const double ms = arg_at_least(&x->ob.z_ob, plain_args(argc, argv), 0, 0.0, 0.0, "the interval");
  reporter_init(x->reporter, x, LOOM_METHOD(peakamp_report), std::isfinite(ms) ? ms : 0.0);
  return x;
}

void peakamp_free(Peakamp *x) {
  z_dsp_free(&x->ob);
  reporter_free(x->reporter);
}

void peakamp_interval(Peakamp *x, double ms) {
  if (!std::isfinite(ms) || ms < 0) {
    object_error(&x->ob.z_ob, "the interval must be 0 or more ms, not %g", ms);
    return;
  }
  reporter_interval(x->reporter, ms);
}

// w: object, in, n
t_int *peakamp_perform(t_int *w) {
  auto *x = word_ptr<Peakamp>(w[1]);
  peak_raise(x->peak, word_ptr<float>(w[2]), long(w[3]));
  reporter_ran(x->reporter);
  return w + 4;
}

void peakamp_dsp(Peakamp *x, t_signal **sp, short *) {
  add_perform(peakamp_perform, x, sp[0]->s_vec, sp[0]->s_n);
  reporter_arm(x->reporter);
}

void peakamp_assist(Peakamp *, void *, long which, long index, char *text) {
  assist_from(which, index, text, {"(signal) Input, (bang) Report Peak", "(float) Interval (ms), 0 for None"},
              {"(float) Peak Amplitude"});
}

}  // namespace

void register_peakamp_class() {
  peakampClass = make_class("peakamp~", LOOM_METHOD(peakamp_new), LOOM_METHOD(peakamp_free), sizeof(Peakamp),
                            LOOM_METHOD(peakamp_dsp), LOOM_METHOD(peakamp_assist));
  class_addmethod(peakampClass, LOOM_METHOD(peakamp_bang), "bang", 0);
  class_addmethod(peakampClass, LOOM_METHOD(peakamp_interval), "ft1", A_FLOAT, 0);
}

}  // namespace loom::rt::signal
