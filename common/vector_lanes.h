// The packed operations the kernel table is written in, for four lanes (SSE2), eight (AVX2)
// and sixteen (AVX-512), as one overload set on the register types, so that each record's
// packed form, the logarithm, exponential, sine and cosine included, is one template over the
// lane width.
//
// The wide overloads carry their own target attribute and everything else stays SSE2: a module
// built from this header runs on any x86-64, and the wide overloads are only reached through
// kernels chosen at "dsp" when the processor has the width. Each wide overload is the same IEEE
// operation as its four-lane twin (the same compare predicates, the same NaN rules of min and
// max, the same truncating conversion, the same integer arithmetic on the float bits), so all
// widths give the same bits; none of them contracts a multiply and an add into one rounding.
//
// A compare gives a Mask: a register of all-ones lanes at four and eight lanes, a mask register
// at sixteen; keep, drop, select and fill are the ways a mask is applied.
#pragma once

// gcc 12's AVX-512 intrinsics fill the lanes no mask selects from a deliberately uninitialised
// register, which its own uninitialised-use warning then reports wherever they are inlined.
#if defined(__clang__)
#include <immintrin.h>
#else
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop
#endif

#include <utility>

#include "lane_support.h"

#define LOOM_TARGET_8 __attribute__((target("avx2,fma")))
#define LOOM_TARGET_16 __attribute__((target("avx512f,avx512bw,avx512dq,avx512vl,avx2,fma")))
// On a wide kernel: everything it calls inlined into it, so that the SSE2-compiled templates
// between the kernel and the wide operations (a record's packed form, the group loop) become
// code of the kernel's width with no calls left.
#define LOOM_KERNEL_8 __attribute__((target("avx2,fma"), flatten))
#define LOOM_KERNEL_16 __attribute__((target("avx512f,avx512bw,avx512dq,avx512vl,avx2,fma"), flatten))

namespace vector_lanes {

template <class V>
constexpr int width = sizeof(V) / sizeof(float);

template <class V>
V splat(float v);

// ---- four lanes -------------------------------------------------------------------------------

template <>
inline __m128 splat<__m128>(float v) {
  return _mm_set1_ps(v);
}
inline __m128i splat_int(__m128, int v) { return _mm_set1_epi32(v); }

inline __m128 add(__m128 a, __m128 b) { return _mm_add_ps(a, b); }
inline __m128 sub(__m128 a, __m128 b) { return _mm_sub_ps(a, b); }
inline __m128 mul(__m128 a, __m128 b) { return _mm_mul_ps(a, b); }
inline __m128 div(__m128 a, __m128 b) { return _mm_div_ps(a, b); }
inline __m128 sqrt(__m128 a) { return _mm_sqrt_ps(a); }
inline __m128 max(__m128 a, __m128 b) { return _mm_max_ps(a, b); }
inline __m128 min(__m128 a, __m128 b) { return _mm_min_ps(a, b); }
inline __m128 bit_and(__m128 a, __m128 b) { return _mm_and_ps(a, b); }
inline __m128 bit_or(__m128 a, __m128 b) { return _mm_or_ps(a, b); }
inline __m128 bit_xor(__m128 a, __m128 b) { return _mm_xor_ps(a, b); }

inline __m128 eq(__m128 a, __m128 b) { return _mm_cmpeq_ps(a, b); }
inline __m128 neq(__m128 a, __m128 b) { return _mm_cmpneq_ps(a, b); }
inline __m128 gt(__m128 a, __m128 b) { return _mm_cmpgt_ps(a, b); }
inline __m128 ge(__m128 a, __m128 b) { return _mm_cmpge_ps(a, b); }
inline __m128 lt(__m128 a, __m128 b) { return _mm_cmplt_ps(a, b); }
inline __m128 le(__m128 a, __m128 b) { return _mm_cmple_ps(a, b); }
// Lanes whose exponent field is all ones (infinities and NaNs).
inline __m128 non_finite(__m128 a) {
  const __m128i f = _mm_set1_epi32(0x7f800000);
  return _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(_mm_castps_si128(a), f), f));
}

inline __m128 keep(__m128 m, __m128 v) { return _mm_and_ps(m, v); }     // v where m, else +0
inline __m128 drop(__m128 m, __m128 v) { return _mm_andnot_ps(m, v); }  // +0 where m, else v
inline __m128 select(__m128 m, __m128 a, __m128 b) {
  return _mm_or_ps(_mm_and_ps(m, a), _mm_andnot_ps(m, b));
}
inline __m128 fill(__m128 m, __m128 v) { return _mm_or_ps(v, m); }    // every bit set where m
inline __m128i mask_as_int(__m128 m) { return _mm_castps_si128(m); }  // -1 where m, else 0

