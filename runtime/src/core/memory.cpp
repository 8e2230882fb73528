// Memory calls. Blocks from here are 16-byte aligned, as vectors and SIMD tables need.
#include <cstdlib>
#include <cstring>

#include "core/core.h"

namespace {

// Serves the allocation calls below with 16-byte aligned blocks from the C heap, which is why both
// free calls use plain free; a refused or failed request gives null.
void *aligned_block(size_t size, bool clear) {
  if (!loom_memory_can_grant(size)) return nullptr;
  // aligned_alloc wants a multiple of the alignment: 20 becomes 32, and 0 still gets 16.
  size_t rounded = (size + 15) & ~size_t{15};
  void *p = std::aligned_alloc(16, rounded ? rounded : 16);
  if (p && clear) std::memset(p, 0, rounded ? rounded : 16);
  return p;
}

}  // namespace

void *sysmem_newptr(long size) {
  return size < 0 ? nullptr : aligned_block(static_cast<size_t>(size), false);
}
void *sysmem_newptrclear(long size) {
  return size < 0 ? nullptr : aligned_block(static_cast<size_t>(size), true);
}
void sysmem_freeptr(void *p) { std::free(p); }

void sysmem_copyptr(const void *src, void *dst, long bytes) {
  // memmove allows the two ranges to overlap.
  if (src && dst && bytes > 0) std::memmove(dst, src, static_cast<size_t>(bytes));
}

char *t_getbytes(size_t size) { return static_cast<char *>(aligned_block(size, false)); }
void t_freebytes(void *p, size_t) { std::free(p); }
