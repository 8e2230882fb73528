// onepole~ FREQUENCY: a one-pole low-pass, y += (x - y) (1 - e^(-2 pi f / sr)), the cutoff a
// signal or a number at the right inlet.
#include <cmath>
#include <numbers>

#include "filter_box.h"
#include "signal_objects_internal.h"

namespace loom::rt::signal {
namespace {

// Each block loads y, moves it toward the input sample by sample and stores it back for the next
// block, with the cutoff read from the box once per block or, when a signal is connected, once per
// sample.
struct Onepole {
  FilterBox box;
  double y;
};

t_class *onepoleClass = nullptr;

void *onepole_new(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<Onepole *>(object_alloc(onepoleClass));
  if (!x) return nullptr;
  static const char *const names[] = {"the cutoff"};
  static const double defaults[] = {1000};
  filter_box_setup(&x->box, argc, argv, 0, 1, 1, names, defaults);
  return x;
}

// The absolute value makes a negative cutoff act as its positive twin, keeping the result between
// 0 and 1 so y never overshoots the input: 1000 Hz at 48000 gives about 0.123, and 0 Hz gives 0,
// which holds y.
double onepole_coefficient(double f, double sr) {
  return 1.0 - std::exp(-2.0 * std::numbers::pi * std::fabs(nan_as_zero(f)) / sr);  // NaN holds y
}

t_int *onepole_perform(t_int *w) {
  auto *x = filter_of<Onepole>(w);
  const FilterBox &b = x->box;
  double y = x->y;
  const bool signal = b.connected & 1;
  // Worked out once here to spare an exponential per sample when the cutoff is a plain number.
  const double fixed = onepole_coefficient(param(b, 0, 0), b.sr);
  for (long i = 0; i < b.n; ++i) {
    const double a = signal ? onepole_coefficient(b.paramVectors[0][i], b.sr) : fixed;
    y += (b.in[i] - y) * a;
    // The recurrence goes on from y itself, not from the flushed sample.
    b.out[0][i] = flush_output(y);
  }
  x->y = settle(y);
  return w + 2;
}

void onepole_dsp(Onepole *x, t_signal **sp, short *count) {
  filter_box_dsp(&x->box, sp, count, onepole_perform);
}
// The cutoff is kept; only the filter's memory returns to silence.
void onepole_clear(Onepole *x) { x->y = 0; }

void onepole_assist(Onepole *, void *, long which, long index, char *text) {
  assist_from(which, index, text, {"(signal) Input", "(signal/float) Cutoff Frequency"},
              {"(signal) Low-Passed Output"});
}

}  // namespace

void register_onepole_class() {
  onepoleClass = make_class("onepole~", LOOM_METHOD(onepole_new), LOOM_METHOD(z_dsp_free), sizeof(Onepole),
                            LOOM_METHOD(onepole_dsp), LOOM_METHOD(onepole_assist));
  filter_box_methods(onepoleClass);
  class_addmethod(onepoleClass, LOOM_METHOD(onepole_clear), "clear", 0);
}

}  // namespace loom::rt::signal
