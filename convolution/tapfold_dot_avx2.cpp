// The wide dot product. Compiled for AVX2 and FMA function by function, so the module runs on
// any SSE2 processor and reaches this code only when the processor has both.
//
// One output at a time is bound by the latency of its chain of multiply-adds and by two loads
// per multiply-add. Eight neighbouring outputs share each kernel load and give eight
// independent chains, which keeps both multiply-add units busy; their windows overlap, so
// some are shifted together in registers instead of loaded.
#include <immintrin.h>

#include "tapfold_dot.h"

#define LOOM_WIDE __attribute__((target("avx2,fma")))

namespace {

// Lane sums of eight accumulators, output c in lane c.
LOOM_WIDE inline __m256 lane_sums(__m256 a0, __m256 a1, __m256 a2, __m256 a3, __m256 a4, __m256 a5, __m256 a6,
                                  __m256 a7) {
  const __m256 low = _mm256_hadd_ps(_mm256_hadd_ps(a0, a1), _mm256_hadd_ps(a2, a3));
  const __m256 high = _mm256_hadd_ps(_mm256_hadd_ps(a4, a5), _mm256_hadd_ps(a6, a7));
  return _mm256_add_ps(_mm256_permute2f128_ps(low, high, 0x20), _mm256_permute2f128_ps(low, high, 0x31));
}

LOOM_WIDE inline float one_output(const float *kernel, const float *w, int32_t taps) {
  __m256 a = _mm256_setzero_ps(), b = _mm256_setzero_ps();
  for (int32_t j = 0; j < taps; j += 16) {
    a = _mm256_fmadd_ps(_mm256_load_ps(kernel + j), _mm256_loadu_ps(w + j), a);
    b = _mm256_fmadd_ps(_mm256_load_ps(kernel + j + 8), _mm256_loadu_ps(w + j + 8), b);
  }
  const __m256 s = _mm256_add_ps(a, b);
  __m128 q = _mm_add_ps(_mm256_castps256_ps128(s), _mm256_extractf128_ps(s, 1));
  q = _mm_add_ps(q, _mm_movehl_ps(q, q));
  q = _mm_add_ss(q, _mm_shuffle_ps(q, q, 1));
  return _mm_cvtss_f32(q);
}

}  // namespace

LOOM_WIDE void tapfold_dot_avx2(const float *kernel, const float *window, float *out, int32_t count,
                                int32_t taps) {
  int32_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const float *w = window + i;
    // Eight named accumulators: an array of them is kept in memory by the compiler.
    __m256 a0 = _mm256_setzero_ps(), a1 = a0, a2 = a0, a3 = a0, a4 = a0, a5 = a0, a6 = a0, a7 = a0;
    __m256 at0 = _mm256_loadu_ps(w);
    for (int32_t j = 0; j < taps; j += 8) {
      const __m256 k = _mm256_load_ps(kernel + j);
      const float *v = w + j;
      // The window at shifts 0 to 8: shifts 5 to 7 are put together from 4 and 8 in
      // registers, which spares loads (about half of them cross a cache line).
      const __m256 at4 = _mm256_loadu_ps(v + 4), at8 = _mm256_loadu_ps(v + 8);
      const __m256i low = _mm256_castps_si256(at4), high = _mm256_castps_si256(at8);
      a0 = _mm256_fmadd_ps(k, at0, a0);
      a1 = _mm256_fmadd_ps(k, _mm256_loadu_ps(v + 1), a1);
      a2 = _mm256_fmadd_ps(k, _mm256_loadu_ps(v + 2), a2);
      a3 = _mm256_fmadd_ps(k, _mm256_loadu_ps(v + 3), a3);
      a4 = _mm256_fmadd_ps(k, at4, a4);
      a5 = _mm256_fmadd_ps(k, _mm256_castsi256_ps(_mm256_alignr_epi8(high, low, 4)), a5);
      a6 = _mm256_fmadd_ps(k, _mm256_castsi256_ps(_mm256_alignr_epi8(high, low, 8)), a6);
      a7 = _mm256_fmadd_ps(k, _mm256_castsi256_ps(_mm256_alignr_epi8(high, low, 12)), a7);
      at0 = at8;
    }
    _mm256_storeu_ps(out + i, lane_sums(a0, a1, a2, a3, a4, a5, a6, a7));
  }
  for (; i < count; ++i) out[i] = one_output(kernel, window + i, taps);
}
