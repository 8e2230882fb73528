// svf~ FREQUENCY RESONANCE: a state-variable filter (the trapezoidal, topology-preserving form)
// with low-pass, high-pass, band-pass and notch outlets. Resonance 0 to 1 (held there) sets the
// damping k = 2 - 1.99 r; at the cutoff the first three give 1 / k of the input. The cutoff is
// in Hz until "linear" (0 to 1 spans 0 Hz to half the sample rate) or "radians" (0 to pi spans
// the same) changes how it is read; "Hz" goes back.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "filter_box.h"
#include "signal_objects_internal.h"

namespace loom::rt::signal {
namespace {

enum class CutoffUnits : int { Hz, Linear, Radians };

struct Svf {
  FilterBox box;
  double ic1, ic2;
  int units;  // a CutoffUnits, atomic (clang's atomic builtins take integers, not enums)
};

t_class *svfClass = nullptr;

void *svf_new(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<Svf *>(object_alloc(svfClass));
  if (!x) return nullptr;
  static const char *const names[] = {"the cutoff", "the resonance"};
  static const double defaults[] = {1000, 0};
  filter_box_setup(&x->box, argc, argv, 0, 2, 4, names, defaults);
  return x;
}

struct SvfCoefficients {
  double k, a1, a2, a3;
};

SvfCoefficients svf_coefficients(double f, double r, double sr) {
  const double g = std::tan(std::numbers::pi * std::clamp(nan_as_zero(f), 1e-3, sr * 0.4999) / sr);
  const double k = 2.0 - 1.99 * std::clamp(nan_as_zero(r), 0.0, 1.0);
  const double a1 = 1.0 / (1.0 + g * (g + k));
  return SvfCoefficients{k, a1, g * a1, g * g * a1};
}

t_int *svf_perform(t_int *w) {
  auto *x = filter_of<Svf>(w);
  const FilterBox &b = x->box;
  double ic1 = x->ic1, ic2 = x->ic2;
  const auto units = static_cast<CutoffUnits>(__atomic_load_n(&x->units, __ATOMIC_RELAXED));
  const double hz = units == CutoffUnits::Linear    ? b.sr / 2
                    : units == CutoffUnits::Radians ? b.sr / (2 * std::numbers::pi)
                                                    : 1.0;
  SvfCoefficients c = svf_coefficients(param(b, 0, 0) * hz, param(b, 1, 0), b.sr);
  for (long i = 0; i < b.n; ++i) {
    if (b.connected) c = svf_coefficients(param(b, 0, i) * hz, param(b, 1, i), b.sr);
    const double v0 = b.in[i];
    const double v3 = v0 - ic2;
    const double v1 = c.a1 * ic1 + c.a2 * v3;
    const double v2 = ic2 + c.a2 * ic1 + c.a3 * v3;
    const double high = v0 - c.k * v1 - v2;
    b.out[0][i] = flush_output(v2);
    b.out[1][i] = flush_output(high);
    b.out[2][i] = flush_output(v1);
    b.out[3][i] = flush_output(v2 + high);
    ic1 = 2 * v1 - ic1;
    ic2 = 2 * v2 - ic2;
  }
  x->ic1 = settle(ic1);
  x->ic2 = settle(ic2);
  return w + 2;
}

void svf_dsp(Svf *x, t_signal **sp, short *count) { filter_box_dsp(&x->box, sp, count, svf_perform); }
void svf_clear(Svf *x) { x->ic1 = x->ic2 = 0; }
template <CutoffUnits U>
void svf_units(Svf *x) {
  __atomic_store_n(&x->units, static_cast<int>(U), __ATOMIC_RELAXED);
}

void svf_assist(Svf *, void *, long which, long index, char *text) {
  assist_from(which, index, text,
              {"(signal) Input", "(signal/float) Cutoff Frequency", "(signal/float) Resonance (0-1)"},
              {"(signal) Low-Pass", "(signal) High-Pass", "(signal) Band-Pass", "(signal) Notch"});
}

}  // namespace

void register_svf_class() {
  svfClass = make_class("svf~", LOOM_METHOD(svf_new), LOOM_METHOD(z_dsp_free), sizeof(Svf),
                        LOOM_METHOD(svf_dsp), LOOM_METHOD(svf_assist));
  filter_box_methods(svfClass);
  class_addmethod(svfClass, LOOM_METHOD(svf_clear), "clear", 0);
  class_addmethod(svfClass, LOOM_METHOD(svf_units<CutoffUnits::Hz>), "Hz", 0);
  class_addmethod(svfClass, LOOM_METHOD(svf_units<CutoffUnits::Linear>), "linear", 0);
  class_addmethod(svfClass, LOOM_METHOD(svf_units<CutoffUnits::Radians>), "radians", 0);
}

}  // namespace loom::rt::signal
