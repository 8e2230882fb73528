// Seeding the r15 source.
#include "r15.h"

#include <atomic>
#include <chrono>

#include "loom/system.h"

void r15_seed(R15Source *s) {
  unsigned char bytes[4];
  if (loom_random_bytes(bytes, sizeof bytes)) {
    s->state =
        uint64_t(bytes[0]) | uint64_t(bytes[1]) << 8 | uint64_t(bytes[2]) << 16 | uint64_t(bytes[3]) << 24;
    return;
  }
  static std::atomic<uint64_t> seedings{0};
  const uint64_t now = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
  s->state = now ^ uint64_t(reinterpret_cast<uintptr_t>(s)) ^ (seedings.fetch_add(1) * 0x9e3779b97f4a7c15ull);
}
