// The noise kernel of hissgen~: one WELL1024a word per sample, w x 2^-31 - 1 rounded to a float.
//
// The conversion is exact in single precision: w x 2^-31 - 1 is (w - 2^31) x 2^-31, and
// w - 2^31 is the word with its top bit flipped read as a signed integer, so rounding that
// integer to a float and scaling by a power of two rounds the same real number as the
// double-precision formula. The largest word rounds to exactly 1.0f, a word of 0 gives -1.
//
// Speed comes from whole turns of the ring: once the index is back at 0, 32 steps are unrolled
// with every ring position known at compile time, so the words stay in registers and no index
// is masked; the word just written is the next step's v[i] and is carried over directly. The
// draws before the ring is aligned, and those after the last whole turn, are plain well_next
// calls. So there is no branch or division per sample, only per vector.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "well_random.h"

namespace hissgen_detail {

inline float to_sample(uint32_t w) { return float(int32_t(w ^ 0x80000000u)) * 0x1p-31f; }

// One step at ring position I, with `current` holding v[I].
template <uint32_t I>
inline uint32_t step(uint32_t *v, uint32_t current) {
  constexpr uint32_t down = (I + 31u) & 31u, p1 = (I + 3u) & 31u, p2 = (I + 24u) & 31u, p3 = (I + 10u) & 31u;
  const uint32_t z0 = v[down], m1 = v[p1], m2 = v[p2], m3 = v[p3];
  const uint32_t z1 = current ^ m1 ^ (m1 >> 8);
  const uint32_t z2 = m2 ^ (m2 << 19) ^ m3 ^ (m3 << 14);
  v[I] = z1 ^ z2;
  current = z0 ^ (z0 << 11) ^ z1 ^ (z1 << 7) ^ z2 ^ (z2 << 13);
  v[down] = current;
  return current;
}

// A whole turn from position 0: step D of the turn is at position (32 - D) mod 32.
template <std::size_t... D>
inline void turn(uint32_t *v, uint32_t &current, float *out, std::index_sequence<D...>) {
  uint32_t words[32];
  ((words[D] = current = step<(32u - uint32_t(D)) & 31u>(v, current)), ...);
  for (int k = 0; k < 32; ++k) out[k] = to_sample(words[k]);
}

}  // namespace hissgen_detail

inline void hissgen_fill(WellState *s, float *out, long n) {
  using namespace hissgen_detail;
  // Position i comes back to 0 after i steps down.
  const long lead = n < long(s->index & 31) ? n : long(s->index & 31);
  long k = 0;
  for (; k < lead; ++k) out[k] = to_sample(well_next(s));
  uint32_t current = s->words[0];
  for (; k + 32 <= n; k += 32) turn(s->words, current, out + k, std::make_index_sequence<32>{});
  for (; k < n; ++k) out[k] = to_sample(well_next(s));
}
