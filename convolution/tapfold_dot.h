// The dot products of tapfold~: out[i] = sum over j < taps of kernel[j] x window[i + j] for
// i < count, over a kernel stored reversed and zero-padded to a multiple of 16 taps. The kernel
// is 32-byte aligned; the window may start anywhere, and the wide path reads one float past its
// end (window[count + taps - 1]), so the caller keeps that float readable.
#pragma once

#include <cstdint>

using TapDot = void (*)(const float *kernel, const float *window, float *out, int32_t count, int32_t taps);

// One float accumulator, eight products a step: for processors without SSE2.
void tapfold_dot_scalar(const float *kernel, const float *window, float *out, int32_t count, int32_t taps);
// One four-lane accumulator, sixteen products a step; lanes summed 1 + 0, then 2, then 3.
void tapfold_dot_sse(const float *kernel, const float *window, float *out, int32_t count, int32_t taps);
// Eight outputs at a time with fused multiply-adds; only where loom_has_avx2_fma() says so.
void tapfold_dot_avx2(const float *kernel, const float *window, float *out, int32_t count, int32_t taps);
