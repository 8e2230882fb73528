// Generator states for the tests of the draws and kernels built on the WELL1024a words.
#pragma once

#include <cstdint>

#include "well_random.h"

// A ring whose next word is w: everything zero except the word that becomes z0, which is set
// to the inverse of z0 ^ (z0 << 11).
inline WellState state_giving(uint32_t w) {
  WellState s{};
  s.words[31] = w ^ (w << 11) ^ (w << 22);
  return s;
}
