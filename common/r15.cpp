// Seeding the r15 source.
#include "r15.h"

#include "fallback_seed.h"
#include "loom/system.h"

void r15_seed(R15Source *s) {
  unsigned char bytes[4];
  if (loom_random_bytes(bytes, sizeof bytes)) {
    // Each byte is widened before its shift; as an int, 128 << 24 would run into the sign bit.
    s->state =
        uint64_t(bytes[0]) | uint64_t(bytes[1]) << 8 | uint64_t(bytes[2]) << 16 | uint64_t(bytes[3]) << 24;
    return;
  }
  s->state = fallback_seed(s);
}
