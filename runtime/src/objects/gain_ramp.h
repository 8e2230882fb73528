// The smoothed factor of gain~ and live.gain~: messages set a target, the audio side glides to
// it in a straight line over the ramp time, so a moved slider never clicks.
#pragma once

#include "signal_object.h"

namespace loom::rt::signal {

struct GainRamp {
  float target;   // set by messages
  float rampMs;   // set by messages
  float seen;     // the target the current glide heads for
  double factor;  // the factor of the last sample
  double step;
  long left;  // samples of the glide still to come
};

// Starts at `factor` with no glide.
inline void gain_ramp_init(GainRamp &g, double factor, double rampMs) {
  g.target = g.seen = float(factor);
  g.factor = factor;
  g.rampMs = float(rampMs);
}

// n samples of in times the factor, into out.
inline void gain_ramp_run(GainRamp &g, const float *in, float *out, long n, double sr) {
  const float target = load_shared(g.target);
  if (target != g.seen) {
    g.seen = target;
    g.left = ms_to_samples(load_shared(g.rampMs), sr);
    if (g.left > 0)
      g.step = (double(target) - g.factor) / double(g.left);
    else
      g.factor = target;
  }
  long i = 0;
  for (; i < n && g.left > 0; ++i, --g.left) {
    g.factor += g.step;
    out[i] = float(in[i] * g.factor);
  }
  if (g.left == 0) g.factor = g.seen;
  const float f = float(g.factor);
  for (; i < n; ++i) out[i] = in[i] * f;
}

}  // namespace loom::rt::signal
