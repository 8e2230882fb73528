// The readers' routine for eight lanes (AVX2) and sixteen (AVX-512), as one template over a
// lane type: positions clamped, cut into frame and fraction, moved by the offsets, the
// neighbours fetched with hardware gathers straight from the block in its own format, and
// interpolated, one register at a time with no work memory.
//
// Every step is the IEEE operation of the SSE2 routine (buffer_access.cpp and
// stash_reader.cpp) in the same order: max before min with the position first, truncating
// conversions, the kernels' multiplies and adds each rounded on its own, so all widths give
// the same bits. Only stash_read_avx2.cpp and stash_read_avx512.cpp include this, each compiled
// for its instruction set; the module calls them only when the processor has it.
//
// A gather reads whole 32-bit words: a 16-bit sample is fetched as the word that ends with it
// (the sample before it is in the block: the guard before frame 0 has room for one more
// sample than a reader steps back) and a 24-bit one as the word that starts one byte before
// it, as the SSE2 routine reads it. The last partial register goes through a zero-padded
// copy of its inputs, whose padding reads frame 0 of the range.
#pragma once

#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "buffer_access.h"
#include "stash_reader.h"

namespace stash_wide {
// Internal linkage: each wide file compiles its own copy for its own instruction set, and no
// copy may stand in for another's at link time.
namespace {

#ifdef __AVX2__
// ---- eight lanes ------------------------------------------------------------------------------

struct Lanes8 {
  using F = __m256;
  using I = __m256i;
  static constexpr int kWidth = 8;
};

inline __m256 load(Lanes8, const float *p) { return _mm256_loadu_ps(p); }
inline void store(float *p, __m256 v) { _mm256_storeu_ps(p, v); }
inline __m256 splat(Lanes8, float v) { return _mm256_set1_ps(v); }
inline __m256i splat_int(Lanes8, int32_t v) { return _mm256_set1_epi32(v); }
inline __m256 add(__m256 a, __m256 b) { return _mm256_add_ps(a, b); }
inline __m256 sub(__m256 a, __m256 b) { return _mm256_sub_ps(a, b); }
inline __m256 mul(__m256 a, __m256 b) { return _mm256_mul_ps(a, b); }
inline __m256 max(__m256 a, __m256 b) { return _mm256_max_ps(a, b); }
inline __m256 min(__m256 a, __m256 b) { return _mm256_min_ps(a, b); }
// `a` where it is a number, 0 where it is not.
inline __m256 zero_nan(__m256 a) { return _mm256_and_ps(a, _mm256_cmp_ps(a, a, _CMP_ORD_Q)); }
inline __m256i trunc_int(__m256 a) { return _mm256_cvttps_epi32(a); }
inline __m256 to_float(__m256i a) { return _mm256_cvtepi32_ps(a); }
inline __m256 bits_as_float(__m256i a) { return _mm256_castsi256_ps(a); }
inline __m256i add(__m256i a, __m256i b) { return _mm256_add_epi32(a, b); }
inline __m256i mul_lo(__m256i a, __m256i b) { return _mm256_mullo_epi32(a, b); }
inline __m256i min(__m256i a, __m256i b) { return _mm256_min_epi32(a, b); }
inline __m256i max(__m256i a, __m256i b) { return _mm256_max_epi32(a, b); }
inline __m256i bit_and(__m256i a, __m256i b) { return _mm256_and_si256(a, b); }
template <int kScale>
inline __m256i gather(Lanes8, const char *base, __m256i index) {
  return _mm256_i32gather_epi32(reinterpret_cast<const int *>(base), index, kScale);
}

#endif

#ifdef __AVX512F__
// ---- sixteen lanes ----------------------------------------------------------------------------

struct Lanes16 {
  using F = __m512;
  using I = __m512i;
  static constexpr int kWidth = 16;
};

// Every lane. The zero-masked forms are the same instructions as the plain ones; GCC 12's
// plain forms start from an undefined register and warn that it is uninitialized.
constexpr __mmask16 kAll = 0xFFFF;

inline __m512 load(Lanes16, const float *p) { return _mm512_loadu_ps(p); }
inline void store(float *p, __m512 v) { _mm512_storeu_ps(p, v); }
inline __m512 splat(Lanes16, float v) { return _mm512_set1_ps(v); }
inline __m512i splat_int(Lanes16, int32_t v) { return _mm512_set1_epi32(v); }
inline __m512 add(__m512 a, __m512 b) { return _mm512_add_ps(a, b); }
inline __m512 sub(__m512 a, __m512 b) { return _mm512_sub_ps(a, b); }
inline __m512 mul(__m512 a, __m512 b) { return _mm512_mul_ps(a, b); }
inline __m512 max(__m512 a, __m512 b) { return _mm512_maskz_max_ps(kAll, a, b); }
inline __m512 min(__m512 a, __m512 b) { return _mm512_maskz_min_ps(kAll, a, b); }
inline __m512 zero_nan(__m512 a) { return _mm512_maskz_mov_ps(_mm512_cmp_ps_mask(a, a, _CMP_ORD_Q), a); }
inline __m512i trunc_int(__m512 a) { return _mm512_maskz_cvttps_epi32(kAll, a); }
inline __m512 to_float(__m512i a) { return _mm512_maskz_cvtepi32_ps(kAll, a); }
inline __m512 bits_as_float(__m512i a) { return _mm512_castsi512_ps(a); }
inline __m512i add(__m512i a, __m512i b) { return _mm512_add_epi32(a, b); }
inline __m512i mul_lo(__m512i a, __m512i b) { return _mm512_mullo_epi32(a, b); }
inline __m512i min(__m512i a, __m512i b) { return _mm512_maskz_min_epi32(kAll, a, b); }
inline __m512i max(__m512i a, __m512i b) { return _mm512_maskz_max_epi32(kAll, a, b); }
inline __m512i bit_and(__m512i a, __m512i b) { return _mm512_and_si512(a, b); }
template <int kScale>
inline __m512i gather(Lanes16, const char *base, __m512i index) {
  return _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), kAll, index, base, kScale);
}

