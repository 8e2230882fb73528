// comb~ MAXDELAY DELAY A B C: y[n] = a x[n] + b x[n - D] + c y[n - D], D the delay in ms (at
// least one sample, at most MAXDELAY, 10 ms by default), each of delay, a, b and c a signal or
// a number.
#include "echo_filter.h"
#include "signal_objects_internal.h"

namespace loom::rt::signal {
namespace {

t_class *combClass = nullptr;

void *comb_new(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<EchoFilter *>(object_alloc(combClass));
  if (!x) return nullptr;
  static const char *const names[] = {"the delay", "a", "b", "c"};
  static const double defaults[] = {0, 1, 0, 0};
  echo_filter_setup(x, argc, argv, 4, names, defaults);
  return x;
}

t_int *comb_perform(t_int *w) {
  auto *x = filter_of<EchoFilter>(w);
  const FilterBox &b = x->box;
  for (long i = 0; i < b.n; ++i) {
    const double d = echo_distance(b, param(b, 0, i));
    const double y = param(b, 1, i) * b.in[i] + param(b, 2, i) * delay_line_read(x->in, d) +
                     param(b, 3, i) * delay_line_read(x->out, d);
    echo_write(x, b.in[i], y);
    b.out[0][i] = flush_output(y);
  }
  return w + 2;
}

void comb_dsp(EchoFilter *x, t_signal **sp, short *count) { echo_filter_dsp(x, sp, count, comb_perform); }

void comb_assist(EchoFilter *, void *, long which, long index, char *text) {
  assist_from(which, index, text,
              {"(signal) Input", "(signal/float) Delay (ms)", "(signal/float) Input Gain (a)",
               "(signal/float) Delayed Input Gain (b)", "(signal/float) Feedback Gain (c)"},
              {"(signal) Output"});
}

}  // namespace

void register_comb_class() {
  combClass = make_class("comb~", LOOM_METHOD(comb_new), LOOM_METHOD(echo_filter_free), sizeof(EchoFilter),
                         LOOM_METHOD(comb_dsp), LOOM_METHOD(comb_assist));
  filter_box_methods(combClass);
  class_addmethod(combClass, LOOM_METHOD(echo_filter_clear), "clear", 0);
}

}  // namespace loom::rt::signal