inline __m128i as_int(__m128 a) { return _mm_castps_si128(a); }
inline __m128 as_float(__m128i a) { return _mm_castsi128_ps(a); }
// Truncated to a 32-bit integer (out of range and NaN: -2^31), and an integer rounded to a float.
inline __m128i trunc_int(__m128 a) { return _mm_cvttps_epi32(a); }
inline __m128 to_float(__m128i a) { return _mm_cvtepi32_ps(a); }

inline __m128i iadd(__m128i a, __m128i b) { return _mm_add_epi32(a, b); }
inline __m128i isub(__m128i a, __m128i b) { return _mm_sub_epi32(a, b); }
inline __m128i iand(__m128i a, __m128i b) { return _mm_and_si128(a, b); }
inline __m128i iand_not(__m128i a, __m128i b) { return _mm_andnot_si128(a, b); }  // ~a & b
inline __m128 ieq(__m128i a, __m128i b) { return _mm_castsi128_ps(_mm_cmpeq_epi32(a, b)); }
template <int n>
inline __m128i shift_left(__m128i a) {
  return _mm_slli_epi32(a, n);
}
template <int n>
inline __m128i shift_right(__m128i a) {
  return _mm_srli_epi32(a, n);
}

// ---- eight lanes ------------------------------------------------------------------------------

#if LOOM_LANES8
template <>
LOOM_TARGET_8 inline __m256 splat<__m256>(float v) {
  return _mm256_set1_ps(v);
}
LOOM_TARGET_8 inline __m256i splat_int(__m256, int v) { return _mm256_set1_epi32(v); }

LOOM_TARGET_8 inline __m256 add(__m256 a, __m256 b) { return _mm256_add_ps(a, b); }
LOOM_TARGET_8 inline __m256 sub(__m256 a, __m256 b) { return _mm256_sub_ps(a, b); }
LOOM_TARGET_8 inline __m256 mul(__m256 a, __m256 b) { return _mm256_mul_ps(a, b); }
LOOM_TARGET_8 inline __m256 div(__m256 a, __m256 b) { return _mm256_div_ps(a, b); }
LOOM_TARGET_8 inline __m256 sqrt(__m256 a) { return _mm256_sqrt_ps(a); }
LOOM_TARGET_8 inline __m256 max(__m256 a, __m256 b) { return _mm256_max_ps(a, b); }
LOOM_TARGET_8 inline __m256 min(__m256 a, __m256 b) { return _mm256_min_ps(a, b); }
LOOM_TARGET_8 inline __m256 bit_and(__m256 a, __m256 b) { return _mm256_and_ps(a, b); }
LOOM_TARGET_8 inline __m256 bit_or(__m256 a, __m256 b) { return _mm256_or_ps(a, b); }
LOOM_TARGET_8 inline __m256 bit_xor(__m256 a, __m256 b) { return _mm256_xor_ps(a, b); }

// The predicates of the SSE2 compares: ordered and signalling for the orderings, unordered for
// "not equal".
LOOM_TARGET_8 inline __m256 eq(__m256 a, __m256 b) { return _mm256_cmp_ps(a, b, _CMP_EQ_OQ); }
LOOM_TARGET_8 inline __m256 neq(__m256 a, __m256 b) { return _mm256_cmp_ps(a, b, _CMP_NEQ_UQ); }
LOOM_TARGET_8 inline __m256 gt(__m256 a, __m256 b) { return _mm256_cmp_ps(a, b, _CMP_GT_OS); }
LOOM_TARGET_8 inline __m256 ge(__m256 a, __m256 b) { return _mm256_cmp_ps(a, b, _CMP_GE_OS); }
LOOM_TARGET_8 inline __m256 lt(__m256 a, __m256 b) { return _mm256_cmp_ps(a, b, _CMP_LT_OS); }
LOOM_TARGET_8 inline __m256 le(__m256 a, __m256 b) { return _mm256_cmp_ps(a, b, _CMP_LE_OS); }
LOOM_TARGET_8 inline __m256 non_finite(__m256 a) {
  const __m256i f = _mm256_set1_epi32(0x7f800000);
  return _mm256_castsi256_ps(_mm256_cmpeq_epi32(_mm256_and_si256(_mm256_castps_si256(a), f), f));
}

