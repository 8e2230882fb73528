// reson~ GAIN FREQUENCY Q: a band-pass with its peak at the centre frequency scaled by the gain
// (the cookbook's constant-peak band-pass), each parameter a signal or a number.
#include "cookbook.h"
#include "filter_box.h"
#include "signal_objects_internal.h"

namespace loom::rt::signal {
namespace {

struct Reson {
  FilterBox box;
  // The last two inputs and outputs, kept between vectors. The outputs already carry the gain of
  // their time, so after a gain change the old ringing dies away from its old level.
  double x1, x2, y1, y2;
};

t_class *resonClass = nullptr;

void *reson_new(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<Reson *>(object_alloc(resonClass));
  if (!x) return nullptr;
  // The order fixes the indices reson_coefficients reads: 0 gain, 1 centre frequency, 2 Q.
  static const char *const names[] = {"the gain", "the centre frequency", "the Q"};
  static const double defaults[] = {1, 1000, 1};
  filter_box_setup(&x->box, argc, argv, 0, 3, 1, names, defaults);
  return x;
}

Coefficients reson_coefficients(const FilterBox &b, long i) {
  Coefficients c = cookbook(FilterType::Bandpass, param(b, 1, i), 1, param(b, 2, i), b.sr);
  const double gain = finite_or_zero(param(b, 0, i));
  // Only the feed-forward terms are scaled: b1 and b2 set the ringing, so a gain of 0.5 halves the
  // response and leaves its width alone.
  c.a0 *= gain, c.a1 *= gain, c.a2 *= gain;
  return c;
}

t_int *reson_perform(t_int *w) {
  auto *x = filter_of<Reson>(w);
  const FilterBox &b = x->box;
  double x1 = x->x1, x2 = x->x2, y1 = x->y1, y2 = x->y2;
  // While b.connected is zero these serve the whole vector; otherwise each sample computes its
  // own.
  Coefficients c = reson_coefficients(b, 0);
  for (long i = 0; i < b.n; ++i) {
    if (b.connected) c = reson_coefficients(b, i);
    const double x0 = b.in[i];
    const double y = (c.a0 * x0 + c.a1 * x1 + c.a2 * x2 - c.b2 * y2) - c.b1 * y1;
    b.out[0][i] = flush_output(y);
    // x2 must take x1 before x1 takes x0, or both would hold the newest sample; the same goes for
    // y2 and y1.
    x2 = x1, x1 = x0, y2 = y1, y1 = y;
  }
  x->x1 = settle(x1), x->x2 = settle(x2), x->y1 = settle(y1), x->y2 = settle(y2);
  return w + 2;
}

void reson_dsp(Reson *x, t_signal **sp, short *count) { filter_box_dsp(&x->box, sp, count, reson_perform); }
void reson_clear(Reson *x) { x->x1 = x->x2 = x->y1 = x->y2 = 0; }

void reson_assist(Reson *, void *, long which, long index, char *text) {
  assist_from(
      which, index, text,
      {"(signal) Input", "(signal/float) Gain", "(signal/float) Centre Frequency", "(signal/float) Q"},
      {"(signal) Filtered Output"});
}

}  // namespace

void register_reson_class() {
  resonClass = make_class("reson~", LOOM_METHOD(reson_new), LOOM_METHOD(z_dsp_free), sizeof(Reson),
                          LOOM_METHOD(reson_dsp), LOOM_METHOD(reson_assist));
  filter_box_methods(resonClass);
  class_addmethod(resonClass, LOOM_METHOD(reson_clear), "clear", 0);
}

}  // namespace loom::rt::signal
