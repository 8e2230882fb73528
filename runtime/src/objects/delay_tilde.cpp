// delay~ MAXSAMPLES DELAY: the input DELAY samples later (0 to MAXSAMPLES, 512 by default), the
// delay a signal or a number; fractional delays interpolate between samples.
#include "delay_line.h"
#include "filter_box.h"
#include "signal_objects_internal.h"

namespace loom::rt::signal {
namespace {

// One delay~ box: the shared filter box for inlets, outlet and parameter, plus the ring its input
// is written to.
struct Delay {
  FilterBox box;
  long most;
  DelayLine line;
};

t_class *delayClass = nullptr;

void *delay_new(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<Delay *>(object_alloc(delayClass));
  if (!x) return nullptr;
  const Args args = plain_args(argc, argv);
  // The first argument sizes the ring, so it is read here; the delay itself is handed to
  // filter_box_setup as the one parameter.
  x->most = loom_float_to_long(arg_at_least(&x->box.ob.z_ob, args, 0, 512.0, 1.0, "the maximum delay"));
  static const char *const names[] = {"the delay"};
  static const double defaults[] = {0};
  filter_box_setup(&x->box, argc, argv, 1, 1, 1, names, defaults);
  // For 512 samples the ring doubles from 2 until it holds 514, so 1024 floats. Without memory the
  // box is still returned, and delay_dsp and delay_clear test samples for that case.
  if (!delay_line_size(x->line, x->most))
    object_error(&x->box.ob.z_ob, "not enough memory for %ld samples", x->most);
  return x;
}

// The box leaves the DSP chain first, because delay_perform reads the ring that is freed next.
void delay_free(Delay *x) {
  z_dsp_free(&x->box.ob);
  delay_line_free(x->line);
}

t_int *delay_perform(t_int *w) {
  auto *x = filter_of<Delay>(w);
  const FilterBox &b = x->box;
  const double most = double(x->most);
  for (long i = 0; i < b.n; ++i) {
    // Written before it is read, so that a delay of 0 gives the current input sample; the other
    // order would add one sample.
    delay_line_write(x->line, b.in[i]);
    // The limit is the maximum asked for, not the larger ring: 600 with a maximum of 512 reads 512
    // back. NaN passes std::clamp and is read as 0.
    b.out[0][i] = delay_line_read(x->line, std::clamp(double(param(b, 0, i)), 0.0, most));
  }
  return w + 2;
}

void delay_dsp(Delay *x, t_signal **sp, short *count) {
  // Without a ring no perform routine is added, since it would write through a null pointer.
  if (x->line.samples) filter_box_dsp(&x->box, sp, count, delay_perform);
}

void delay_clear(Delay *x) {
  if (x->line.samples) delay_line_clear(x->line);
}

void delay_assist(Delay *, void *, long which, long index, char *text) {
  assist_from(which, index, text, {"(signal) Input", "(signal/int) Delay (samples)"},
              {"(signal) Delayed Output"});
}

}  // namespace

void register_delay_class() {
  delayClass = make_class("delay~", LOOM_METHOD(delay_new), LOOM_METHOD(delay_free), sizeof(Delay),
                          LOOM_METHOD(delay_dsp), LOOM_METHOD(delay_assist));
  filter_box_methods(delayClass);
  class_addmethod(delayClass, LOOM_METHOD(delay_clear), "clear", 0);
}

}  // namespace loom::rt::signal
