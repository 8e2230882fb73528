// What both patch hosts share outside the slot templates: limits, the symbols they compare
// against, error reports, the flag and word accessors used across threads, and the wait for
// a running processing cycle.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "loom/loom.h"

constexpr long kMaxSlots = 4096;
constexpr long kMaxPatchArgs = 16;
constexpr long kFileNameChars = 256;  // a slot's file-name buffer, terminator included
constexpr long kReportChars = 2048;   // composed error texts, terminator included
// Vectors and per-thread regions start on their own cache line: 16-byte alignment is what the
// aligned four-sample adds need, 64 also keeps two threads off one line.
constexpr size_t kVectorAlign = 64;

// Made once, when the first host class registers.
struct HostSymbols {
  t_symbol *getassoc, *setassoc, *noedit, *patchPool, *poolSlotIndex, *dspchain, *front, *in,
      *out, *bang, *int_, *float_, *list, *args, *declareio, *wclose, *patchpoolClass,
      *patchchainClass;
};
const HostSymbols &host_symbols();

// Composes the text (at most 2047 characters) and reports it verbatim for the host.
void host_report(t_object *host, const char *fmt, ...) __attribute__((format(printf, 2, 3)));

// True for a live object of class patchpool~ or patchchain~.
bool is_host_object(const void *x);

// 16-byte-or-better aligned memory for vectors, pointer arrays and records; null on failure.
void *host_aligned_alloc(size_t bytes);
void host_aligned_free(void *p);
// An aligned array of n null pointers (at least one entry, so a count of 0 still allocates).
void **host_pointer_array(long n);

// Slot flags are single bytes written by messages and read by the processing threads.
inline uint8_t flag_get(uint8_t &flag) { return std::atomic_ref<uint8_t>(flag).load(); }
inline void flag_set(uint8_t &flag, uint8_t v) { std::atomic_ref<uint8_t>(flag).store(v); }
inline t_int32 word_get(t_int32 &w) { return loom_atomic_load32(&w); }
inline void word_set(t_int32 &w, t_int32 v) { loom_atomic_store32(&w, v); }

// The perform routine brackets every cycle with cycle_begin/cycle_end on the host's cycle
// counter, which is therefore odd while a cycle runs. A thread that has just hidden a slot
// (ready = 0) calls cycle_wait before freeing the slot's chain or patcher: a cycle that began
// before the slot was hidden may still be ticking it, any later cycle passes it over.
inline void cycle_begin(t_int32 &counter) { loom_atomic_add32(&counter, 1); }
inline void cycle_end(t_int32 &counter) { loom_atomic_add32(&counter, 1); }
void cycle_wait(t_int32 &counter);
