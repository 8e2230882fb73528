// Four-lane natural logarithm and exponential on packed single floats (the single-precision
// Cephes logf and expf), shared by the vector operators and remap~.
//
// Both use only packed arithmetic, compares, masks and integer work on the float bits, so a
// vector is processed without per-lane branches or table lookups. Accuracy against the C
// library is about one ulp over the normal range (the tests state the bound they hold).
//
// Each kernel is also offered in two halves, begin and end, of about equal latency. Either
// kernel is one long chain of dependent operations (mostly its Horner polynomial), and the
// processor only keeps so many operations in flight, so a plain loop overlaps too few groups
// of four. A loop that issues the first half of the next group beside the second half of the
// current one runs two half-length chains side by side and gets through groups much faster;
// the values are the same as from log4 and exp4, which are just end(begin(x)).
#pragma once

#include <emmintrin.h>

namespace vector_math {

// ---- ln x -----------------------------------------------------------------------------------

// What log4_begin hands to log4_end: the reduced mantissa m, its square, the exponent and the
// polynomial so far, and the lanes that give NaN.
struct LogPartial {
  __m128 m, z, e, y, invalid;
};

// Lanes known to hold positive normal floats: no domain test and no clamp are needed.
inline LogPartial log4_begin_positive(__m128 x) {
  const __m128 one = _mm_set1_ps(1.0f);

  // Mantissa in [0.5, 1).
  __m128 m = _mm_and_ps(x, _mm_castsi128_ps(_mm_set1_epi32(int(0x807fffffu))));
  m = _mm_or_ps(m, _mm_set1_ps(0.5f));

  // Below sqrt(1/2): one exponent less and m = 2m - 1, so the polynomial sees |m| < 0.42.
  // The exponent stays an integer until then: biased exponent - 127 + 1, minus one for the
  // small lanes (whose mask is -1 as an integer); every step is exact, as in float.
  const __m128 small = _mm_cmplt_ps(m, _mm_set1_ps(0.70710677f));
  const __m128i exponent = _mm_add_epi32(_mm_sub_epi32(_mm_srli_epi32(_mm_castps_si128(x), 23), _mm_set1_epi32(126)),
                                         _mm_castps_si128(small));
  m = _mm_add_ps(_mm_sub_ps(m, one), _mm_and_ps(m, small));

  LogPartial p;
  p.m = m;
  p.z = _mm_mul_ps(m, m);
  p.e = _mm_cvtepi32_ps(exponent);
  p.invalid = _mm_setzero_ps();
  __m128 y = _mm_set1_ps(0.070376836f);
  y = _mm_add_ps(_mm_mul_ps(y, m), _mm_set1_ps(-0.1151461f));
  y = _mm_add_ps(_mm_mul_ps(y, m), _mm_set1_ps(0.116769984f));
  y = _mm_add_ps(_mm_mul_ps(y, m), _mm_set1_ps(-0.12420141f));
  y = _mm_add_ps(_mm_mul_ps(y, m), _mm_set1_ps(0.14249323f));
  p.y = y;
  return p;
}

// Any lanes. Lanes with x <= 0 give a NaN with every bit set; +infinity and NaN lanes give a
// finite value (the largest exponent), denormal lanes the logarithm of the smallest normal.
inline LogPartial log4_begin(__m128 x) {
  const __m128 invalid = _mm_cmple_ps(x, _mm_setzero_ps());
  // max takes its second operand when either is NaN, so a NaN lane becomes the smallest normal.
  LogPartial p = log4_begin_positive(_mm_max_ps(x, _mm_castsi128_ps(_mm_set1_epi32(0x00800000))));
  p.invalid = invalid;
  return p;
}

inline __m128 log4_end(const LogPartial &p) {
  const __m128 m = p.m;
  __m128 y = p.y;
  y = _mm_add_ps(_mm_mul_ps(y, m), _mm_set1_ps(-0.16668057f));
  y = _mm_add_ps(_mm_mul_ps(y, m), _mm_set1_ps(0.20000714f));
  y = _mm_add_ps(_mm_mul_ps(y, m), _mm_set1_ps(-0.24999994f));
  y = _mm_add_ps(_mm_mul_ps(y, m), _mm_set1_ps(0.3333333f));
  y = _mm_mul_ps(_mm_mul_ps(y, m), p.z);

  // ln 2 in two parts, the small one first, so e * ln 2 adds without losing the low bits.
  y = _mm_add_ps(y, _mm_mul_ps(p.e, _mm_set1_ps(-0.00021219444f)));
  y = _mm_sub_ps(y, _mm_mul_ps(p.z, _mm_set1_ps(0.5f)));
  const __m128 result = _mm_add_ps(_mm_add_ps(m, y), _mm_mul_ps(p.e, _mm_set1_ps(0.693359375f)));
  return _mm_or_ps(result, p.invalid);
}

inline __m128 log4(__m128 x) { return log4_end(log4_begin(x)); }

// ---- e^x ------------------------------------------------------------------------------------

// What exp4_begin hands to exp4_end: the reduced argument, the polynomial so far and 2^t.
struct ExpPartial {
  __m128 x, y, scale;
};

// Inputs are held to +-88.3762589 first: above, the result saturates near 2.4e38; below, it
// is 0; a NaN lane counts as the upper bound.
inline ExpPartial exp4_begin(__m128 x) {
  const __m128 one = _mm_set1_ps(1.0f);
  // min takes its second operand when either is NaN.
  x = _mm_min_ps(x, _mm_set1_ps(88.3762589f));
  x = _mm_max_ps(x, _mm_set1_ps(-88.3762589f));

  // t = floor(x log2 e + 0.5), from a truncation corrected downwards for negative values.
  const __m128 f = _mm_add_ps(_mm_mul_ps(x, _mm_set1_ps(1.44269502f)), _mm_set1_ps(0.5f));
  __m128 t = _mm_cvtepi32_ps(_mm_cvttps_epi32(f));
  t = _mm_sub_ps(t, _mm_and_ps(_mm_cmpgt_ps(t, f), one));

  x = _mm_sub_ps(x, _mm_mul_ps(t, _mm_set1_ps(0.693359375f)));
  x = _mm_sub_ps(x, _mm_mul_ps(t, _mm_set1_ps(-0.00021219444f)));

  ExpPartial p;
  p.x = x;
  // 2^t built directly in the exponent field.
  const __m128i biased = _mm_add_epi32(_mm_cvttps_epi32(t), _mm_set1_epi32(127));
  p.scale = _mm_castsi128_ps(_mm_slli_epi32(biased, 23));
  __m128 y = _mm_set1_ps(0.000198756912f);
  y = _mm_add_ps(_mm_mul_ps(y, x), _mm_set1_ps(0.00139819994f));
  p.y = y;
  return p;
}

inline __m128 exp4_end(const ExpPartial &p) {
  const __m128 x = p.x;
  __m128 y = p.y;
  y = _mm_add_ps(_mm_mul_ps(y, x), _mm_set1_ps(0.00833345205f));
  y = _mm_add_ps(_mm_mul_ps(y, x), _mm_set1_ps(0.0416657962f));
  y = _mm_add_ps(_mm_mul_ps(y, x), _mm_set1_ps(0.166666657f));
  y = _mm_add_ps(_mm_mul_ps(y, x), _mm_set1_ps(0.5f));
  y = _mm_add_ps(_mm_add_ps(_mm_mul_ps(y, _mm_mul_ps(x, x)), x), _mm_set1_ps(1.0f));
  return _mm_mul_ps(y, p.scale);
}

inline __m128 exp4(__m128 x) { return exp4_end(exp4_begin(x)); }

}  // namespace vector_math
