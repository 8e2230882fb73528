// Platform services for modules: processors, threads with a priority request, counting
// semaphores, 32-bit atomics, opening regular files, random bytes from the kernel, CPUID and
// the SSE control register.
#include <cpuid.h>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <semaphore.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xmmintrin.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>
#include <string>

#include "core/core.h"

struct loom_thread {
  pthread_t id;
  void (*fn)(void *);
  void *arg;
};

// A kernel semaphore: a release wakes one waiter per count, not every waiter, which keeps a
// host's once-per-vector wake-up of its workers cheap.
struct loom_semaphore {
  sem_t sem;
  long maximum;
};

namespace {

// Threads made through loom_thread_create, at most a few per processor at once: patch hosts
// nested in hosted patches each start workers of their own, and past this bound they run their
// slots on the threads they already have instead of taking the machine's last threads from
// every other process.
constexpr long kThreadsPerProcessor = 4;
std::atomic<long> threadsRunning{0};
std::atomic<bool> limitReported{false};  // since the bound was last reached

std::atomic<bool> randomFailing{false};
std::atomic<bool> sse2Disabled{false};
std::atomic<bool> avx2FmaDisabled{false};
std::atomic<bool> avx512Disabled{false};

// The reproducible byte stream behind --seed: SplitMix64 outputs, each little-endian, in order,
// one stream for the whole run that every caller takes its bytes from in turn.
struct SeededStream {
  std::mutex lock;
  bool on = false;
  uint64_t state = 0;
  unsigned char output[8] = {};
  size_t used = 8;  // bytes of `output` already handed out

  void next_output() {
    state += 0x9e3779b97f4a7c15ull;
    uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
    for (int k = 0; k < 8; ++k) output[k] = static_cast<unsigned char>(z >> (8 * k));
    used = 0;
  }
};
SeededStream seededStream;

// Files opened for reading, by device and inode: one file under any of its names.
struct ReadFiles {
  std::mutex lock;
  std::map<std::pair<dev_t, ino_t>, std::string> names;
};

ReadFiles &read_files() {
  static ReadFiles r;
  return r;
}

void remember_read(const char *name, const struct stat &st) {
  ReadFiles &r = read_files();
  std::lock_guard<std::mutex> hold(r.lock);
  r.names.emplace(std::make_pair(st.st_dev, st.st_ino), name);
}

std::atomic<unsigned long> cpuidIssued{0};

// The processor's answers, asked once per process: CPUID traps to the hypervisor on a virtual
// machine and costs microseconds, far too much for every object's "dsp".
struct Features {
  bool sse2 = false;
  bool avx2Fma = false;  // with the system saving the wide registers on a switch
  bool avx512 = false;   // F, BW, DQ and VL beside AVX2 and FMA, with the system saving the mask
                         // registers and all 512 bits of all 32 vector registers
};

void issue_cpuid(t_uint32 leaf, t_uint32 regs[4]) {
  unsigned a = 0, b = 0, c = 0, d = 0;
  cpuidIssued.fetch_add(1, std::memory_order_relaxed);
  if (!__get_cpuid_count(leaf, 0, &a, &b, &c, &d)) a = b = c = d = 0;
  regs[0] = a;
  regs[1] = b;
  regs[2] = c;
  regs[3] = d;
}

// The processor's own answers: the test hooks must not be cached.
Features query_features() {
  Features f;
  t_uint32 regs[4];
  issue_cpuid(0, regs);
  if (regs[0] < 1) return f;
  const t_uint32 highest = regs[0];
  issue_cpuid(1, regs);
  f.sse2 = (regs[3] >> 26) & 1;
  const bool fma = (regs[2] >> 12) & 1, osSaves = (regs[2] >> 27) & 1, avx = (regs[2] >> 28) & 1;
  if (highest >= 7 && fma && osSaves && avx) {
    unsigned lo = 0, hi = 0;
    __asm__("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    const bool wideSaved = (lo & 0x6) == 0x6;      // the XMM and YMM state
    const bool widestSaved = (lo & 0xe6) == 0xe6;  // and the opmask, ZMM_Hi256 and Hi16_ZMM state
    issue_cpuid(7, regs);
    f.avx2Fma = wideSaved && ((regs[1] >> 5) & 1);
    const t_uint32 avx512Bits = (1u << 16) | (1u << 17) | (1u << 30) | (1u << 31);  // F, DQ, BW, VL
    f.avx512 = f.avx2Fma && widestSaved && (regs[1] & avx512Bits) == avx512Bits;
  }
  return f;
}

const Features &features() {
  static const Features f = query_features();
  return f;
}

void *thread_main(void *p) {
  auto *t = static_cast<loom_thread *>(p);
  t->fn(t->arg);
  return nullptr;
}

// A real-time thread at the highest priority; fails without the privilege for it.
bool start_time_critical(loom_thread *t) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  sched_param param{};
  param.sched_priority = sched_get_priority_max(SCHED_FIFO);
  bool ok = pthread_attr_setinheritsched(&attr, PTHREAD_EXPLICIT_SCHED) == 0 &&
            pthread_attr_setschedpolicy(&attr, SCHED_FIFO) == 0 &&
            pthread_attr_setschedparam(&attr, &param) == 0 &&
            pthread_create(&t->id, &attr, thread_main, t) == 0;
  pthread_attr_destroy(&attr);
  return ok;
}

}  // namespace

