#include "objects/oscillator_lanes.h"

#include <immintrin.h>

#include <array>
#include <cmath>
#include <numbers>

#include "loom/system.h"

// The AVX2 and AVX-512 routines carry their own target attributes; the rest of the file stays
// SSE2. None fuses a multiply and an add: the AVX2 target has no FMA, and the AVX-512 routines
// use the rounding-controlled forms, which are never contracted (in the current mode, as the
// scalar rounds).
#define LOOM_OSC_AVX2 __attribute__((target("avx2")))
#define LOOM_OSC_AVX512 __attribute__((target("avx2,avx512f")))

namespace loom::rt {
namespace {

// 2^16 and the low 16 bits: an unsigned phase becomes float(p >> 16) * 2^16 + float(p & 0xffff),
// two exact parts and one rounding in the add, as the scalar conversion rounds.
constexpr float kHigh = 65536.0f;
constexpr int kLowMask = 0xffff;
constexpr int kFractionMask = (1 << kCosineFractionBits) - 1;
constexpr float kFractionScale = 1.0f / (1u << kCosineFractionBits);

// The phases of the first register: phase, phase + step, ... (wrapping).
template <int kLanes>
std::array<uint32_t, kLanes> lane_phases(uint32_t phase, uint32_t step) {
  std::array<uint32_t, kLanes> p;
  for (int k = 0; k < kLanes; ++k) p[k] = phase + uint32_t(k) * step;
  return p;
}

// Two value/slope pairs in one register: v0 s0 v1 s1. Loads of whole pairs and two shuffles
// beat hardware gathers, which are slow on some processors.
inline __m128 two_points(const CosinePoint *points, uint32_t a, uint32_t b) {
  const __m128d lo = _mm_load_sd(reinterpret_cast<const double *>(points + a));
  return _mm_castpd_ps(_mm_loadh_pd(lo, reinterpret_cast<const double *>(points + b)));
}

inline __m128 ramp4(__m128i p) {
  const __m128 high = _mm_mul_ps(_mm_cvtepi32_ps(_mm_srli_epi32(p, 16)), _mm_set1_ps(kHigh));
  const __m128 low = _mm_cvtepi32_ps(_mm_and_si128(p, _mm_set1_epi32(kLowMask)));
  return _mm_mul_ps(_mm_add_ps(high, low), _mm_set1_ps(0x1p-32f));
}

long ramp_sse2(uint32_t phase, uint32_t step, float *out, long n) {
  const auto first = lane_phases<4>(phase, step);
  __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i *>(first.data()));
  const __m128i advance = _mm_set1_epi32(int(4 * step));
  long i = 0;
  for (; i + 4 <= n; i += 4) {
    _mm_storeu_ps(out + i, ramp4(p));
    p = _mm_add_epi32(p, advance);
  }
  return i;
}

long cosine_sse2(uint32_t phase, uint32_t step, uint32_t offset, float *out, long n) {
  const CosinePoint *points = cosine_points();
  const auto first = lane_phases<4>(phase + offset, step);
  __m128i at = _mm_loadu_si128(reinterpret_cast<const __m128i *>(first.data()));
  const __m128i advance = _mm_set1_epi32(int(4 * step));
  alignas(16) uint32_t frame[4];
  long i = 0;
  for (; i + 4 <= n; i += 4) {
    _mm_store_si128(reinterpret_cast<__m128i *>(frame), _mm_srli_epi32(at, kCosineFractionBits));
    const __m128 a = two_points(points, frame[0], frame[1]), b = two_points(points, frame[2], frame[3]);
    const __m128 value = _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
    const __m128 slope = _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
    const __m128 x = _mm_mul_ps(_mm_cvtepi32_ps(_mm_and_si128(at, _mm_set1_epi32(kFractionMask))),
                                _mm_set1_ps(kFractionScale));
    _mm_storeu_ps(out + i, _mm_add_ps(value, _mm_mul_ps(slope, x)));
    at = _mm_add_epi32(at, advance);
  }
  return i;
}

LOOM_OSC_AVX2 long ramp_avx2(uint32_t phase, uint32_t step, float *out, long n) {
  const auto first = lane_phases<8>(phase, step);
  __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(first.data()));
  const __m256i advance = _mm256_set1_epi32(int(8 * step));
  const __m256i lowMask = _mm256_set1_epi32(kLowMask);
  const __m256 high = _mm256_set1_ps(kHigh), scale = _mm256_set1_ps(0x1p-32f);
  long i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256 h = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_srli_epi32(p, 16)), high);
    const __m256 l = _mm256_cvtepi32_ps(_mm256_and_si256(p, lowMask));
    _mm256_storeu_ps(out + i, _mm256_mul_ps(_mm256_add_ps(h, l), scale));
    p = _mm256_add_epi32(p, advance);
  }
  return i;
}