#endif

// ---- the routine ------------------------------------------------------------------------------

// 2^-31: the integer formats are gathered to the top of a 32-bit word.
constexpr float kIntScale = 0x1p-31f;

// The kernels of buffer_access.h, operand for operand.
template <int32_t kInterp, class L, class V = typename L::F>
inline V kernel(L lanes, V x, V ym1, V y0, V y1, V y2) {
  auto k = [lanes](float v) { return splat(lanes, v); };
  const V half = k(0.5f), sixth = k(0.16666667f);
  if constexpr (kInterp == Linear) {
    return add(y0, mul(sub(y1, y0), x));
  } else {
    V c0, c1, c2, c3;
    if constexpr (kInterp == BSpline) {
      const V outer = add(ym1, y1);
      c0 = add(mul(y0, k(0.6666667f)), mul(outer, sixth));
      c1 = mul(sub(y1, ym1), half);
      c2 = sub(mul(outer, half), y0);
      c3 = add(mul(sub(y2, ym1), sixth), mul(sub(y0, y1), half));
    } else if constexpr (kInterp == Hermite) {
      c0 = y0;
      c1 = mul(sub(y1, ym1), half);
      c2 = sub(add(sub(ym1, mul(y0, k(2.5f))), mul(k(2.0f), y1)), mul(y2, half));
      c3 = add(mul(sub(y0, y1), k(1.5f)), mul(sub(y2, ym1), half));
    } else {
      c0 = y0;
      c1 = sub(sub(sub(y1, mul(ym1, k(0.33333334f))), mul(y0, half)), mul(y2, sixth));
      c2 = sub(mul(add(ym1, y1), half), y0);
      c3 = add(mul(sub(y2, ym1), sixth), mul(sub(y0, y1), half));
    }
    return add(mul(add(mul(add(mul(c3, x), c2), x), c1), x), c0);
  }
}

// One sample of `format` at each offset (samples, bytes for Int24) from `base`, as a float:
// the float itself or the integer at the top of the word, not yet scaled.
template <int32_t kFormat, class L>
inline typename L::F fetch(L lanes, const char *base, typename L::I offset) {
  if constexpr (kFormat == Float32) {
    return bits_as_float(gather<4>(lanes, base, offset));
  } else if constexpr (kFormat == Int32) {
    return to_float(gather<4>(lanes, base, offset));
  } else if constexpr (kFormat == Int16) {
    return to_float(bit_and(gather<2>(lanes, base - 2, offset), splat_int(lanes, int32_t(0xFFFF0000u))));
  } else {
    return to_float(bit_and(gather<1>(lanes, base - 1, offset), splat_int(lanes, int32_t(0xFFFFFF00u))));
  }
}

