// Band-limited saw~, rect~ and tri~ by PolyBLEP: the naive waveform plus, around each jump, a
// two-sample polynomial residual of a band-limited step (and, for tri~'s corners, its
// integral, PolyBLAMP). The oscillators share this record and perform routine.
//
// Hard sync: the rightmost inlet takes a master's 0-1 ramp (a phasor~, or another oscillator's
// phase), and each time it wraps (jumps by more than half) the phase restarts from 0 at the
// exact place between samples where the ramp passed 1 (or 0, for a falling ramp). The jump and the change of
// slope that the restart makes are smoothed by the same residuals on the samples either side of it, so while
// a signal is connected there the output runs one sample late: the sample before a reset is only finished
// once the next one shows where the reset fell.
#pragma once

#include <algorithm>
#include <cmath>

#include "signal_object.h"

namespace loom::rt::signal {

struct BlepOscillator {
  t_pxobject ob;
  float frequency;  // while no signal is connected
  float duty;       // rect~, tri~: the share of the period spent high / rising
  long syncInlet;   // the rightmost inlet
  double sr;
  // audio side
  double phase;      // of the next sample, 0 .. 1
  double lastPhase;  // of the sample before, and the step that followed it
  double lastStep;
  double held;      // while synced: the sample before, not yet sent
  double lastSync;  // the master's last finite value
};

// The residual of an upward step of 2 at phase 0, for phase t moving dt per sample either way:
// the band-limited step is the same whichever way the phase crosses the jump.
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

// The naive waveform at phase t and its slope (per turn of the phase).
template <Shape S>
double naive_value(double t, double duty) {
  if constexpr (S == Shape::Saw)
    return 2.0 * t - 1.0;
  else if constexpr (S == Shape::Rect)
    return t < duty ? 1.0 : -1.0;
  else
    return t < duty ? -1.0 + 2.0 * t / duty : 1.0 - 2.0 * (t - duty) / (1.0 - duty);
}

template <Shape S>
double naive_slope(double t, double duty) {
  if constexpr (S == Shape::Saw)
    return 2.0;
  else if constexpr (S == Shape::Rect)
    return 0.0;
  else
    return t < duty ? 2.0 / duty : -2.0 / (1.0 - duty);
}

// tri~'s change of slope per sample at its corners.
inline double corner(double dt, double duty) { return (2.0 / duty + 2.0 / (1.0 - duty)) * dt; }

// The residual of the waveform's own jump (or corner, for tri~) at phase 0.
template <Shape S>
double wrap_residual(double t, double dt, double duty) {
  if constexpr (S == Shape::Saw)
    return -blep(t, dt);
  else if constexpr (S == Shape::Rect)
    return blep(t, dt);
  else
    return corner(dt, duty) * blamp(t, dt);
}

// The residual of rect~'s fall (or tri~'s corner) at the duty point; saw~ has none.
template <Shape S>
double duty_residual(double t, double dt, double duty) {
  if constexpr (S == Shape::Saw)
    return 0.0;
  else if constexpr (S == Shape::Rect)
    return -blep(wrap_phase(t - duty), dt);
  else
    return -corner(dt, duty) * blamp(wrap_phase(t - duty), dt);
}

template <Shape S>
double blep_sample(double t, double dt, double duty) {
  return naive_value<S>(t, duty) + wrap_residual<S>(t, dt, duty) + duty_residual<S>(t, dt, duty);
}

// The residuals of a reset of the phase `after` samples before the sample it lands in
// (0 .. 1), a step of `step` and a change of slope of `bend` per sample, on the sample before
// it and the one after.
struct SyncResidual {
  double before, after;
};

inline SyncResidual sync_residual(double after, double step, double bend) {
  const double b = 1.0 - after;
  return {step * after * after / 2.0 + bend * after * after * after / 6.0,
          -step * b * b / 2.0 + bend * b * b * b / 6.0};
}

// The width of the residuals for a phase step: held below half a period so the residuals of
// neighbouring jumps stay apart, and above 0 so a still phase divides by no 0.
inline double residual_width(double step) { return std::clamp(std::fabs(step), 1e-12, 0.5); }

// Where a master ramp moving from `last` to `now` wrapped, in samples before `now` (0 .. 1):
// a fall of more than half is a rising ramp passing 1, a rise of more than half a falling one
// passing 0. -1 when it did not wrap. A ramp that stood on the end itself (1 then 0, as a ramp
// that includes both ends makes) wrapped there, a sample before.
inline double master_wrap(double last, double now) {
  const auto before_now = [](double past, double span) {
    return span > 0 ? std::clamp(past / span, 0.0, 1.0) : 1.0;
  };
  if (last - now > 0.5) return before_now(now, now + 1.0 - last);
  if (now - last > 0.5) return before_now(1.0 - now, last + 1.0 - now);
  return -1.0;
}

// How far a phase at `from` moving `step` a sample has to go to reach the edge at phase
// `edge`. A rising phase standing on an edge has crossed it (its naive value is the one past it),
// so the next is a turn away; a falling one has it still ahead, at 0.
inline double distance_to(double from, double step, double edge) {
  if (step < 0) return wrap_phase(from - edge);
  const double d = wrap_phase(edge - from);
  return d > 0 ? d : 1.0;
}

// w: object, frequency in, duty in, sync in, out, n, connected bits (1 frequency, 2 duty)
template <Shape S, bool Sync>
t_int *blep_perform(t_int *w) {
  auto *x = word_ptr<BlepOscillator>(w[1]);
  const float *fin = word_ptr<float>(w[2]);
  const float *din = word_ptr<float>(w[3]);
  const float *master = word_ptr<float>(w[4]);
  float *out = word_ptr<float>(w[5]);
  const t_int n = w[6], connected = w[7];
  const float f0 = load_shared(x->frequency), d0 = load_shared(x->duty);
  double phase = x->phase, last = x->lastPhase, lastStep = x->lastStep, held = x->held;
  double lastSync = x->lastSync;
  const double sr = x->sr;
  for (t_int i = 0; i < n; ++i) {
    // A NaN or infinite frequency holds the phase for that sample instead of poisoning it.
    const double step = finite_or_zero(connected & 1 ? fin[i] : f0) / sr;
    const double dt = residual_width(step);
    const double d = connected & 2 ? din[i] : d0;
    const double duty = std::isnan(d) ? 0.5 : std::clamp(d, 1e-4, 1.0 - 1e-4);
    double t = phase, sample = 0.0;
    bool reset = false;
    if constexpr (Sync) {
      const double m = master[i];
      if (std::isfinite(m)) {
        const double after = master_wrap(lastSync, m);
        if (after >= 0) {
          // The phase moved `reach` from `last` before the reset. Each edge of the waveform (its
          // own wrap, the duty point) it crossed on the way keeps its residuals, the part on
          // the sample before already there and the part on this sample added here, where the
          // phase would have been without the reset; an edge the reset cut off loses the part
          // the sample before was given in advance.
          const double reach = (1.0 - after) * lastStep, lastDt = residual_width(lastStep);
          const double reached = last + reach, unsynced = wrap_phase(last + lastStep);
          const bool rising = lastStep >= 0;
          const bool wrapped = rising ? reached >= 1.0 : reached < 0.0;
          // Where the phase was at the reset, and whether it passed the duty point on the way
          // (judged from the same phases the naive value is, so the two always agree).
          const double at = std::clamp(wrapped ? reached - (rising ? 1.0 : -1.0) : reached, 0.0, 1.0);
          const bool passedDuty = rising ? (wrapped ? last < duty || duty <= at : last < duty && duty <= at)
                                         : (wrapped ? duty <= last || at < duty : at < duty && duty <= last);
          double crossed = 0.0;
          if (wrapped)
            crossed += wrap_residual<S>(unsynced, lastDt, duty);
          else if (distance_to(last, lastStep, 0.0) < lastDt)
            held -= wrap_residual<S>(last, lastDt, duty);
          if (passedDuty)
            crossed += duty_residual<S>(unsynced, lastDt, duty);
          else if (distance_to(last, lastStep, duty) < lastDt)
            held -= duty_residual<S>(last, lastDt, duty);
          // The phase 0 it restarts from, as a falling phase reaches it (1).
          const double start = rising ? 0.0 : 1.0;
          t = wrap_phase(after * lastStep);
          const SyncResidual r =
              sync_residual(after, naive_value<S>(start, duty) - naive_value<S>(at, duty),
                            (naive_slope<S>(start, duty) - naive_slope<S>(at, duty)) * lastStep);
          held += r.before;
          // The new phase just past 0 is no wrap of the oscillator's own.
          sample = blep_sample<S>(t, dt, duty) - wrap_residual<S>(t, dt, duty) + r.after + crossed;
          reset = true;
        }
        lastSync = m;
      }
    }
    if (!reset) sample = blep_sample<S>(t, dt, duty);
    out[i] = float(Sync ? held : sample);
    held = sample;
    last = t;
    lastStep = step;
    phase = wrap_phase(t + step);
  }
  x->phase = phase;
  x->lastPhase = last;
  x->lastStep = lastStep;
  // Unsynced, the sample sent is held all the same, so a sync connected later starts its one
  // sample of lateness by sending it again (not a stale one), and no master value is kept, so
  // the master's first cannot pass for a wrap.
  x->held = held;
  x->lastSync = Sync ? lastSync : NAN;
  return w + 8;
}

// sp: frequency, the duty for rect~ and tri~, sync, outlet
template <Shape S>
void blep_dsp(BlepOscillator *x, t_signal **sp, short *count) {
  const long inlets = x->syncInlet + 1;
  x->sr = sp[0]->s_sr;
  const float *duty = inlets > 2 ? sp[1]->s_vec : sp[0]->s_vec;
  const bool sync = count[inlets - 1] != 0;
  const t_int connected = (count[0] ? 1 : 0) | (inlets > 2 && count[1] ? 2 : 0);
  add_perform(sync ? blep_perform<S, true> : blep_perform<S, false>, x, sp[0]->s_vec, duty,
              sp[inlets - 1]->s_vec, sp[inlets]->s_vec, sp[0]->s_n, long(connected));
}

// Signal inlets: frequency, then the duty for rect~ and tri~ (`duty`), then sync. Numbers set
// the frequency or the duty, whichever inlet they arrive at.
void *blep_new(t_symbol *name, long argc, t_atom *argv, bool duty);
void blep_float(BlepOscillator *x, double v);
void blep_int(BlepOscillator *x, t_atom_long v);

}  // namespace loom::rt::signal
