/*
 * These are the narrow versions of the sliding dot product, for processors that cannot run the
 * wide one. Each output starts a fresh sum over the whole kernel, with the window moved on by one
 * float. Neither loop has a tail for leftover taps, so the count must arrive already padded: 20
 * taps come in as 32.
 */
#include "tapfold_dot.h"

#include <emmintrin.h>

void tapfold_dot_scalar(const float *kernel, const float *window, float *out, int32_t count, int32_t taps) {
  for (int32_t i = 0; i < count; ++i) {
    const float *w = window + i;
    float acc = 0.0f;
    for (int32_t j = 0; j < taps; j += 8) {
      acc += kernel[j] * w[j];
      acc += kernel[j + 1] * w[j + 1];
      acc += kernel[j + 2] * w[j + 2];
      acc += kernel[j + 3] * w[j + 3];
      acc += kernel[j + 4] * w[j + 4];
      acc += kernel[j + 5] * w[j + 5];
      acc += kernel[j + 6] * w[j + 6];
      acc += kernel[j + 7] * w[j + 7];
    }
    out[i] = acc;
  }
}

void tapfold_dot_sse(const float *kernel, const float *window, float *out, int32_t count, int32_t taps) {
  for (int32_t i = 0; i < count; ++i) {
    const float *w = window + i;
    __m128 acc = _mm_setzero_ps();
    for (int32_t j = 0; j < taps; j += 16) {
      // The kernel load needs 16-byte alignment and can fault without it; the window starts one
      // float later per output, so its loads must be unaligned.
      acc = _mm_add_ps(acc, _mm_mul_ps(_mm_load_ps(kernel + j), _mm_loadu_ps(w + j)));
      acc = _mm_add_ps(acc, _mm_mul_ps(_mm_load_ps(kernel + j + 4), _mm_loadu_ps(w + j + 4)));
      acc = _mm_add_ps(acc, _mm_mul_ps(_mm_load_ps(kernel + j + 8), _mm_loadu_ps(w + j + 8)));
      acc = _mm_add_ps(acc, _mm_mul_ps(_mm_load_ps(kernel + j + 12), _mm_loadu_ps(w + j + 12)));
    }
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, acc);
    out[i] = ((lanes[1] + lanes[0]) + lanes[2]) + lanes[3];
  }
}