template <class L, bool kOffsets, int32_t kInterp, int32_t kFormat>
struct Register {
  using F = typename L::F;
  using I = typename L::I;
  F zero, one, length, lowLimit, highLimit, scale;
  I last, lowest, step;
  const char *base;   // the channel's sample at frame 0 of the range
  int32_t frameStep;  // bytes

  explicit Register(const StashRange &r)
      : zero(splat(L{}, 0.0f)),
        one(splat(L{}, 1.0f)),
        length(splat(L{}, r.length)),
        lowLimit(splat(L{}, -kStashOffsetLimit)),
        highLimit(splat(L{}, kStashOffsetLimit)),
        scale(splat(L{}, kIntScale)),
        last(splat_int(L{}, r.lastRel)),
        lowest(splat_int(L{}, r.lowestRel)),
        step(splat_int(L{}, r.offsetStep)),
        base(r.base + int64_t(r.channel) * sample_width(r.format)),
        frameStep(r.channels * sample_width(r.format)) {}

  void run(const float *positions, const float *offsets, float *out) const {
    const F p = min(max(load(L{}, positions), zero), one);
    const F q = mul(p, length);
    const I i = trunc_int(q);
    const F x = sub(q, to_float(i));
    I index = i;
    if constexpr (kOffsets) {
      const F o = min(max(zero_nan(load(L{}, offsets)), lowLimit), highLimit);
      index = max(min(add(i, trunc_int(o)), last), lowest);
    }
    const I at = mul_lo(index, step);
    F r;
    if constexpr (kInterp == Linear) {
      const F y0 = fetch<kFormat>(L{}, base, at);
      const F y1 = fetch<kFormat>(L{}, base + frameStep, at);
      r = kernel<Linear>(L{}, x, y0, y0, y1, y0);
    } else {
      r = kernel<kInterp>(L{}, x, fetch<kFormat>(L{}, base - frameStep, at), fetch<kFormat>(L{}, base, at),
                          fetch<kFormat>(L{}, base + frameStep, at),
                          fetch<kFormat>(L{}, base + 2 * int64_t(frameStep), at));
    }
    if constexpr (kFormat != Float32) r = mul(r, scale);
    store(out, r);
  }
};

template <class L, bool kOffsets, int32_t kInterp, int32_t kFormat>
void read_range(const StashRange &r, const float *positions, const float *offsets, float *out, long n) {
  constexpr int kW = L::kWidth;
  const Register<L, kOffsets, kInterp, kFormat> reg(r);
  long k = 0;
  for (; k + kW <= n; k += kW) reg.run(positions + k, kOffsets ? offsets + k : nullptr, out + k);
  if (k == n) return;
  float p[kW] = {}, o[kW] = {}, y[kW];
  const size_t rest = size_t(n - k) * sizeof(float);
  std::memcpy(p, positions + k, rest);
  if constexpr (kOffsets) std::memcpy(o, offsets + k, rest);
  reg.run(p, o, y);
  std::memcpy(out + k, y, rest);
}

template <class L, bool kOffsets, int32_t kInterp>
void read_interp(const StashRange &r, const float *positions, const float *offsets, float *out, long n) {
  switch (r.format) {
    case Float32:
      return read_range<L, kOffsets, kInterp, Float32>(r, positions, offsets, out, n);
    case Int16:
      return read_range<L, kOffsets, kInterp, Int16>(r, positions, offsets, out, n);
    case Int24:
      return read_range<L, kOffsets, kInterp, Int24>(r, positions, offsets, out, n);
    case Int32:
      return read_range<L, kOffsets, kInterp, Int32>(r, positions, offsets, out, n);
    default:
      return;
  }
}

template <class L, bool kOffsets>
void read(int32_t interp, const StashRange &r, const float *positions, const float *offsets, float *out,
          long n) {
  switch (interp) {
    case Linear:
      return read_interp<L, kOffsets, Linear>(r, positions, offsets, out, n);
    case BSpline:
      return read_interp<L, kOffsets, BSpline>(r, positions, offsets, out, n);
    case Hermite:
      return read_interp<L, kOffsets, Hermite>(r, positions, offsets, out, n);
    case Lagrange:
      return read_interp<L, kOffsets, Lagrange>(r, positions, offsets, out, n);
    default:
      return;
  }
}

}  // namespace
}  // namespace stash_wide