LOOM_OSC_AVX2 long cosine_avx2(uint32_t phase, uint32_t step, uint32_t offset, float *out, long n) {
  const CosinePoint *points = cosine_points();
  const auto first = lane_phases<8>(phase + offset, step);
  __m256i at = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(first.data()));
  const __m256i advance = _mm256_set1_epi32(int(8 * step));
  const __m256i fractionMask = _mm256_set1_epi32(kFractionMask);
  const __m256 fractionScale = _mm256_set1_ps(kFractionScale);
  alignas(32) uint32_t frame[8];
  long i = 0;
  for (; i + 8 <= n; i += 8) {
    _mm256_store_si256(reinterpret_cast<__m256i *>(frame), _mm256_srli_epi32(at, kCosineFractionBits));
    // Pairs 0 1 | 4 5 and 2 3 | 6 7, so that each 128-bit half shuffles as in the SSE2 routine.
    const __m256 a = _mm256_insertf128_ps(_mm256_castps128_ps256(two_points(points, frame[0], frame[1])),
                                          two_points(points, frame[4], frame[5]), 1);
    const __m256 b = _mm256_insertf128_ps(_mm256_castps128_ps256(two_points(points, frame[2], frame[3])),
                                          two_points(points, frame[6], frame[7]), 1);
    const __m256 value = _mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
    const __m256 slope = _mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
    const __m256 x = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_and_si256(at, fractionMask)), fractionScale);
    _mm256_storeu_ps(out + i, _mm256_add_ps(value, _mm256_mul_ps(slope, x)));
    at = _mm256_add_epi32(at, advance);
  }
  return i;
}

constexpr int kCurrent = _MM_FROUND_CUR_DIRECTION;
// Every lane. The zero-masked forms are the same instructions as the plain ones, whose GCC 12
// versions start from an undefined register and warn that it is uninitialized.
constexpr __mmask16 kAll = 0xFFFF;

LOOM_OSC_AVX512 long ramp_avx512(uint32_t phase, uint32_t step, float *out, long n) {
  const auto first = lane_phases<16>(phase, step);
  __m512i p = _mm512_loadu_si512(first.data());
  const __m512i advance = _mm512_set1_epi32(int(16 * step));
  const __m512 scale = _mm512_set1_ps(0x1p-32f);
  long i = 0;
  for (; i + 16 <= n; i += 16) {
    _mm512_storeu_ps(out + i, _mm512_maskz_mul_round_ps(
                                  kAll, _mm512_maskz_cvt_roundepu32_ps(kAll, p, kCurrent), scale, kCurrent));
    p = _mm512_add_epi32(p, advance);
  }
  return i;
}

