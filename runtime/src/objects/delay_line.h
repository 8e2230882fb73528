// The delay lines of comb~, allpass~ and delay~: a power-of-two ring of floats, written one
// sample at a time and read at a fractional distance back with linear interpolation.
#pragma once

#include <algorithm>
#include <cmath>

#include "loom/loom.h"

namespace loom::rt::signal {

struct DelayLine {
  float *samples;
  long size;  // a power of two
  long at;    // where the next sample goes
};

// Room for `most` samples of delay; keeps the line when it is already that size. False, and
// the old line kept, without memory.
inline bool delay_line_size(DelayLine &d, long most) {
  long size = 2;
  while (size < most + 2) size <<= 1;
  if (size == d.size && d.samples) return true;
  auto *samples = static_cast<float *>(sysmem_newptrclear(long(sizeof(float)) * size));
  if (!samples) return false;
  sysmem_freeptr(d.samples);
  d.samples = samples;
  d.size = size;
  d.at = 0;
  return true;
}

inline void delay_line_free(DelayLine &d) { sysmem_freeptr(d.samples); }
inline void delay_line_clear(DelayLine &d) { std::fill(d.samples, d.samples + d.size, 0.0f); }

inline void delay_line_write(DelayLine &d, float v) {
  d.samples[d.at] = v;
  d.at = (d.at + 1) & (d.size - 1);
}

// The sample `delay` samples before the one written last (0: that one), held inside the line.
inline float delay_line_read(const DelayLine &d, double delay) {
  // A delay that is not a number reads as none: std::clamp would hand NaN on to the conversion.
  delay = delay > 0.0 ? std::min(delay, double(d.size - 2)) : 0.0;
  const double whole = std::floor(delay);
  const double frac = delay - whole;
  const long mask = d.size - 1;
  const long newer = (d.at - 1 - long(whole)) & mask;
  const float a = d.samples[newer], b = d.samples[(newer - 1) & mask];
  return float(a + (b - a) * frac);
}

}  // namespace loom::rt::signal
