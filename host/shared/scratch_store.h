// Per-thread scratch memory that a host lends the objects in its slots. A block holds one
// region per processing thread; requests (on the thread compiling a chain) only ever grow it,
// and the audio thread swaps a new block in at the start of a cycle without waiting.
#pragma once

#include "common.h"

struct ScratchStore {
  t_int32 lock;         // 0 free, 1 held; taken and released by compare-and-exchange
  void *pendingBlock;   // allocated by a request, not yet in use
  void *currentBlock;   // in use by the processing threads
  t_int32 pendingSize;  // bytes per thread of pendingBlock, 0 if none
  t_int32 currentSize;  // bytes per thread of currentBlock, 0 if none
};

// Distance between two threads' regions: the size rounded up so every region stays aligned.
size_t scratch_stride(t_int32 size);
// Asks for at least `bytes` per region for `regions` regions. Spins for the lock.
void scratch_request(ScratchStore &store, t_int bytes, long regions);
// Audio thread: tries the lock once; true when a pending block became current.
bool scratch_swap(ScratchStore &store);
// Host free: frees both blocks at once.
void scratch_release(ScratchStore &store);