LOOM_TARGET_8 inline __m256 keep(__m256 m, __m256 v) { return _mm256_and_ps(m, v); }
LOOM_TARGET_8 inline __m256 drop(__m256 m, __m256 v) { return _mm256_andnot_ps(m, v); }
LOOM_TARGET_8 inline __m256 select(__m256 m, __m256 a, __m256 b) {
  return _mm256_or_ps(_mm256_and_ps(m, a), _mm256_andnot_ps(m, b));
}
LOOM_TARGET_8 inline __m256 fill(__m256 m, __m256 v) { return _mm256_or_ps(v, m); }
LOOM_TARGET_8 inline __m256i mask_as_int(__m256 m) { return _mm256_castps_si256(m); }

LOOM_TARGET_8 inline __m256i as_int(__m256 a) { return _mm256_castps_si256(a); }
LOOM_TARGET_8 inline __m256 as_float(__m256i a) { return _mm256_castsi256_ps(a); }
LOOM_TARGET_8 inline __m256i trunc_int(__m256 a) { return _mm256_cvttps_epi32(a); }
LOOM_TARGET_8 inline __m256 to_float(__m256i a) { return _mm256_cvtepi32_ps(a); }

LOOM_TARGET_8 inline __m256i iadd(__m256i a, __m256i b) { return _mm256_add_epi32(a, b); }
LOOM_TARGET_8 inline __m256i isub(__m256i a, __m256i b) { return _mm256_sub_epi32(a, b); }
LOOM_TARGET_8 inline __m256i iand(__m256i a, __m256i b) { return _mm256_and_si256(a, b); }
LOOM_TARGET_8 inline __m256i iand_not(__m256i a, __m256i b) { return _mm256_andnot_si256(a, b); }
LOOM_TARGET_8 inline __m256 ieq(__m256i a, __m256i b) {
  return _mm256_castsi256_ps(_mm256_cmpeq_epi32(a, b));
}
template <int n>
LOOM_TARGET_8 inline __m256i shift_left(__m256i a) {
  return _mm256_slli_epi32(a, n);
}
template <int n>
LOOM_TARGET_8 inline __m256i shift_right(__m256i a) {
  return _mm256_srli_epi32(a, n);
}

// Unaligned on every vector: on data that is aligned they cost the same as the aligned forms.
LOOM_TARGET_8 inline __m256 load8(const float *p) { return _mm256_loadu_ps(p); }
LOOM_TARGET_8 inline void store8(float *p, __m256 v) { _mm256_storeu_ps(p, v); }
#endif

// ---- sixteen lanes ----------------------------------------------------------------------------

#if LOOM_LANES16
template <>
LOOM_TARGET_16 inline __m512 splat<__m512>(float v) {
  return _mm512_set1_ps(v);
}
LOOM_TARGET_16 inline __m512i splat_int(__m512, int v) { return _mm512_set1_epi32(v); }

LOOM_TARGET_16 inline __m512 add(__m512 a, __m512 b) { return _mm512_add_ps(a, b); }
LOOM_TARGET_16 inline __m512 sub(__m512 a, __m512 b) { return _mm512_sub_ps(a, b); }
LOOM_TARGET_16 inline __m512 mul(__m512 a, __m512 b) { return _mm512_mul_ps(a, b); }
LOOM_TARGET_16 inline __m512 div(__m512 a, __m512 b) { return _mm512_div_ps(a, b); }
LOOM_TARGET_16 inline __m512 sqrt(__m512 a) { return _mm512_sqrt_ps(a); }
LOOM_TARGET_16 inline __m512 max(__m512 a, __m512 b) { return _mm512_max_ps(a, b); }
LOOM_TARGET_16 inline __m512 min(__m512 a, __m512 b) { return _mm512_min_ps(a, b); }
LOOM_TARGET_16 inline __m512 bit_and(__m512 a, __m512 b) { return _mm512_and_ps(a, b); }
LOOM_TARGET_16 inline __m512 bit_or(__m512 a, __m512 b) { return _mm512_or_ps(a, b); }
LOOM_TARGET_16 inline __m512 bit_xor(__m512 a, __m512 b) { return _mm512_xor_ps(a, b); }

