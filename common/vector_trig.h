// Four-lane sine and cosine on packed single floats (the single-precision Cephes sinf and
// cosf). The argument is reduced by a multiple of pi/4 held in a 32-bit integer, so results are
// meaningful while |x| * 4/pi stays below 2^31; accuracy is single precision for |x| up to
// several thousand.
#pragma once

#include <emmintrin.h>

namespace vector_math {

namespace trig_detail {

// The octant's polynomial: sine where (j & 2) is 0, cosine elsewhere,
// evaluated on the reduced argument r, with the sign bits in `sign` applied.
inline __m128 octant_polynomial(__m128 a, __m128 y, __m128i octant, __m128 sign) {
  __m128 r = _mm_add_ps(a, _mm_mul_ps(y, _mm_set1_ps(-0.78515625f)));
  r = _mm_add_ps(r, _mm_mul_ps(y, _mm_set1_ps(-0.00024187565f)));
  r = _mm_add_ps(r, _mm_mul_ps(y, _mm_set1_ps(-3.774895e-8f)));
  const __m128 z = _mm_mul_ps(r, r);

  __m128 c = _mm_set1_ps(2.44331568e-5f);
  c = _mm_add_ps(_mm_mul_ps(c, z), _mm_set1_ps(-0.00138873165f));
  c = _mm_add_ps(_mm_mul_ps(c, z), _mm_set1_ps(0.0416666456f));
  c = _mm_mul_ps(_mm_mul_ps(c, z), z);
  c = _mm_sub_ps(c, _mm_mul_ps(z, _mm_set1_ps(0.5f)));
  c = _mm_add_ps(c, _mm_set1_ps(1.0f));

  __m128 s = _mm_set1_ps(-0.000195152956f);
  s = _mm_add_ps(_mm_mul_ps(s, z), _mm_set1_ps(0.00833216123f));
  s = _mm_add_ps(_mm_mul_ps(s, z), _mm_set1_ps(-0.166666552f));
  s = _mm_mul_ps(_mm_mul_ps(s, z), r);
  s = _mm_add_ps(s, r);

  const __m128 use_sine =
      _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(octant, _mm_set1_epi32(2)), _mm_setzero_si128()));
  const __m128 selected = _mm_or_ps(_mm_and_ps(use_sine, s), _mm_andnot_ps(use_sine, c));
  return _mm_xor_ps(selected, sign);
}

// |x| and its even octant index j = ((int)(|x| 4/pi) + 1) & ~1, with j as a float in *y.
inline __m128i reduce(__m128 x, __m128 *a, __m128 *y) {
  *a = _mm_and_ps(x, _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff)));
  __m128i j = _mm_cvttps_epi32(_mm_mul_ps(*a, _mm_set1_ps(1.27323949f)));
  j = _mm_and_si128(_mm_add_epi32(j, _mm_set1_epi32(1)), _mm_set1_epi32(~1));
  *y = _mm_cvtepi32_ps(j);
  return j;
}

}  // namespace trig_detail

inline __m128 sin4(__m128 x) {
  __m128 a, y;
  const __m128i j = trig_detail::reduce(x, &a, &y);
  const __m128 sign = _mm_xor_ps(_mm_and_ps(x, _mm_castsi128_ps(_mm_set1_epi32(int(0x80000000u)))),
                                 _mm_castsi128_ps(_mm_slli_epi32(_mm_and_si128(j, _mm_set1_epi32(4)), 29)));
  return trig_detail::octant_polynomial(a, y, j, sign);
}

inline __m128 cos4(__m128 x) {
  __m128 a, y;
  __m128i j = trig_detail::reduce(x, &a, &y);
  j = _mm_sub_epi32(j, _mm_set1_epi32(2));
  const __m128 sign = _mm_castsi128_ps(_mm_slli_epi32(_mm_andnot_si128(j, _mm_set1_epi32(4)), 29));
  return trig_detail::octant_polynomial(a, y, j, sign);
}

}  // namespace vector_math
