// rampsmooth~ UP DOWN: whenever the input moves, the output ramps to it in a straight line over
// UP samples (rising) or DOWN samples (falling); 0 or 1 follows at once.
#include <algorithm>
#include <cmath>

#include "filter_box.h"
#include "signal_objects_internal.h"

namespace loom::rt::signal {
namespace {

// The box stays first, because the same pointer serves as the record and as the object handed to
// z_dsp_free.
struct Rampsmooth {
  FilterBox box;
  // The last output, the last input seen and the change per sample.
  double y, target, step;
  // Samples until y reaches the target; 0 while it rests there.
  long left;
};

t_class *rampsmoothClass = nullptr;

void *rampsmooth_new(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<Rampsmooth *>(object_alloc(rampsmoothClass));
  if (!x) return nullptr;
  static const char *const names[] = {"the ramp up", "the ramp down"};
  static const double defaults[] = {0, 0};
  filter_box_setup(&x->box, argc, argv, 0, 2, 1, names, defaults);
  return x;
}

t_int *rampsmooth_perform(t_int *w) {
  auto *x = filter_of<Rampsmooth>(w);
  const FilterBox &b = x->box;
  for (long i = 0; i < b.n; ++i) {
    const double in = b.in[i];
    if (in != x->target) {
      x->target = in;
      x->left = std::max<long>(1, loom_float_to_long(param(b, in > x->y ? 0 : 1, i)));
      x->step = (in - x->y) / double(x->left);
    }
    if (x->left > 0) {
      x->y = --x->left == 0 ? x->target : x->y + x->step;
    }
    b.out[0][i] = float(x->y);
  }
  // A NaN or infinity in the input leaves NaN in the output until the vector's end (a moving
  // input would otherwise keep it there for good: each new ramp starts from the NaN), then
  // the next ramp starts from 0.
  if (!std::isfinite(x->y) || !std::isfinite(x->step)) x->y = x->step = x->target = 0, x->left = 0;
  return w + 2;
}

void rampsmooth_dsp(Rampsmooth *x, t_signal **sp, short *count) {
  filter_box_dsp(&x->box, sp, count, rampsmooth_perform);
}

void rampsmooth_assist(Rampsmooth *, void *, long which, long index, char *text) {
  assist_from(which, index, text,
              {"(signal) Input", "(signal/float) Ramp Up (samples)", "(signal/float) Ramp Down (samples)"},
              {"(signal) Smoothed Output"});
}

}  // namespace

void register_rampsmooth_class() {
  rampsmoothClass =
      make_class("rampsmooth~", LOOM_METHOD(rampsmooth_new), LOOM_METHOD(z_dsp_free), sizeof(Rampsmooth),
                 LOOM_METHOD(rampsmooth_dsp), LOOM_METHOD(rampsmooth_assist));
  filter_box_methods(rampsmoothClass);
}

}  // namespace loom::rt::signal
