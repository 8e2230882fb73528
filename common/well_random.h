// The random generator that modules compile in: WELL1024a (M1 = 3, M2 = 24, M3 = 10) on a ring of
// 32 words, seeded from the runtime's random bytes, and the draws built on it. Each object (or
// module, where one state serves a whole class) owns its state; nothing here is shared.
#pragma once

#include <cstdint>

struct WellState {
  int32_t index;  // position in the ring, 0..31
  uint32_t words[32];
};

// Fills the ring from loom_random_bytes and sets the index to 0. When the source fails, a
// fallback made of the time, the state's address and a counter is used instead; the ring is
// never left all zero, which would be a fixed point (every draw 0).
void well_seed(WellState *s);

// The next word. Inline so that signal kernels can draw one word per sample without a call.
// The index steps down through the ring as (i + 31) & 31, never going negative.
inline uint32_t well_next(WellState *s) {
  uint32_t *v = s->words;
  const uint32_t i = uint32_t(s->index) & 31u;
  const uint32_t down = (i + 31u) & 31u;
  const uint32_t z0 = v[down];
  const uint32_t m1 = v[(i + 3u) & 31u], m2 = v[(i + 24u) & 31u], m3 = v[(i + 10u) & 31u];
  const uint32_t z1 = v[i] ^ m1 ^ (m1 >> 8);
  const uint32_t z2 = m2 ^ (m2 << 19) ^ m3 ^ (m3 << 14);
  v[i] = z1 ^ z2;
  v[down] = z0 ^ (z0 << 11) ^ z1 ^ (z1 << 7) ^ z2 ^ (z2 << 13);
  s->index = int32_t(down);
  return v[down];
}

// next word x 2^-32: 0 included, 1 excluded (as a double).
double well_uniform(WellState *s);

// The same, made at most the largest 32-bit float below 1, so that the value stays below 1
// once it is rounded to a float for an outlet or a signal (a word of 2^32 - 128 or more would
// otherwise round up to 1.0f). One word per draw, like well_uniform.
double well_uniform_below_one_f32(WellState *s);

// A uniform integer in 0..n inclusive: words are masked with the smallest 2^k - 1 not below n
// and drawn again while above n.
uint32_t well_bounded(WellState *s, uint32_t n);

// A normal value with this mean and deviation, conditioned on lying in 0..1, by inverting its
// distribution over the window; one word per draw. The result is limited to 0..1 (in the far
// tails the inversion can give an infinity); a deviation of 0 (or below, or NaN) gives the mean
// limited to 0..1; NaN never comes out.
double well_gaussian_window(WellState *s, double mean, double deviation);

// The inverse of the standard normal distribution function (Acklam's rational approximation,
// no refinement). errno: EDOM with 0 returned for p outside 0..1 or NaN, ERANGE with -inf or
// +inf for p = 0 or 1, cleared to 0 otherwise.
double inverse_normal(double p);

// v limited to 0..1, NaN giving 0.
inline double clip_unit(double v) { return v > 1.0 ? 1.0 : (v >= 0.0 ? v : 0.0); }
