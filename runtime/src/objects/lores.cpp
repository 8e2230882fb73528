// lores~ FREQUENCY RESONANCE: a resonant two-pole low-pass with unity gain at 0 Hz. The poles sit
// at the cutoff's angle with radius e^(-w (1 - 0.999 r)) for resonance r from 0 to 1 (held
// there): 0 is a gentle low-pass, 1 rings at the cutoff.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "filter_box.h"
#include "signal_objects_internal.h"

namespace loom::rt::signal {
namespace {

struct Lores {
  FilterBox box;
  double y1, y2;
};

t_class *loresClass = nullptr;

void *lores_new(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<Lores *>(object_alloc(loresClass));
  if (!x) return nullptr;
  static const char *const names[] = {"the cutoff", "the resonance"};
  static const double defaults[] = {1000, 0};
  filter_box_setup(&x->box, argc, argv, 0, 2, 1, names, defaults);
  return x;
}

// y = gain x - b1 y1 - b2 y2
struct Poles {
  double gain, b1, b2;
};

Poles lores_poles(double f, double r, double sr) {
  const double w = std::clamp(2.0 * std::numbers::pi * nan_as_zero(f) / sr, 1e-6, std::numbers::pi * 0.999);
  const double radius = std::exp(-w * (1.0 - 0.999 * std::clamp(nan_as_zero(r), 0.0, 1.0)));
  const double b1 = -2.0 * radius * std::cos(w), b2 = radius * radius;
  return Poles{1.0 + b1 + b2, b1, b2};
}

t_int *lores_perform(t_int *w) {
  auto *x = filter_of<Lores>(w);
  const FilterBox &b = x->box;
  double y1 = x->y1, y2 = x->y2;
  Poles p = lores_poles(param(b, 0, 0), param(b, 1, 0), b.sr);
  for (long i = 0; i < b.n; ++i) {
    if (b.connected) p = lores_poles(param(b, 0, i), param(b, 1, i), b.sr);
    const double y = p.gain * b.in[i] - p.b1 * y1 - p.b2 * y2;
    b.out[0][i] = flush_output(y);
    y2 = y1;
    y1 = y;
  }
  x->y1 = settle(y1);
  x->y2 = settle(y2);
  return w + 2;
}

void lores_dsp(Lores *x, t_signal **sp, short *count) { filter_box_dsp(&x->box, sp, count, lores_perform); }
void lores_clear(Lores *x) { x->y1 = x->y2 = 0; }

void lores_assist(Lores *, void *, long which, long index, char *text) {
  assist_from(which, index, text,
              {"(signal) Input", "(signal/float) Cutoff Frequency", "(signal/float) Resonance (0-1)"},
              {"(signal) Filtered Output"});
}

}  // namespace

void register_lores_class() {
  loresClass = make_class("lores~", LOOM_METHOD(lores_new), LOOM_METHOD(z_dsp_free), sizeof(Lores),
                          LOOM_METHOD(lores_dsp), LOOM_METHOD(lores_assist));
  filter_box_methods(loresClass);
  class_addmethod(loresClass, LOOM_METHOD(lores_clear), "clear", 0);
}

}  // namespace loom::rt::signal
