// The single-writer single-reader ring of interleaved frames between sfplay~'s or sfrecord~'s
// file side (a clock on the scheduler context) and its perform routine, so that no file is
// touched on the audio side and no side ever waits for the other.
#pragma once

#include <algorithm>

#include "loom/loom.h"

namespace loom::rt::signal {

struct FrameRing {
  float *data;
  long capacity;  // frames
  long channels;
  long written, read;  // frames since the ring was made or emptied (atomic)
};

inline bool frame_ring_make(FrameRing &r, long capacity, long channels) {
  r.data = static_cast<float *>(sysmem_newptrclear(long(sizeof(float)) * capacity * channels));
  r.capacity = r.data ? capacity : 0;
  r.channels = channels;
  r.written = r.read = 0;
  return r.data != nullptr;
}
inline void frame_ring_free(FrameRing &r) { sysmem_freeptr(r.data); }

inline long frame_ring_filled(const FrameRing &r) {
  return __atomic_load_n(&r.written, __ATOMIC_ACQUIRE) - __atomic_load_n(&r.read, __ATOMIC_ACQUIRE);
}
inline long frame_ring_space(const FrameRing &r) { return r.capacity - frame_ring_filled(r); }

// Writer: up to `frames` frames from `from`; returns how many went in.
inline long frame_ring_push(FrameRing &r, const float *from, long frames) {
  const long w = __atomic_load_n(&r.written, __ATOMIC_RELAXED);
  frames = std::min(frames, r.capacity - (w - __atomic_load_n(&r.read, __ATOMIC_ACQUIRE)));
  for (long f = 0; f < frames; ++f)
    std::copy(from + f * r.channels, from + (f + 1) * r.channels,
              r.data + ((w + f) % r.capacity) * r.channels);
  __atomic_store_n(&r.written, w + frames, __ATOMIC_RELEASE);
  return frames;
}

// Reader: up to `frames` frames into `to`; returns how many came out.
inline long frame_ring_pop(FrameRing &r, float *to, long frames) {
  const long rd = __atomic_load_n(&r.read, __ATOMIC_RELAXED);
  frames = std::min(frames, __atomic_load_n(&r.written, __ATOMIC_ACQUIRE) - rd);
  for (long f = 0; f < frames; ++f)
    std::copy(r.data + ((rd + f) % r.capacity) * r.channels,
              r.data + ((rd + f) % r.capacity + 1) * r.channels, to + f * r.channels);
  __atomic_store_n(&r.read, rd + frames, __ATOMIC_RELEASE);
  return frames;
}

}  // namespace loom::rt::signal
