// Platform services: threads, semaphores, atomics, random bytes and the processor hooks.
#include <atomic>
#include <cstring>

#include "runtime_fixture.h"

namespace loom::test {
namespace {

struct Shared {
  loom_semaphore *go;
  volatile t_int32 counter;
  std::atomic<int> woke{0};
};

void worker(void *p) {
  auto *s = static_cast<Shared *>(p);
  loom_semaphore_wait(s->go);
  for (int i = 0; i < 1000; ++i) loom_atomic_add32(&s->counter, 1);
  s->woke.fetch_add(1);
}

TEST(System, ThreadsSemaphoresAndAtomics) {
  Shared s{loom_semaphore_create(0, 4), 0};
  ASSERT_NE(s.go, nullptr);
  loom_thread *threads[4];
  for (int i = 0; i < 4; ++i) {
    int granted = -1;
    // A time-critical request falls back to normal priority where it cannot be had.
    threads[i] =
        loom_thread_create(worker, &s, i % 2 ? LOOM_PRIORITY_TIME_CRITICAL : LOOM_PRIORITY_NORMAL, &granted);
    ASSERT_NE(threads[i], nullptr);
    EXPECT_TRUE(granted == LOOM_PRIORITY_NORMAL || granted == LOOM_PRIORITY_TIME_CRITICAL);
  }
  loom_sleep_ms(5);
  EXPECT_EQ(s.woke.load(), 0);
  loom_semaphore_release(s.go, 4);
  for (loom_thread *t : threads) loom_thread_join(t);
  EXPECT_EQ(loom_atomic_load32(&s.counter), 4000);
  loom_semaphore_free(s.go);
  EXPECT_EQ(loom_semaphore_create(5, 4), nullptr);

  volatile t_int32 word = 0;
  EXPECT_EQ(loom_atomic_cas32(&word, 1, 0), 0);  // taken
  EXPECT_EQ(loom_atomic_cas32(&word, 1, 0), 1);  // held: unchanged
  EXPECT_EQ(loom_atomic_cas32(&word, 0, 1), 1);  // released
  EXPECT_EQ(loom_atomic_load32(&word), 0);
  EXPECT_EQ(loom_atomic_add32(&word, -3), -3);
  EXPECT_GE(loom_processor_count(), 1);
}

// A block beyond the memory there is is refused, not promised by the kernel and then zeroed.
TEST(System, BlocksBeyondTheAvailableMemoryAreRefused) {
  EXPECT_TRUE(loom_memory_can_grant(size_t{1} << 20));
  EXPECT_FALSE(loom_memory_can_grant(size_t{1} << 50));
  EXPECT_EQ(sysmem_newptrclear(long{1} << 50), nullptr);
  void *small = sysmem_newptrclear(1 << 20);
  EXPECT_NE(small, nullptr);
  sysmem_freeptr(small);
}

TEST(System, SemaphoreCountStopsAtItsMaximum) {
  loom_semaphore *s = loom_semaphore_create(0, 2);
  loom_semaphore_release(s, 5);
  struct Waiter {
    loom_semaphore *s;
    std::atomic<int> passed{0};
  } waiter{s};
  loom_thread *t = loom_thread_create(
      [](void *p) {
        auto *w = static_cast<Waiter *>(p);
        for (int i = 0; i < 3; ++i) {
          loom_semaphore_wait(w->s);
          w->passed.fetch_add(1);
        }
      },
      &waiter, LOOM_PRIORITY_NORMAL, nullptr);
  // The waiter takes the two counts when it gets to run, which on a busy machine may be late;
  // a third pass, were the count not held at 2, would follow within the next moments.
  for (int ms = 0; ms < 10000 && waiter.passed.load() < 2; ++ms) loom_sleep_ms(1);
  loom_sleep_ms(20);
  EXPECT_EQ(waiter.passed.load(), 2);
  loom_semaphore_release(s, 1);
  loom_thread_join(t);
  EXPECT_EQ(waiter.passed.load(), 3);
  loom_semaphore_free(s);
}

TEST(System, RandomBytesAndTheirFailingHook) {
  unsigned char a[32] = {}, b[32] = {};
  EXPECT_EQ(loom_random_bytes(a, sizeof a), 1);
  EXPECT_EQ(loom_random_bytes(b, sizeof b), 1);
  EXPECT_NE(std::memcmp(a, b, sizeof a), 0);
  loom_random_set_failing(1);
  EXPECT_EQ(loom_random_bytes(a, sizeof a), 0);
  loom_random_set_failing(0);
  EXPECT_EQ(loom_random_bytes(a, sizeof a), 1);
}

// A seed gives the SplitMix64 stream from that state (its published first outputs for 0 and
// 1234567), little-endian, as one byte stream across calls of any size; clearing it goes back
// to the kernel's bytes.
TEST(System, SeededRandomBytesAreOneSplitMix64Stream) {
  auto word = [](const unsigned char *p) {
    uint64_t v = 0;
    for (int k = 7; k >= 0; --k) v = v << 8 | p[k];
    return v;
  };
  unsigned char bytes[16];
  loom_random_set_seed(0);
  ASSERT_EQ(loom_random_bytes(bytes, 16), 1);
  EXPECT_EQ(word(bytes), 0xe220a8397b1dcdafull);
  EXPECT_EQ(word(bytes + 8), 0x6e789e6aa1b965f4ull);

  loom_random_set_seed(1234567);
  ASSERT_EQ(loom_random_bytes(bytes, 3), 1);  // the first output, split over two callers
  ASSERT_EQ(loom_random_bytes(bytes + 3, 13), 1);
  EXPECT_EQ(word(bytes), 6457827717110365317ull);
  EXPECT_EQ(word(bytes + 8), 3203168211198807973ull);

  loom_random_set_failing(1);  // the failing hook still wins
  EXPECT_EQ(loom_random_bytes(bytes, 4), 0);
  loom_random_set_failing(0);

  loom_random_clear_seed();
  unsigned char a[16], b[16];
  loom_random_bytes(a, 16);
  loom_random_bytes(b, 16);
  EXPECT_NE(std::memcmp(a, b, 16), 0);
}

TEST(System, Sse2AnswerAndControlRegister) {
  EXPECT_EQ(loom_has_sse2(), 1);  // every x86-64 processor has it
  // The cached answer agrees with the compiler's own feature test, and asking costs nothing.
  __builtin_cpu_init();
  EXPECT_EQ(loom_has_avx2_fma(), __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") ? 1 : 0);
  const unsigned long issued = loom_cpuid_issued();
  const bool avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                      __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl");
  EXPECT_EQ(loom_has_avx512(), avx512 && loom_has_avx2_fma() ? 1 : 0);
  loom_avx2_fma_set_disabled(1);
  EXPECT_EQ(loom_has_avx2_fma(), 0);
  loom_avx2_fma_set_disabled(0);
  loom_avx512_set_disabled(1);
  EXPECT_EQ(loom_has_avx512(), 0);
  loom_avx512_set_disabled(0);
  loom_has_sse2();
  EXPECT_EQ(loom_cpuid_issued(), issued);
  t_uint32 regs[4];
  loom_cpuid(1, regs);
  EXPECT_TRUE(regs[3] & (1u << 26));
  loom_sse2_set_disabled(1);
  EXPECT_EQ(loom_has_sse2(), 0);
  loom_cpuid(1, regs);
  EXPECT_FALSE(regs[3] & (1u << 26));
  loom_sse2_set_disabled(0);
  EXPECT_EQ(loom_has_sse2(), 1);

  t_uint32 saved = loom_getcsr();
  loom_setcsr(saved | LOOM_CSR_FTZ | LOOM_CSR_DAZ);
  EXPECT_EQ(loom_getcsr() & (LOOM_CSR_FTZ | LOOM_CSR_DAZ), LOOM_CSR_FTZ | LOOM_CSR_DAZ);
  volatile float tiny = 1e-39f;  // a denormal, read as zero under DAZ
  EXPECT_EQ(tiny * 1.0f, 0.0f);
  loom_setcsr(saved);
  EXPECT_EQ(loom_getcsr(), saved);
}

}  // namespace
}  // namespace loom::test
