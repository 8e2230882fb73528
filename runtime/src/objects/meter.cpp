// meter~: the peak a level meter would show. Every interval (50 ms at first; the argument, the
// saved "interval" or the "interval" message sets it) it sends the largest absolute sample since the last
// report, as a float.
#include "peak_hold.h"
#include "reporter.h"
#include "signal_objects_internal.h"

namespace loom::rt::signal {
namespace {

struct Meter {
  t_pxobject ob;
  Reporter reporter;
  float peak;  // raised by the perform routine, taken by the report
  void *out;
};

t_class *meterClass = nullptr;

void meter_report(Meter *x) {
  if (reporter_due(x->reporter)) outlet_float(x->out, peak_take(x->peak));
}

void *meter_new(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<Meter *>(object_alloc(meterClass));
  if (!x) return nullptr;
  z_dsp_setup(&x->ob, 1);
  x->out = floatout(x);
  reporter_init(x->reporter, x, LOOM_METHOD(meter_report),
                reporter_start_interval(&x->ob.z_ob, argc, argv, 50.0));
  return x;
}

void meter_free(Meter *x) {
  z_dsp_free(&x->ob);
  reporter_free(x->reporter);
}

void meter_interval(Meter *x, double ms) {
  if (reporter_accepts(&x->ob.z_ob, ms)) reporter_interval(x->reporter, ms);
}

// w: object, in, n
t_int *meter_perform(t_int *w) {
  auto *x = word_ptr<Meter>(w[1]);
  peak_raise(x->peak, word_ptr<float>(w[2]), long(w[3]));
  reporter_ran(x->reporter);
  return w + 4;
}

void meter_dsp(Meter *x, t_signal **sp, short *) {
  add_perform(meter_perform, x, sp[0]->s_vec, sp[0]->s_n);
  reporter_arm(x->reporter);
}

void meter_assist(Meter *, void *, long which, long index, char *text) {
  assist_from(which, index, text, {"(signal) Input"}, {"(float) Peak Level"});
}

}  // namespace

void register_meter_class() {
  meterClass = make_class("meter~", LOOM_METHOD(meter_new), LOOM_METHOD(meter_free), sizeof(Meter),
                          LOOM_METHOD(meter_dsp), LOOM_METHOD(meter_assist));
  class_addmethod(meterClass, LOOM_METHOD(meter_interval), "interval", A_FLOAT, 0);
}

}  // namespace loom::rt::signal
