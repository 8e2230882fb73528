// The two flushes of the recursive kernels (sosfilt~, driftcut~, harmwarp~), which keep
// denormal numbers out of their output and their state without touching the processor's
// modes. Each kernel applies them in this order: the output first, then the state.
#pragma once

#include <cfloat>
#include <cmath>

// A result rounded to a float, written as 0 when that float is denormal (infinities and NaNs
// pass unchanged).
inline float flush_output(double y) {
  const float f = static_cast<float>(y);
  return (f != 0.0f && std::fabs(f) < FLT_MIN) ? 0.0f : f;
}

// A state value whose magnitude is below 2^-1021 (the upper ten bits of its exponent field all
// 0), stored as 0, so the recursion never enters the slow denormal range of doubles.
inline double flush_state(double v) { return std::fabs(v) < 0x1p-1021 ? 0.0 : v; }