long loom_processor_count(void) {
  long n = sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? n : 1;
}

// MemAvailable counts the page cache the kernel would give back, which free pages alone do not.
// Reading it costs a file read, so small blocks do not ask.
int loom_memory_can_grant(size_t bytes) {
  if (bytes < (size_t{64} << 20)) return 1;
  unsigned long long kib = 0;
  if (FILE *f = std::fopen("/proc/meminfo", "r")) {
    char line[128];
    while (std::fgets(line, sizeof line, f))
      if (std::sscanf(line, "MemAvailable: %llu kB", &kib) == 1) break;
    std::fclose(f);
  }
  if (kib == 0) {
    const long pages = sysconf(_SC_AVPHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return 1;
    kib = static_cast<unsigned long long>(pages) * static_cast<unsigned long long>(pageSize) / 1024;
  }
  return bytes / 1024 <= kib / 2;
}

long loom_thread_limit(void) { return kThreadsPerProcessor * loom_processor_count(); }

loom_thread *loom_thread_create(void (*fn)(void *), void *arg, int priority, int *granted) {
  if (!fn) return nullptr;
  if (threadsRunning.fetch_add(1) >= loom_thread_limit()) {
    threadsRunning.fetch_sub(1);
    if (!limitReported.exchange(true))
      loom::rt::log_line(loom::rt::LogKind::Error,
                         "loom: " + std::to_string(loom_thread_limit()) +
                             " threads are running, as many as loom starts at once; further ones are "
                             "refused, and patch hosts run on the threads they have");
    return nullptr;
  }
  auto *t = new loom_thread{{}, fn, arg};
  int got = LOOM_PRIORITY_NORMAL;
  if (priority == LOOM_PRIORITY_TIME_CRITICAL && start_time_critical(t)) {
    got = LOOM_PRIORITY_TIME_CRITICAL;
  } else if (pthread_create(&t->id, nullptr, thread_main, t) != 0) {
    delete t;
    threadsRunning.fetch_sub(1);
    return nullptr;
  }
  if (granted) *granted = got;
  return t;
}

void loom_thread_join(loom_thread *t) {
  if (!t) return;
  pthread_join(t->id, nullptr);
  delete t;
  if (threadsRunning.fetch_sub(1) <= loom_thread_limit()) limitReported = false;
}

void loom_thread_yield(void) { sched_yield(); }

void loom_sleep_ms(long ms) {
  if (ms <= 0) return;
  timespec ts{ms / 1000, (ms % 1000) * 1000000L};
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

void loom_cpu_pause(void) { _mm_pause(); }

loom_semaphore *loom_semaphore_create(long initial, long maximum) {
  if (maximum < 1 || initial < 0 || initial > maximum || maximum > SEM_VALUE_MAX) return nullptr;
  auto *s = new loom_semaphore;
  s->maximum = maximum;
  if (sem_init(&s->sem, 0, static_cast<unsigned>(initial)) != 0) {
    delete s;
    return nullptr;
  }
  return s;
}

// The count never goes past the maximum; releases beyond it are dropped.
void loom_semaphore_release(loom_semaphore *s, long count) {
  if (!s) return;
  for (long i = 0; i < count; ++i) {
    int value = 0;
    if (sem_getvalue(&s->sem, &value) != 0 || value >= s->maximum) return;
    sem_post(&s->sem);
  }
}

void loom_semaphore_wait(loom_semaphore *s) {
  if (!s) return;
  while (sem_wait(&s->sem) != 0 && errno == EINTR) {
  }
}

void loom_semaphore_free(loom_semaphore *s) {
  if (!s) return;
  sem_destroy(&s->sem);
  delete s;
}

t_int32 loom_atomic_add32(volatile t_int32 *p, t_int32 v) {
  return __atomic_add_fetch(p, v, __ATOMIC_SEQ_CST);
}

t_int32 loom_atomic_cas32(volatile t_int32 *p, t_int32 exchange, t_int32 comparand) {
  t_int32 expected = comparand;
  __atomic_compare_exchange_n(p, &expected, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return expected;
}

t_int32 loom_atomic_load32(const volatile t_int32 *p) { return __atomic_load_n(p, __ATOMIC_SEQ_CST); }
void loom_atomic_store32(volatile t_int32 *p, t_int32 v) { __atomic_store_n(p, v, __ATOMIC_SEQ_CST); }

// Opened without blocking and looked at before anything is read; the descriptor handed out
// blocks again, as ordinary reads expect.
int loom_open_regular_file(const char *name) {
  if (!name) return -1;
  int fd = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  const int flags = fcntl(fd, F_GETFL);
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 ||
      fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    close(fd);
    return -1;
  }
  remember_read(name, st);
  return fd;
}

long loom_random_bytes(void *buf, size_t n) {
  if (randomFailing.load()) return 0;
  if (!buf) return n == 0;
  auto *out = static_cast<unsigned char *>(buf);
  {
    std::lock_guard<std::mutex> hold(seededStream.lock);
    if (seededStream.on) {
      for (size_t k = 0; k < n; ++k) {
        if (seededStream.used == 8) seededStream.next_output();
        out[k] = seededStream.output[seededStream.used++];
      }
      return 1;
    }
  }
  while (n > 0) {
    ssize_t got = getrandom(out, n, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return 0;
    }
    out += got;
    n -= static_cast<size_t>(got);
  }
  return 1;
}

void loom_random_set_failing(long fail) { randomFailing = fail != 0; }

void loom_random_set_seed(uint64_t seed) {
  std::lock_guard<std::mutex> hold(seededStream.lock);
  seededStream.on = true;
  seededStream.state = seed;
  seededStream.used = 8;
}

void loom_random_clear_seed(void) {
  std::lock_guard<std::mutex> hold(seededStream.lock);
  seededStream.on = false;
}

void loom_cpuid(t_uint32 leaf, t_uint32 regs[4]) {
  issue_cpuid(leaf, regs);
  if (leaf == 1 && sse2Disabled.load()) regs[3] &= ~(1u << 26);
}

long loom_has_sse2(void) { return features().sse2 && !sse2Disabled.load(std::memory_order_relaxed); }

unsigned long loom_cpuid_issued(void) { return cpuidIssued.load(std::memory_order_relaxed); }

void loom_sse2_set_disabled(long off) { sse2Disabled = off != 0; }

long loom_has_avx2_fma(void) {
  return features().avx2Fma && !avx2FmaDisabled.load(std::memory_order_relaxed);
}

void loom_avx2_fma_set_disabled(long off) { avx2FmaDisabled = off != 0; }

long loom_has_avx512(void) { return features().avx512 && !avx512Disabled.load(std::memory_order_relaxed); }

void loom_avx512_set_disabled(long off) { avx512Disabled = off != 0; }

t_uint32 loom_getcsr(void) { return _mm_getcsr(); }
void loom_setcsr(t_uint32 csr) { _mm_setcsr(csr); }

std::string loom::rt::file_read_as(const std::string &name) {
  struct stat st;
  if (stat(name.c_str(), &st) != 0) return {};
  ReadFiles &r = read_files();
  std::lock_guard<std::mutex> hold(r.lock);
  auto at = r.names.find({st.st_dev, st.st_ino});
  return at == r.names.end() ? std::string() : at->second;
}
