#include "scratch_store.h"

#include <cstdint>

namespace {

void lock_spin(ScratchStore &s) {
  while (loom_atomic_cas32(&s.lock, 1, 0) != 0) loom_cpu_pause();
}
bool lock_try(ScratchStore &s) { return loom_atomic_cas32(&s.lock, 1, 0) == 0; }
void unlock(ScratchStore &s) { loom_atomic_cas32(&s.lock, 0, 1); }

// Retired blocks are freed on the main thread, never by the audio thread's allocator.
void free_block(void *block, t_symbol *, short, t_atom *) { host_aligned_free(block); }
void retire(void *block) {
  if (block) defer_low(block, LOOM_METHOD(free_block), nullptr, 0, nullptr);
}

}  // namespace

size_t scratch_stride(t_int32 size) {
  size_t s = size > 0 ? static_cast<size_t>(size) : 0;
  return (s + kVectorAlign - 1) / kVectorAlign * kVectorAlign;
}

void scratch_request(ScratchStore &s, t_int bytes, long regions) {
  if (bytes <= 0) return;  // nothing asked for is always in place
  lock_spin(s);
  if (s.currentSize < bytes && s.pendingSize < bytes) {
    retire(s.pendingBlock);
    s.pendingBlock = nullptr;
    s.pendingSize = 0;
    // A size beyond a 32-bit count cannot be recorded, so it is treated as a failed allocation.
    if (bytes <= INT32_MAX) {
      size_t stride = scratch_stride(static_cast<t_int32>(bytes));
      if (regions > 0 && stride <= SIZE_MAX / static_cast<size_t>(regions)) {
        s.pendingBlock = host_aligned_alloc(stride * static_cast<size_t>(regions));
        if (s.pendingBlock) s.pendingSize = static_cast<t_int32>(bytes);
      }
    }
  }
  unlock(s);
}

bool scratch_swap(ScratchStore &s) {
  if (!lock_try(s)) return false;
  bool swapped = false;
  if (s.pendingBlock) {
    retire(s.currentBlock);
    s.currentBlock = s.pendingBlock;
    s.currentSize = s.pendingSize;
    s.pendingBlock = nullptr;
    s.pendingSize = 0;
    swapped = true;
  }
  unlock(s);
  return swapped;
}

void scratch_release(ScratchStore &s) {
  lock_spin(s);
  host_aligned_free(s.pendingBlock);
  host_aligned_free(s.currentBlock);
  s.pendingBlock = s.currentBlock = nullptr;
  s.pendingSize = s.currentSize = 0;
  unlock(s);
}
