// The white noise of noise~ and pink~: a 32-bit xorshift generator per object, seeded from a
// process-wide count so that every object plays its own sequence and renders repeat exactly.
#pragma once

#include <cstdint>

namespace loom::rt::signal {

struct NoiseSource {
  uint32_t state;
};

inline void noise_seed(NoiseSource &n) {
  static uint32_t made = 0;
  const uint32_t k = __atomic_add_fetch(&made, 1, __ATOMIC_RELAXED);
  n.state = 0x9e3779b9u * k ^ 0x6a09e667u;
  if (n.state == 0) n.state = 1;
}

// Uniform in [-1, 1).
inline float noise_next(NoiseSource &n) {
  uint32_t s = n.state;
  s ^= s << 13;
  s ^= s >> 17;
  s ^= s << 5;
  n.state = s;
  return float(int32_t(s)) * (1.0f / 2147483648.0f);
}

}  // namespace loom::rt::signal
