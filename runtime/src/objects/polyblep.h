// Band-limited saw~, rect~ and tri~ by PolyBLEP: the naive waveform plus, around each jump, a
// two-sample polynomial residual of a band-limited step (and, for tri~'s corners, its
// integral, PolyBLAMP). The oscillators share this record and perform routine.
#pragma once

#include <algorithm>
#include <cmath>

#include "signal_object.h"

namespace loom::rt::signal {

struct BlepOscillator {
  t_pxobject ob;
  float frequency;  // while no signal is connected
  float duty;       // rect~, tri~: the share of the period spent high / rising
  double phase;     // 0 .. 1
  double sr;
};

// The residual of an upward step of 2 at phase 0, for phase t advancing dt per sample.
inline double blep(double t, double dt) {
  if (t < dt) {
    const double x = t / dt;
    return x + x - x * x - 1.0;
  }
  if (t > 1.0 - dt) {
    const double x = (t - 1.0) / dt;
    return x * x + x + x + 1.0;
  }
  return 0.0;
}

// The residual of a slope change of 1 per sample at phase 0: (1 - |x|)^3 / 6 within a sample.
inline double blamp(double t, double dt) {
  double x;
  if (t < dt)
    x = t / dt;
  else if (t > 1.0 - dt)
    x = (1.0 - t) / dt;
  else
    return 0.0;
  const double r = 1.0 - x;
  return r * r * r / 6.0;
}

inline double wrap_phase(double p) { return p - std::floor(p); }

enum class Shape { Saw, Rect, Tri };

template <Shape S>
double blep_sample(double t, double dt, double direction, double duty) {
  if constexpr (S == Shape::Saw) {
    return 2.0 * t - 1.0 - direction * blep(t, dt);
  } else if constexpr (S == Shape::Rect) {
    const double naive = t < duty ? 1.0 : -1.0;
    return naive + direction * (blep(t, dt) - blep(wrap_phase(t - duty), dt));
  } else {
    const double naive = t < duty ? -1.0 + 2.0 * t / duty : 1.0 - 2.0 * (t - duty) / (1.0 - duty);
    const double kink = (2.0 / duty + 2.0 / (1.0 - duty)) * dt;
    return naive + kink * (blamp(t, dt) - blamp(wrap_phase(t - duty), dt));
  }
}

// w: object, frequency in, duty in, out, n, connected bits (1 frequency, 2 duty)
template <Shape S>
t_int *blep_perform(t_int *w) {
  auto *x = word_ptr<BlepOscillator>(w[1]);
  const float *fin = word_ptr<float>(w[2]);
  const float *din = word_ptr<float>(w[3]);
  float *out = word_ptr<float>(w[4]);
  const t_int n = w[5], connected = w[6];
  const float f0 = load_shared(x->frequency), d0 = load_shared(x->duty);
  double phase = x->phase;
  const double sr = x->sr;
  for (t_int i = 0; i < n; ++i) {
    const double f = connected & 1 ? fin[i] : f0;
    // The step is held below half a period so the residuals of neighbouring jumps stay apart.
    const double dt = std::min(std::fabs(f) / sr, 0.5);
    const double duty = std::clamp(double(connected & 2 ? din[i] : d0), 1e-4, 1.0 - 1e-4);
    out[i] = float(blep_sample<S>(phase, std::max(dt, 1e-12), f < 0 ? -1.0 : 1.0, duty));
    phase = wrap_phase(phase + f / sr);
  }
  x->phase = phase;
  return w + 7;
}

template <Shape S>
void blep_dsp(BlepOscillator *x, t_signal **sp, short *count, long inlets) {
  x->sr = sp[0]->s_sr;
  const float *duty = inlets > 1 ? sp[1]->s_vec : sp[0]->s_vec;
  const t_int connected = (count[0] ? 1 : 0) | (inlets > 1 && count[1] ? 2 : 0);
  add_perform(blep_perform<S>, x, sp[0]->s_vec, duty, sp[inlets]->s_vec, sp[0]->s_n, long(connected));
}

// Signal inlets: frequency, then the duty for rect~ and tri~. Numbers set whichever inlet
// they arrive at.
void *blep_new(t_symbol *name, long argc, t_atom *argv, long inlets);
void blep_float(BlepOscillator *x, double v);
void blep_int(BlepOscillator *x, t_atom_long v);

}  // namespace loom::rt::signal
