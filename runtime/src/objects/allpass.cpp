// allpass~ MAXDELAY DELAY GAIN: y[n] = -g x[n] + x[n - D] + g y[n - D], D the delay in ms (at
// least one sample, at most MAXDELAY, 10 ms by default), delay and gain signals or numbers.
#include "delay_line.h"
#include "filter_box.h"
#include "signal_objects_internal.h"

namespace loom::rt::signal {
namespace {

struct Allpass {
  FilterBox box;
  double maxMs;
  DelayLine in, out;
};

t_class *allpassClass = nullptr;

void *allpass_new(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<Allpass *>(object_alloc(allpassClass));
  if (!x) return nullptr;
  const Args args = plain_args(argc, argv);
  x->maxMs = arg_at_least(&x->box.ob.z_ob, args, 0, 10.0, 0.0, "the maximum delay");
  static const char *const names[] = {"the delay", "the gain"};
  static const double defaults[] = {0, 0};
  filter_box_setup(&x->box, args.argc > 0 ? argc - 1 : 0, argv + (args.argc > 0 ? 1 : 0), 2, 1, names,
                   defaults);
  return x;
}

void allpass_free(Allpass *x) {
  z_dsp_free(&x->box.ob);
  delay_line_free(x->in);
  delay_line_free(x->out);
}

t_int *allpass_perform(t_int *w) {
  auto *x = filter_of<Allpass>(w);
  const FilterBox &b = x->box;
  const double perMs = b.sr / 1000.0;
  for (long i = 0; i < b.n; ++i) {
    const double d = std::max(1.0, double(param(b, 0, i)) * perMs) - 1.0;
    const double g = param(b, 1, i);
    const double y = -g * b.in[i] + delay_line_read(x->in, d) + g * delay_line_read(x->out, d);
    delay_line_write(x->in, b.in[i]);
    delay_line_write(x->out, float(settle(y)));
    b.out[0][i] = float(y);
  }
  return w + 3;
}

void allpass_dsp(Allpass *x, t_signal **sp, short *count) {
  const long most = ms_to_samples(x->maxMs, sp[0]->s_sr) + 1;
  if (!delay_line_size(x->in, most) || !delay_line_size(x->out, most)) {
    object_error(&x->box.ob.z_ob, "not enough memory for a %g ms delay", x->maxMs);
    return;
  }
  filter_box_dsp(&x->box, sp, count, allpass_perform);
}

void allpass_clear(Allpass *x) {
  delay_line_clear(x->in);
  delay_line_clear(x->out);
}

void allpass_assist(Allpass *, void *, long which, long index, char *text) {
  assist_from(which, index, text, {"(signal) Input", "(signal/float) Delay (ms)", "(signal/float) Gain"},
              {"(signal) Output"});
}

}  // namespace

void register_allpass_class() {
  allpassClass = make_class("allpass~", LOOM_METHOD(allpass_new), LOOM_METHOD(allpass_free), sizeof(Allpass),
                            LOOM_METHOD(allpass_dsp), LOOM_METHOD(allpass_assist));
  filter_box_methods(allpassClass);
  class_addmethod(allpassClass, LOOM_METHOD(allpass_clear), "clear", 0);
}

}  // namespace loom::rt::signal
