// The kernels of tapfold~ and how a new one reaches the perform routine. "set" builds a kernel
// in a slot that the routine neither uses nor is about to take up, then offers it; the routine
// takes up an offered kernel at the start of a vector. So no vector ever reads a kernel that is
// being written, and neither side waits for the other.
#pragma once

#include <atomic>
#include <cstdint>

constexpr int32_t kTapMaxLength = 2044;
constexpr int32_t kTapSlotFloats = 2048;  // kTapMaxLength rounded up to 16 taps

struct TapKernels {
  float *taps[3];      // kTapSlotFloats each, 32-byte aligned
  int32_t lengths[3];  // taps in use of each slot
  uint32_t state;      // slot in use in bits 0-1, offered slot in bits 2-3 (kNone: none)

  static constexpr uint32_t kNone = 3;
  static uint32_t active(uint32_t s) { return s & 3u; }
  static uint32_t offered(uint32_t s) { return (s >> 2) & 3u; }

  void init(float *memory) {
    for (int k = 0; k < 3; ++k) {
      taps[k] = memory + k * kTapSlotFloats;
      lengths[k] = 0;
    }
    state = kNone << 2;  // slot 0 in use, holding no taps
  }

  // Max's threads: a slot that may be written now. Only those threads offer slots, so the slot
  // stays out of the routine's reach until offer().
  int32_t writable() {
    const uint32_t s = std::atomic_ref<uint32_t>(state).load(std::memory_order_acquire);
    uint32_t k = 0;  // three slots, at most two taken
    while (k == active(s) || k == offered(s)) ++k;
    return int32_t(k);
  }

  // Max's threads: the written slot becomes the next kernel (an earlier offer not yet taken up
  // is dropped).
  void offer(int32_t slot, int32_t length) {
    lengths[slot] = length;
    std::atomic_ref<uint32_t> word(state);
    uint32_t s = word.load(std::memory_order_relaxed);
    while (!word.compare_exchange_weak(s, active(s) | uint32_t(slot) << 2, std::memory_order_acq_rel)) {
    }
  }

  // The perform routine, at the start of a vector: takes up an offered kernel; returns the slot
  // to read for the whole vector.
  int32_t take() {
    std::atomic_ref<uint32_t> word(state);
    uint32_t s = word.load(std::memory_order_acquire);
    while (offered(s) != kNone) {
      if (word.compare_exchange_weak(s, offered(s) | kNone << 2, std::memory_order_acq_rel))
        return int32_t(offered(s));
    }
    return int32_t(active(s));
  }
};
