// number~ without its display: a number at the left inlet becomes the signal at the left outlet
// (gliding over the time at the right inlet, as line~ does), and the incoming signal's value is
// sent from the right outlet every 100 ms (the first argument, the saved "interval" or the "interval" message
// sets it) while processing runs.
#include "ramp.h"
#include "reporter.h"
#include "signal_objects_internal.h"

namespace loom::rt::signal {
namespace {

struct Number {
  t_pxobject ob;
  Ramp ramp;
  double nextMs;
  Reporter reporter;
  float input;  // the last sample of the incoming signal
  void *valueOut;
  double sr;
};

t_class *numberClass = nullptr;

void number_report(Number *x) {
  if (reporter_due(x->reporter)) outlet_float(x->valueOut, load_shared(x->input));
}

void *number_new(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<Number *>(object_alloc(numberClass));
  if (!x) return nullptr;
  z_dsp_setup(&x->ob, 1);
  floatin(x, 1);
  x->valueOut = floatout(x);
  outlet_new(x, "signal");
  reporter_init(x->reporter, x, LOOM_METHOD(number_report),
                reporter_start_interval(&x->ob.z_ob, argc, argv, 100.0));
  x->sr = sys_getsr();
  return x;
}

void number_free(Number *x) {
  z_dsp_free(&x->ob);
  reporter_free(x->reporter);
}

void number_float(Number *x, double v) {
  const Segment s{v, x->nextMs, 0.0};
  x->nextMs = 0;
  ramp_post(x->ramp, RampCommand::Segments, &s, 1);
}
void number_int(Number *x, t_atom_long v) { number_float(x, double(v)); }

void number_interval(Number *x, double ms) {
  if (reporter_accepts(&x->ob.z_ob, ms)) reporter_interval(x->reporter, ms);
}

void number_time(Number *x, double ms) {
  if (ms < 0) {
    object_error(&x->ob.z_ob, "a ramp time must be 0 or more, not %g", ms);
    return;
  }
  x->nextMs = ms;
}

// w: object, in, out, n
t_int *number_perform(t_int *w) {
  auto *x = word_ptr<Number>(w[1]);
  const t_int n = w[4];
  store_shared(x->input, word_ptr<float>(w[2])[n - 1]);
  ramp_run(x->ramp, word_ptr<float>(w[3]), long(n), x->sr);
  reporter_ran(x->reporter);
  return w + 5;
}

void number_dsp(Number *x, t_signal **sp, short *) {
  x->sr = sp[0]->s_sr;
  add_perform(number_perform, x, sp[0]->s_vec, sp[1]->s_vec, sp[0]->s_n);
  reporter_arm(x->reporter);
}

void number_assist(Number *, void *, long which, long index, char *text) {
  assist_from(which, index, text, {"(signal) Input to Show, (float) Value to Send", "(float) Ramp Time (ms)"},
              {"(signal) The Value Sent", "(float) The Input's Value"});
}

}  // namespace

void register_number_class() {
  numberClass = make_class("number~", LOOM_METHOD(number_new), LOOM_METHOD(number_free), sizeof(Number),
                           LOOM_METHOD(number_dsp), LOOM_METHOD(number_assist));
  class_addmethod(numberClass, LOOM_METHOD(number_float), "float", A_FLOAT, 0);
  class_addmethod(numberClass, LOOM_METHOD(number_int), "int", A_LONG, 0);
  class_addmethod(numberClass, LOOM_METHOD(number_time), "ft1", A_FLOAT, 0);
  class_addmethod(numberClass, LOOM_METHOD(number_interval), "interval", A_FLOAT, 0);
}

}  // namespace loom::rt::signal
