/*
 * Moves a value through a queue of segments, one sample at a time. ramp_post leaves a command in
 * the pending fields, and ramp_run has take() apply it before writing a vector. Unfinished
 * segments carry over between calls, and an empty or paused queue holds the last value.
 */
#include "ramp.h"

#include <algorithm>
#include <cmath>

#include "signal_object.h"

namespace loom::rt::signal {

namespace {

// What the perform routine does with a command it took.
void take(Ramp &r, double sr) {
  // The caller must hold the flag, as the pending fields are read here.
  switch (r.pendingKind) {
    case RampCommand::Segments:
      r.count = r.pendingCount;
      std::copy(r.pending, r.pending + r.count, r.active);
      r.at = 0;
      r.done = 0;
      // Starting from the value reached so far lets a new ramp interrupt an old one without a
      // jump.
      r.start = r.value;
      r.length = r.count > 0 ? ms_to_samples(r.active[0].ms, sr) : 0;
      r.paused = false;
      break;
    case RampCommand::Stop:
      r.count = r.at = 0;
      r.paused = false;
      break;
    case RampCommand::Pause:
      r.paused = true;
      break;
    case RampCommand::Resume:
      r.paused = false;
      break;
  }
}

}  // namespace

// Values from -1 to 1 (held to +-0.995) bend by a factor of up to about 400 in slope.
double curve_shape(double curve, double p) {
  const double c = std::clamp(curve, -0.995, 0.995);
  // Zero would divide 0 by 0 below, and NaN passes through the clamp, so both count as straight.
  if (c == 0.0 || c != c) return p;
  // For curve 0.5, k is 2 ln 3, so p = 0.5 gives (3 - 1) / (9 - 1) = 0.25; curve -0.5 gives 0.75.
  const double k = 2.0 * std::log((1.0 + c) / (1.0 - c));
  return std::expm1(k * p) / std::expm1(k);
}

void ramp_post(Ramp &r, RampCommand kind, const Segment *segments, int count) {
  spin_hold(r.flag);
  r.pendingKind = kind;
  r.pendingCount = std::clamp(count, 0, int(kMostSegments));
  std::copy(segments, segments + r.pendingCount, r.pending);
  __atomic_add_fetch(&r.serial, 1, __ATOMIC_RELEASE);
  spin_release(r.flag);
}

void ramp_set(Ramp &r, double value) { r.value = r.start = value; }

bool ramp_run(Ramp &r, float *out, long n, double sr) {
  const int serial = __atomic_load_n(&r.serial, __ATOMIC_ACQUIRE);
  // The audio side never waits: if the flag is taken, seen stays behind and the next vector tries
  // again.
  if (serial != r.seen && spin_try(r.flag)) {
    // Read again under the flag, since a newer command may have arrived after the first read and
    // would otherwise be taken twice.
    r.seen = __atomic_load_n(&r.serial, __ATOMIC_ACQUIRE);
    take(r, sr);
    spin_release(r.flag);
  }
  bool finished = false;
  long i = 0;
  while (i < n) {
    if (r.at >= r.count || r.paused) {
      std::fill(out + i, out + n, float(r.value));
      break;
    }
    const Segment &s = r.active[r.at];
    // A segment without length writes no sample itself; the next segment or the hold above
    // supplies it.
    if (r.length <= 0) {
      r.value = s.target;
    } else {
      for (; i < n && r.done < r.length; ++i) {
        // Counting first makes the last sample land on the target: 0 to 1 over 4 samples gives
        // 0.25, 0.5, 0.75, 1.
        ++r.done;
        r.value = r.start + (s.target - r.start) * curve_shape(s.curve, double(r.done) / double(r.length));
        out[i] = float(r.value);
      }
      if (r.done < r.length) break;
    }
    r.value = s.target;
    r.start = s.target;
    r.done = 0;
    if (++r.at < r.count)
      r.length = ms_to_samples(r.active[r.at].ms, sr);
    else
      finished = true;
  }
  return finished;
}

}  // namespace loom::rt::signal
