// The wide dot product. Compiled for AVX2 and FMA function by function, so the module runs on
// any SSE2 processor and reaches this code only when the processor has both.
//
// One output at a time is bound by the latency of its chain of multiply-adds and by two loads
// per multiply-add. Eight neighbouring outputs share each kernel load and give eight
// independent chains, which keeps both multiply-add units busy.
#include <immintrin.h>

#include "tapfold_dot.h"

#define LOOM_WIDE __attribute__((target("avx2,fma")))

namespace {

// Lane sums of eight accumulators, output c in lane c.
LOOM_WIDE inline __m256 lane_sums(const __m256 acc[8]) {
  const __m256 low = _mm256_hadd_ps(_mm256_hadd_ps(acc[0], acc[1]), _mm256_hadd_ps(acc[2], acc[3]));
  const __m256 high = _mm256_hadd_ps(_mm256_hadd_ps(acc[4], acc[5]), _mm256_hadd_ps(acc[6], acc[7]));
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
    __m256 acc[8];
    for (__m256 &a : acc) a = _mm256_setzero_ps();
    for (int32_t j = 0; j < taps; j += 8) {
      const __m256 k = _mm256_load_ps(kernel + j);
      for (int c = 0; c < 8; ++c) acc[c] = _mm256_fmadd_ps(k, _mm256_loadu_ps(w + j + c), acc[c]);
    }
    _mm256_storeu_ps(out + i, lane_sums(acc));
  }
  for (; i < count; ++i) out[i] = one_output(kernel, window + i, taps);
}
