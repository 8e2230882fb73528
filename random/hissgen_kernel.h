// The noise kernel of hissgen~: one WELL1024a word per sample, w x 2^-31 - 1 rounded to a float.
//
// The word just written is the next step's v[i], so it is carried in a register instead of
// being read back from the ring; the ring positions wrap with a mask. The conversion is exact
// in single precision: w x 2^-31 - 1 is (w - 2^31) x 2^-31, and w - 2^31 is the word with its
// top bit flipped read as a signed integer, so rounding that integer to a float and scaling by
// a power of two rounds the same real number as the double-precision formula. The largest word
// rounds to exactly 1.0f, a word of 0 gives -1.
#pragma once

#include <cstdint>

#include "well_random.h"

inline void hissgen_fill(WellState *s, float *out, long n) {
  uint32_t *v = s->words;
  uint32_t i = uint32_t(s->index) & 31u;
  uint32_t current = v[i];
  for (long k = 0; k < n; ++k) {
    const uint32_t down = (i + 31u) & 31u;
    const uint32_t z0 = v[down];
    const uint32_t m1 = v[(i + 3u) & 31u], m2 = v[(i + 24u) & 31u], m3 = v[(i + 10u) & 31u];
    const uint32_t z1 = current ^ m1 ^ (m1 >> 8);
    const uint32_t z2 = m2 ^ (m2 << 19) ^ m3 ^ (m3 << 14);
    v[i] = z1 ^ z2;
    current = z0 ^ (z0 << 11) ^ z1 ^ (z1 << 7) ^ z2 ^ (z2 << 13);
    v[down] = current;
    out[k] = float(int32_t(current ^ 0x80000000u)) * 0x1p-31f;
    i = down;
  }
  s->index = int32_t(i);
}
