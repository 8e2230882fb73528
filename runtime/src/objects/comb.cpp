// comb~ MAXDELAY DELAY A B C: y[n] = a x[n] + b x[n - D] + c y[n - D], D the delay in ms (at
// least one sample, at most MAXDELAY, 10 ms by default), each of delay, a, b and c a signal or
// a number.
#include "delay_line.h"
#include "filter_box.h"
#include "signal_objects_internal.h"

namespace loom::rt::signal {
namespace {

struct Comb {
  FilterBox box;
  double maxMs;
  DelayLine in, out;
};

t_class *combClass = nullptr;

void *comb_new(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<Comb *>(object_alloc(combClass));
  if (!x) return nullptr;
  const Args args = plain_args(argc, argv);
  x->maxMs = arg_at_least(&x->box.ob.z_ob, args, 0, 10.0, 0.0, "the maximum delay");
  static const char *const names[] = {"the delay", "a", "b", "c"};
  static const double defaults[] = {0, 1, 0, 0};
  filter_box_setup(&x->box, args.argc > 0 ? argc - 1 : 0, argv + (args.argc > 0 ? 1 : 0), 4, 1, names,
                   defaults);
  return x;
}

void comb_free(Comb *x) {
  z_dsp_free(&x->box.ob);
  delay_line_free(x->in);
  delay_line_free(x->out);
}

t_int *comb_perform(t_int *w) {
  auto *x = filter_of<Comb>(w);
  const FilterBox &b = x->box;
  const double perMs = b.sr / 1000.0;
  for (long i = 0; i < b.n; ++i) {
    // Read D back before this sample is written: D - 1 back from the newest.
    const double d = std::max(1.0, double(param(b, 0, i)) * perMs) - 1.0;
    const double y = param(b, 1, i) * b.in[i] + param(b, 2, i) * delay_line_read(x->in, d) +
                     param(b, 3, i) * delay_line_read(x->out, d);
    delay_line_write(x->in, b.in[i]);
    delay_line_write(x->out, float(settle(y)));
    b.out[0][i] = float(y);
  }
  return w + 3;
}

void comb_dsp(Comb *x, t_signal **sp, short *count) {
  const long most = ms_to_samples(x->maxMs, sp[0]->s_sr) + 1;
  if (!delay_line_size(x->in, most) || !delay_line_size(x->out, most)) {
    object_error(&x->box.ob.z_ob, "not enough memory for a %g ms delay", x->maxMs);
    return;
  }
  filter_box_dsp(&x->box, sp, count, comb_perform);
}

void comb_clear(Comb *x) {
  delay_line_clear(x->in);
  delay_line_clear(x->out);
}

void comb_assist(Comb *, void *, long which, long index, char *text) {
  assist_from(which, index, text,
              {"(signal) Input", "(signal/float) Delay (ms)", "(signal/float) Input Gain (a)",
               "(signal/float) Delayed Input Gain (b)", "(signal/float) Feedback Gain (c)"},
              {"(signal) Output"});
}

}  // namespace

void register_comb_class() {
  combClass = make_class("comb~", LOOM_METHOD(comb_new), LOOM_METHOD(comb_free), sizeof(Comb),
                         LOOM_METHOD(comb_dsp), LOOM_METHOD(comb_assist));
  filter_box_methods(combClass);
  class_addmethod(combClass, LOOM_METHOD(comb_clear), "clear", 0);
}

}  // namespace loom::rt::signal
