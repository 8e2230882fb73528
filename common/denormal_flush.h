// The two flushes of the recursive kernels (sosfilt~, driftcut~, harmwarp~), which keep
// denormal numbers out of their output and their state without touching the processor's
// modes. Each kernel applies them in this order: the output first, then the state. The packed
// forms do the same to every lane, for kernels that work on several samples at once.
#pragma once

#include <emmintrin.h>

#include <cfloat>
#include <cmath>

// A result rounded to a float, written as 0 when that float is denormal (infinities and NaNs
// pass unchanged).
inline float flush_output(double y) {
  const float f = static_cast<float>(y);
  return std::fabs(f) < FLT_MIN ? 0.0f : f;
}

// A state value whose magnitude is below 2^-1021 (the upper ten bits of its exponent field all
// 0), stored as 0, so the recursion never enters the slow denormal range of doubles.
inline double flush_state(double v) { return std::fabs(v) < 0x1p-1021 ? 0.0 : v; }

inline __m128 flush_output(__m128d low, __m128d high) {
  const __m128 f = _mm_movelh_ps(_mm_cvtpd_ps(low), _mm_cvtpd_ps(high));
  const __m128 magnitude = _mm_andnot_ps(_mm_set1_ps(-0.0f), f);
  return _mm_andnot_ps(_mm_cmplt_ps(magnitude, _mm_set1_ps(FLT_MIN)), f);
}

inline __m128d flush_state(__m128d v) {
  const __m128d magnitude = _mm_andnot_pd(_mm_set1_pd(-0.0), v);
  return _mm_andnot_pd(_mm_cmplt_pd(magnitude, _mm_set1_pd(0x1p-1021)), v);
}
