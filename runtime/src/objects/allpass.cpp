// allpass~ MAXDELAY DELAY GAIN: y[n] = -g x[n] + x[n - D] + g y[n - D], D the delay in ms (at
// least one sample, at most MAXDELAY, 10 ms by default), delay and gain signals or numbers.
#include "echo_filter.h"
#include "signal_objects_internal.h"

namespace loom::rt::signal {
namespace {

t_class *allpassClass = nullptr;

void *allpass_new(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<EchoFilter *>(object_alloc(allpassClass));
  if (!x) return nullptr;
  static const char *const names[] = {"the delay", "the gain"};
  static const double defaults[] = {0, 0};
  echo_filter_setup(x, argc, argv, 2, names, defaults);
  return x;
}

t_int *allpass_perform(t_int *w) {
  auto *x = filter_of<EchoFilter>(w);
  const FilterBox &b = x->box;
  for (long i = 0; i < b.n; ++i) {
    const double d = echo_distance(b, param(b, 0, i));
    const double g = param(b, 1, i);
    const double y = -g * b.in[i] + delay_line_read(x->in, d) + g * delay_line_read(x->out, d);
    echo_write(x, b.in[i], y);
    b.out[0][i] = flush_output(y);
  }
  return w + 2;
}

void allpass_dsp(EchoFilter *x, t_signal **sp, short *count) {
  echo_filter_dsp(x, sp, count, allpass_perform);
}

void allpass_assist(EchoFilter *, void *, long which, long index, char *text) {
  assist_from(which, index, text, {"(signal) Input", "(signal/float) Delay (ms)", "(signal/float) Gain"},
              {"(signal) Output"});
}

}  // namespace

void register_allpass_class() {
  allpassClass = make_class("allpass~", LOOM_METHOD(allpass_new), LOOM_METHOD(echo_filter_free),
                            sizeof(EchoFilter), LOOM_METHOD(allpass_dsp), LOOM_METHOD(allpass_assist));
  filter_box_methods(allpassClass);
  class_addmethod(allpassClass, LOOM_METHOD(echo_filter_clear), "clear", 0);
}

}  // namespace loom::rt::signal
