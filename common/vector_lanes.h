// The packed operations the kernel table is written in, for four lanes (SSE2) and eight
// (AVX2), as one overload set on the register types, so that each record's packed form is one
// template over the lane width.
//
// The eight-lane overloads carry their own target attribute and everything else stays SSE2:
// a module built from this header runs on any x86-64, and the wide overloads are only reached
// through kernels chosen at "dsp" when the processor has AVX2 and FMA. Each wide overload is
// the same IEEE operation as its four-lane twin (the same compare predicates, the same NaN
// rules of min and max, the same truncating conversion), so both widths give the same bits;
// none of them contracts a multiply and an add into one rounding.
#pragma once

#include <immintrin.h>

#define LOOM_WIDE __attribute__((target("avx2,fma")))
// On a wide kernel: everything it calls inlined into it, so that the SSE2-compiled templates
// between the kernel and the eight-lane operations (a record's packed form, the group loop)
// become AVX2 code with no calls left.
#define LOOM_WIDE_KERNEL __attribute__((target("avx2,fma"), flatten))

namespace vector_lanes {

// ---- four lanes -------------------------------------------------------------------------------

template <class V>
V splat(float v);
template <>
inline __m128 splat<__m128>(float v) { return _mm_set1_ps(v); }

inline __m128 add(__m128 a, __m128 b) { return _mm_add_ps(a, b); }
inline __m128 sub(__m128 a, __m128 b) { return _mm_sub_ps(a, b); }
inline __m128 mul(__m128 a, __m128 b) { return _mm_mul_ps(a, b); }
inline __m128 div(__m128 a, __m128 b) { return _mm_div_ps(a, b); }
inline __m128 sqrt(__m128 a) { return _mm_sqrt_ps(a); }
inline __m128 max(__m128 a, __m128 b) { return _mm_max_ps(a, b); }
inline __m128 min(__m128 a, __m128 b) { return _mm_min_ps(a, b); }
inline __m128 bit_and(__m128 a, __m128 b) { return _mm_and_ps(a, b); }
inline __m128 and_not(__m128 a, __m128 b) { return _mm_andnot_ps(a, b); }
inline __m128 eq(__m128 a, __m128 b) { return _mm_cmpeq_ps(a, b); }
inline __m128 neq(__m128 a, __m128 b) { return _mm_cmpneq_ps(a, b); }
inline __m128 gt(__m128 a, __m128 b) { return _mm_cmpgt_ps(a, b); }
inline __m128 ge(__m128 a, __m128 b) { return _mm_cmpge_ps(a, b); }
inline __m128 lt(__m128 a, __m128 b) { return _mm_cmplt_ps(a, b); }
inline __m128 le(__m128 a, __m128 b) { return _mm_cmple_ps(a, b); }
// A mask of the lanes whose bits, and-ed with `field`, equal it.
inline __m128 bits_all_set(__m128 a, int field) {
  const __m128i f = _mm_set1_epi32(field);
  return _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(_mm_castps_si128(a), f), f));
}
inline __m128 clear_bits(__m128 a, int mask) { return _mm_and_ps(a, _mm_castsi128_ps(_mm_set1_epi32(mask))); }
// Truncated to a 32-bit integer (out of range and NaN: -2^31) and back to a float.
inline __m128 trunc_to_int32(__m128 a) { return _mm_cvtepi32_ps(_mm_cvttps_epi32(a)); }

// ---- eight lanes ------------------------------------------------------------------------------

template <>
LOOM_WIDE inline __m256 splat<__m256>(float v) { return _mm256_set1_ps(v); }

LOOM_WIDE inline __m256 add(__m256 a, __m256 b) { return _mm256_add_ps(a, b); }
LOOM_WIDE inline __m256 sub(__m256 a, __m256 b) { return _mm256_sub_ps(a, b); }
LOOM_WIDE inline __m256 mul(__m256 a, __m256 b) { return _mm256_mul_ps(a, b); }
LOOM_WIDE inline __m256 div(__m256 a, __m256 b) { return _mm256_div_ps(a, b); }
LOOM_WIDE inline __m256 sqrt(__m256 a) { return _mm256_sqrt_ps(a); }
LOOM_WIDE inline __m256 max(__m256 a, __m256 b) { return _mm256_max_ps(a, b); }
LOOM_WIDE inline __m256 min(__m256 a, __m256 b) { return _mm256_min_ps(a, b); }
LOOM_WIDE inline __m256 bit_and(__m256 a, __m256 b) { return _mm256_and_ps(a, b); }
LOOM_WIDE inline __m256 and_not(__m256 a, __m256 b) { return _mm256_andnot_ps(a, b); }
// The predicates of the SSE2 compares: ordered and signalling for the orderings, unordered for
// "not equal".
LOOM_WIDE inline __m256 eq(__m256 a, __m256 b) { return _mm256_cmp_ps(a, b, _CMP_EQ_OQ); }
LOOM_WIDE inline __m256 neq(__m256 a, __m256 b) { return _mm256_cmp_ps(a, b, _CMP_NEQ_UQ); }
LOOM_WIDE inline __m256 gt(__m256 a, __m256 b) { return _mm256_cmp_ps(a, b, _CMP_GT_OS); }
LOOM_WIDE inline __m256 ge(__m256 a, __m256 b) { return _mm256_cmp_ps(a, b, _CMP_GE_OS); }
LOOM_WIDE inline __m256 lt(__m256 a, __m256 b) { return _mm256_cmp_ps(a, b, _CMP_LT_OS); }
LOOM_WIDE inline __m256 le(__m256 a, __m256 b) { return _mm256_cmp_ps(a, b, _CMP_LE_OS); }
LOOM_WIDE inline __m256 bits_all_set(__m256 a, int field) {
  const __m256i f = _mm256_set1_epi32(field);
  return _mm256_castsi256_ps(_mm256_cmpeq_epi32(_mm256_and_si256(_mm256_castps_si256(a), f), f));
}
LOOM_WIDE inline __m256 clear_bits(__m256 a, int mask) {
  return _mm256_and_ps(a, _mm256_castsi256_ps(_mm256_set1_epi32(mask)));
}
LOOM_WIDE inline __m256 trunc_to_int32(__m256 a) { return _mm256_cvtepi32_ps(_mm256_cvttps_epi32(a)); }

// Unaligned on every vector: on data that is aligned they cost the same as the aligned forms.
LOOM_WIDE inline __m256 load8(const float *p) { return _mm256_loadu_ps(p); }
LOOM_WIDE inline void store8(float *p, __m256 v) { _mm256_storeu_ps(p, v); }

template <class V>
constexpr int width = sizeof(V) / sizeof(float);

}  // namespace vector_lanes