LOOM_TARGET_16 inline __mmask16 eq(__m512 a, __m512 b) { return _mm512_cmp_ps_mask(a, b, _CMP_EQ_OQ); }
LOOM_TARGET_16 inline __mmask16 neq(__m512 a, __m512 b) { return _mm512_cmp_ps_mask(a, b, _CMP_NEQ_UQ); }
LOOM_TARGET_16 inline __mmask16 gt(__m512 a, __m512 b) { return _mm512_cmp_ps_mask(a, b, _CMP_GT_OS); }
LOOM_TARGET_16 inline __mmask16 ge(__m512 a, __m512 b) { return _mm512_cmp_ps_mask(a, b, _CMP_GE_OS); }
LOOM_TARGET_16 inline __mmask16 lt(__m512 a, __m512 b) { return _mm512_cmp_ps_mask(a, b, _CMP_LT_OS); }
LOOM_TARGET_16 inline __mmask16 le(__m512 a, __m512 b) { return _mm512_cmp_ps_mask(a, b, _CMP_LE_OS); }
// Quiet and signalling NaNs and both infinities: one classification, which reads the bits as
// they are (denormals-are-zero does not apply to it, nor could it change these classes).
LOOM_TARGET_16 inline __mmask16 non_finite(__m512 a) {
  return _mm512_fpclass_ps_mask(a, 0x01 | 0x08 | 0x10 | 0x80);
}

// The masked moves pass the unselected lanes' bits through untouched: a denormal product kept
// by the multiply (flush-to-zero off) stays the denormal it is at four lanes.
LOOM_TARGET_16 inline __m512 keep(__mmask16 m, __m512 v) { return _mm512_maskz_mov_ps(m, v); }
LOOM_TARGET_16 inline __m512 drop(__mmask16 m, __m512 v) { return _mm512_maskz_mov_ps(__mmask16(~m), v); }
LOOM_TARGET_16 inline __m512 select(__mmask16 m, __m512 a, __m512 b) { return _mm512_mask_blend_ps(m, b, a); }
LOOM_TARGET_16 inline __m512 fill(__mmask16 m, __m512 v) {
  return _mm512_mask_mov_ps(v, m, _mm512_castsi512_ps(_mm512_set1_epi32(-1)));
}
LOOM_TARGET_16 inline __m512i mask_as_int(__mmask16 m) { return _mm512_movm_epi32(m); }

LOOM_TARGET_16 inline __m512i as_int(__m512 a) { return _mm512_castps_si512(a); }
LOOM_TARGET_16 inline __m512 as_float(__m512i a) { return _mm512_castsi512_ps(a); }
LOOM_TARGET_16 inline __m512i trunc_int(__m512 a) { return _mm512_cvttps_epi32(a); }
LOOM_TARGET_16 inline __m512 to_float(__m512i a) { return _mm512_cvtepi32_ps(a); }

LOOM_TARGET_16 inline __m512i iadd(__m512i a, __m512i b) { return _mm512_add_epi32(a, b); }
LOOM_TARGET_16 inline __m512i isub(__m512i a, __m512i b) { return _mm512_sub_epi32(a, b); }
LOOM_TARGET_16 inline __m512i iand(__m512i a, __m512i b) { return _mm512_and_si512(a, b); }
LOOM_TARGET_16 inline __m512i iand_not(__m512i a, __m512i b) { return _mm512_andnot_si512(a, b); }
LOOM_TARGET_16 inline __mmask16 ieq(__m512i a, __m512i b) { return _mm512_cmpeq_epi32_mask(a, b); }
template <int n>
LOOM_TARGET_16 inline __m512i shift_left(__m512i a) {
  return _mm512_slli_epi32(a, n);
}
template <int n>
LOOM_TARGET_16 inline __m512i shift_right(__m512i a) {
  return _mm512_srli_epi32(a, n);
}

LOOM_TARGET_16 inline __m512 load16(const float *p) { return _mm512_loadu_ps(p); }
LOOM_TARGET_16 inline void store16(float *p, __m512 v) { _mm512_storeu_ps(p, v); }
#endif

// ---- every width ------------------------------------------------------------------------------

template <class V>
using Int = decltype(as_int(std::declval<V>()));  // the same lanes as 32-bit integers
template <class V>
using Mask = decltype(eq(std::declval<V>(), std::declval<V>()));  // what a compare gives

// The integer v in every lane of V's integer form.
template <class V>
inline Int<V> splat_int(int v) {
  return splat_int(V{}, v);
}

template <class V>
inline V keep_bits(V a, int mask) {
  return bit_and(a, as_float(splat_int<V>(mask)));
}
// Truncated to a 32-bit integer (out of range and NaN: -2^31) and back to a float.
template <class V>
inline V trunc_to_int32(V a) {
  return to_float(trunc_int(a));
}

}  // namespace vector_lanes
