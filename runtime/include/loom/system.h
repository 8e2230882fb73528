// Platform services: processors, threads, semaphores, atomics, opening files, random bytes
// and the processor's vector features and control register. Modules call these, never the OS.
#pragma once

#include "loom/types.h"

LOOM_C_BEGIN

long loom_processor_count(void);

// Whether a block of `bytes` may be asked for: no more than half the memory available now.
// The kernel promises far more, and a block zeroed beyond what is there gets the process
// killed instead of refused. Blocks under 64 MiB always may.
int loom_memory_can_grant(size_t bytes);

// ---- threads ------------------------------------------------------------------
typedef struct loom_thread loom_thread;
enum { LOOM_PRIORITY_NORMAL = 0, LOOM_PRIORITY_TIME_CRITICAL = 1 };
// Null when the thread cannot be made, or when loom_thread_limit() threads made here are
// running already (logged once each time the bound is reached). A priority that cannot be
// had falls back to normal; *granted (when given) tells which one the thread got.
loom_thread *loom_thread_create(void (*fn)(void *), void *arg, int priority, int *granted);
long loom_thread_limit(void);           // a small multiple of the processor count
void loom_thread_join(loom_thread *t);  // waits for the thread to end and frees the handle
void loom_thread_yield(void);
void loom_sleep_ms(long ms);
void loom_cpu_pause(void);  // a spin-wait hint

// ---- counting semaphores ------------------------------------------------------
typedef struct loom_semaphore loom_semaphore;
loom_semaphore *loom_semaphore_create(long initial, long maximum);  // null on failure
void loom_semaphore_release(loom_semaphore *s, long count);
void loom_semaphore_wait(loom_semaphore *s);
void loom_semaphore_free(loom_semaphore *s);

// ---- atomics on 32-bit words (full barriers) ----------------------------------
t_int32 loom_atomic_add32(volatile t_int32 *p, t_int32 v);  // returns the new value
// Stores `exchange` when *p equals `comparand`; returns the value *p had.
t_int32 loom_atomic_cas32(volatile t_int32 *p, t_int32 exchange, t_int32 comparand);
t_int32 loom_atomic_load32(const volatile t_int32 *p);
void loom_atomic_store32(volatile t_int32 *p, t_int32 v);

// ---- files --------------------------------------------------------------------
// Opens a file for reading and returns its descriptor, or -1 when it cannot be opened or is
// not a regular file: a FIFO without a writer, a device or a folder would block or never end.
// The open itself never blocks. The caller closes the descriptor.
int loom_open_regular_file(const char *name);

// ---- cryptographic random bytes -----------------------------------------------
long loom_random_bytes(void *buf, size_t n);  // 1 on success, 0 when the source is unavailable
void loom_random_set_failing(long fail);      // test hook: make loom_random_bytes fail
// Reproducible runs (`--seed N`): from now on the bytes are those of one SplitMix64 stream started
// at state `seed` (each 64-bit output little-endian, outputs in order), shared by every caller
// in the order they ask. loom_random_clear_seed goes back to the kernel's source.
void loom_random_set_seed(uint64_t seed);
void loom_random_clear_seed(void);

// ---- processor features -------------------------------------------------------
void loom_cpuid(t_uint32 leaf, t_uint32 regs[4]);  // eax, ebx, ecx, edx
// The feature answers below come from one query per process, cached; the test hooks apply
// on top of the cached answer, so they take effect at once.
long loom_has_sse2(void);                   // leaf 0 EAX >= 1 and leaf 1 EDX bit 26
void loom_sse2_set_disabled(long off);      // test hook: leaf 1 EDX bit 26 reads 0
unsigned long loom_cpuid_issued(void);      // test hook: CPUID instructions issued so far
long loom_has_avx2_fma(void);               // AVX2 and FMA, with the system saving the wide registers
void loom_avx2_fma_set_disabled(long off);  // test hook: loom_has_avx2_fma answers 0
long loom_has_avx512(void);                 // AVX-512 F, BW, DQ and VL beside AVX2 and FMA, with the
                                            // system saving the mask and 512-bit registers
void loom_avx512_set_disabled(long off);    // test hook: loom_has_avx512 answers 0
t_uint32 loom_getcsr(void);                 // the SSE control and status register
void loom_setcsr(t_uint32 csr);
#define LOOM_CSR_FTZ 0x8000u
#define LOOM_CSR_DAZ 0x0040u

LOOM_C_END