// Pairs k, k + 1 | k + 4, k + 5 | k + 8, k + 9 | k + 12, k + 13: each 128-bit quarter then
// splits as in the SSE2 routine.
LOOM_OSC_AVX512 __m512 quarters(const CosinePoint *points, const uint32_t *f, int k) {
  __m512 v = _mm512_zextps128_ps512(two_points(points, f[k], f[k + 1]));
  v = _mm512_insertf32x4(v, two_points(points, f[k + 4], f[k + 5]), 1);
  v = _mm512_insertf32x4(v, two_points(points, f[k + 8], f[k + 9]), 2);
  return _mm512_insertf32x4(v, two_points(points, f[k + 12], f[k + 13]), 3);
}

LOOM_OSC_AVX512 long cosine_avx512(uint32_t phase, uint32_t step, uint32_t offset, float *out, long n) {
  const CosinePoint *points = cosine_points();
  const auto first = lane_phases<16>(phase + offset, step);
  __m512i at = _mm512_loadu_si512(first.data());
  const __m512i advance = _mm512_set1_epi32(int(16 * step));
  const __m512i fractionMask = _mm512_set1_epi32(kFractionMask);
  const __m512 fractionScale = _mm512_set1_ps(kFractionScale);
  alignas(64) uint32_t f[16];
  long i = 0;
  for (; i + 16 <= n; i += 16) {
    _mm512_store_si512(f, _mm512_maskz_srli_epi32(kAll, at, kCosineFractionBits));
    const __m512 a = quarters(points, f, 0), b = quarters(points, f, 2);
    const __m512 value = _mm512_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
    const __m512 slope = _mm512_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
    const __m512 x = _mm512_maskz_mul_round_ps(
        kAll, _mm512_maskz_cvt_roundepi32_ps(kAll, _mm512_and_si512(at, fractionMask), kCurrent),
        fractionScale, kCurrent);
    _mm512_storeu_ps(
        out + i, _mm512_maskz_add_round_ps(kAll, value, _mm512_maskz_mul_round_ps(kAll, slope, x, kCurrent),
                                           kCurrent));
    at = _mm512_add_epi32(at, advance);
  }
  return i;
}

}  // namespace

const CosinePoint *cosine_points() {
  static const auto points = [] {
    std::array<float, kCosineFrames + 1> t{};
    for (int k = 0; k <= kCosineFrames; ++k)
      t[k] = static_cast<float>(std::cos(2.0 * std::numbers::pi * k / kCosineFrames));
    std::array<CosinePoint, kCosineFrames> p{};
    // The difference of two floats is exact in double: one rounding, to the nearest float.
    for (int k = 0; k < kCosineFrames; ++k)
      p[k] = {t[k], static_cast<float>(static_cast<double>(t[k + 1]) - static_cast<double>(t[k]))};
    return p;
  }();
  return points.data();
}

int oscillator_lanes() {
  if (!loom_has_sse2()) return 1;
  if (loom_has_avx2_fma()) return loom_has_avx512() ? 16 : 8;
  return 4;
}

void ramp_run(int lanes, uint32_t &phase, uint32_t step, float *out, long n) {
  const long done = lanes == 16  ? ramp_avx512(phase, step, out, n)
                    : lanes == 8 ? ramp_avx2(phase, step, out, n)
                    : lanes == 4 ? ramp_sse2(phase, step, out, n)
                                 : 0;
  phase += uint32_t(done) * step;
  for (long i = done; i < n; ++i, phase += step) out[i] = ramp_value(phase);
}

void cosine_run(int lanes, uint32_t &phase, uint32_t step, uint32_t offset, float *out, long n) {
  const long done = lanes == 16  ? cosine_avx512(phase, step, offset, out, n)
                    : lanes == 8 ? cosine_avx2(phase, step, offset, out, n)
                    : lanes == 4 ? cosine_sse2(phase, step, offset, out, n)
                                 : 0;
  phase += uint32_t(done) * step;
  const CosinePoint *points = cosine_points();
  for (long i = done; i < n; ++i, phase += step) out[i] = cosine_value(points, phase + offset);
}

}  // namespace loom::rt
