// Object records come from large slabs, handed out in the order objects are made, so that the
// objects of one patch lie side by side. A chain runs its objects in about the order they
// were made and most perform routines read a field or two of their object on every vector: a
// hosted voice of a thousand operators then reads one stream of memory the processor can
// fetch ahead, where records scattered among the runtime's other allocations cost a cache miss
// per object per vector. Freed records go to a list per size and are reused first (except
// under AddressSanitizer).
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "core/core.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define LOOM_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define LOOM_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define LOOM_POISON(p, n) ((void)(p), (void)(n))
#define LOOM_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace loom::rt {
namespace {

constexpr size_t kGrain = 16;          // records keep the 16-byte alignment of the old calloc
constexpr size_t kLargest = 2048;      // larger records are rare and come from calloc
constexpr size_t kSlabBytes = 256 * 1024;

struct Pool {
  std::mutex lock;
  std::vector<void *> freed[kLargest / kGrain + 1];  // by size in grains
  std::vector<void *> slabs;                          // every slab, kept for the process's life
  char *next = nullptr;
  size_t left = 0;
};

// Never destroyed: records may be freed while the process ends.
Pool &pool() {
  static auto *p = new Pool;
  return *p;
}

size_t grains(size_t size) { return (size + kGrain - 1) / kGrain; }

}  // namespace

void *record_alloc(size_t size) {
  if (size == 0) size = 1;
  if (size > kLargest) return std::calloc(1, size);
  const size_t g = grains(size), bytes = g * kGrain;
  Pool &p = pool();
  void *record = nullptr;
  {
    std::lock_guard<std::mutex> hold(p.lock);
    if (!p.freed[g].empty()) {
      record = p.freed[g].back();
      p.freed[g].pop_back();
    } else {
      if (p.left < bytes) {
        // The rest of the old slab stays unused: it is smaller than this record.
        auto *slab = static_cast<char *>(std::aligned_alloc(64, kSlabBytes));
        if (!slab) return nullptr;
        p.slabs.push_back(slab);
        LOOM_POISON(slab, kSlabBytes);
        p.next = slab;
        p.left = kSlabBytes;
      }
      record = p.next;
      p.next += bytes;
      p.left -= bytes;
    }
  }
  LOOM_UNPOISON(record, bytes);
  std::memset(record, 0, bytes);
  return record;
}

void record_free(void *record, size_t size) {
  if (!record) return;
  if (size == 0) size = 1;
  if (size > kLargest) return std::free(record);
  const size_t g = grains(size);
  LOOM_POISON(record, g * kGrain);
#if defined(__SANITIZE_ADDRESS__)
  return;  // a record never reused stays poisoned, so every late use of it is caught
#endif
  Pool &p = pool();
  std::lock_guard<std::mutex> hold(p.lock);
  p.freed[g].push_back(record);
}

}  // namespace loom::rt
