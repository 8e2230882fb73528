// The largest absolute sample since it was last taken, shared by a perform routine that raises
// it and a report on the scheduler context that takes it (meter~, peakamp~).
#pragma once

#include <atomic>
#include <cmath>

namespace loom::rt::signal {

// A NaN sample is passed over: fmax keeps the other operand.
inline void peak_raise(float &held, const float *in, long n) {
  float peak = 0;
  for (long i = 0; i < n; ++i) peak = std::fmax(peak, std::fabs(in[i]));
  std::atomic_ref<float> shared(held);
  float seen = shared.load(std::memory_order_relaxed);
  while (peak > seen && !shared.compare_exchange_weak(seen, peak, std::memory_order_relaxed)) {
  }
}

inline float peak_take(float &held) { return std::atomic_ref<float>(held).exchange(0.0f); }

}  // namespace loom::rt::signal
