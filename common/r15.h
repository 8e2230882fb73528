// r15: the 15-bit random values (0..32767) that onsetlay and onsetsieve scale into positions and
// chances. They come from a source of the object's own, not from the C library's rand: rand is
// one per process (one module's srand would reseed the other's) and is wider than 15 bits on
// this platform, which would index far past the objects' 256-entry arrays.
#pragma once

#include <cstdint>

struct R15Source {
  uint64_t state;  // a 64-bit linear congruential generator; its top 15 bits are the value
};

// Seeds from four bytes of loom_random_bytes; when the source fails, from the time, the
// source's address and a counter.
void r15_seed(R15Source *s);

// The next value, 0..32767.
inline uint32_t r15_next(R15Source *s) {
  s->state = s->state * 6364136223846793005ull + 1442695040888963407ull;
  return uint32_t(s->state >> 49);
}

// r15 / 32767: 0..1, both ends included.
inline double r15_unit_closed(R15Source *s) { return double(r15_next(s)) / 32767.0; }
// r15 / 32768: 0..1, 1 excluded.
inline double r15_unit_open(R15Source *s) { return double(r15_next(s)) / 32768.0; }
// A uniform pick among `count` choices: r15 / 32768 x count, truncated (0..count - 1).
inline long r15_pick(R15Source *s, long count) { return long(r15_unit_open(s) * double(count)); }
