// The seed of a generator whose random source failed: the clock, where the generator's state
// lives and how many such seeds came before, so that no two seedings agree, mixed so that
// every input bit reaches every output bit.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

// The finaliser of SplitMix64.
inline uint64_t seed_mix64(uint64_t z) {
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

inline uint64_t fallback_seed(const void *where) {
  static std::atomic<uint64_t> seedings{0};
  const uint64_t now = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
  const uint64_t count = seedings.fetch_add(1, std::memory_order_relaxed);
  return seed_mix64(now ^ seed_mix64(uint64_t(reinterpret_cast<uintptr_t>(where)) ^ seed_mix64(count)));
}
