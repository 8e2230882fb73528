// patchpool~'s worker threads: started with the host, woken by semaphore releases when a
// threaded cycle has more records than awake workers to take them, and waited for by spinning
// on their records' state words.
//
// The host's `awake` count holds the workers that are watching for work or have been released
// and not yet run. The audio thread publishes its records before it reads the count, and a
// worker lowers the count before it looks for work one last time and sleeps: with full
// barriers on both sides, either the audio thread sees the lowered count and wakes a sleeper,
// or the worker sees the waiting record and takes it. No record is left with nobody to take
// it, and a pool running fewer threads than it has wakes nobody while its awake workers keep up.
#include <chrono>
#include <cstring>

#include "pool_records.h"

namespace {

// After its work a worker watches for the next cycle this long before it sleeps again. Cycles
// that follow each other closely (offline rendering runs them back to back) then find their
// workers awake, and a cycle in real time costs a worker this much spinning at most.
constexpr auto kWatch = std::chrono::microseconds(30);

// Takes and does every record of the running cycle that nobody has taken, trying each once,
// starting after this worker's own. A wake-up may be consumed late, during a later cycle: only
// the running cycle's records are waiting, and the cycle's thread count is read after a
// record has been taken, so a late worker does the running cycle's work correctly or nothing.
bool take_work(WorkerRecord &self, PoolHost *x, long others) {
  bool took = false;
  for (long i = self.index; i < self.index + others; ++i) {
    WorkerRecord &r = self.records[(i % others) + 1];
    if (word_get(r.state) != kWorkWaiting) continue;  // look before the exchange: spinning must not own the line
    if (loom_atomic_cas32(&r.state, kWorkRunning, kWorkWaiting) != kWorkWaiting) continue;
    // The driving thread's processor modes (flush-to-zero, denormals-are-zero), so that a slot
    // gives the same results whichever thread runs it.
    const t_uint32 csr = static_cast<t_uint32>(word_get(x->cycleCsr));
    if (loom_getcsr() != csr) loom_setcsr(csr);
    patchpool_run_slots(x, r.outputs, r.scratch, r.scratchSize, r.index, word_get(x->cycleThreads),
                        r.vectorSize);
    word_set(r.state, kWorkDone);
    took = true;
  }
  return took;
}

void worker_main(void *arg) {
  WorkerRecord &self = *static_cast<WorkerRecord *>(arg);
  PoolHost *x = self.host;
  for (;;) {
    loom_semaphore_wait(self.wake);
    long others = word_get(x->threadCount) - 1;
    auto watchUntil = std::chrono::steady_clock::now() + kWatch;
    for (;;) {
      if (word_get(self.quit)) return;
      if (take_work(self, x, others)) {
        watchUntil = std::chrono::steady_clock::now() + kWatch;
      } else if (std::chrono::steady_clock::now() < watchUntil) {
        loom_cpu_pause();
      } else {
        loom_atomic_add32(&x->awake, -1);
        if (!take_work(self, x, others)) break;
        loom_atomic_add32(&x->awake, 1);
        watchUntil = std::chrono::steady_clock::now() + kWatch;
      }
    }
  }
}

void free_outputs(WorkerRecord &r, long outputs) {
  if (!r.outputs) return;
  for (long k = 0; k < outputs; ++k) host_aligned_free(r.outputs[k]);
  host_aligned_free(r.outputs);
  r.outputs = nullptr;
}

}  // namespace

bool patchpool_workers_start(PoolHost *x, long threads) {
  x->threadCount = 1;
  x->workers = static_cast<WorkerRecord *>(host_aligned_alloc(sizeof(WorkerRecord) * threads));
  if (!x->workers) return false;
  std::memset(static_cast<void *>(x->workers), 0, sizeof(WorkerRecord) * threads);
  for (long j = 0; j < threads; ++j) {
    WorkerRecord &r = x->workers[j];
    r.records = x->workers;
    r.host = x;
    r.index = static_cast<t_int32>(j);
    r.state = kWorkDone;
    r.vectorSize = x->vectorSize;
  }
  // A semaphore or thread that cannot be made leaves the host with the threads it has (at
  // worst the audio thread alone): a threaded cycle must never wait for work nobody will do.
  if (threads > 1) x->wakeSemaphore = loom_semaphore_create(0, threads - 1);
  if (x->wakeSemaphore) {
    for (long j = 1; j < threads; ++j) {
      WorkerRecord &r = x->workers[j];
      r.wake = x->wakeSemaphore;
      // A worker without time-critical priority runs at normal priority.
      r.thread = loom_thread_create(worker_main, &r, LOOM_PRIORITY_TIME_CRITICAL, nullptr);
      if (!r.thread) break;
      word_set(x->threadCount, static_cast<t_int32>(j + 1));
    }
  }
  for (long j = 0; j < x->threadCount; ++j) {
    x->workers[j].outputs = reinterpret_cast<t_sample **>(host_pointer_array(x->sigOutCount));
    if (!x->workers[j].outputs) return false;
  }
  return true;
}

void patchpool_workers_stop(PoolHost *x) {
  if (!x->workers) return;
  long n = x->threadCount;
  for (long j = 1; j < n; ++j) word_set(x->workers[j].quit, 1);
  if (n > 1) loom_semaphore_release(x->wakeSemaphore, n - 1);
  for (long j = 1; j < n; ++j) loom_thread_join(x->workers[j].thread);
  if (x->wakeSemaphore) loom_semaphore_free(x->wakeSemaphore);
  x->wakeSemaphore = nullptr;
  for (long j = 0; j < n; ++j) free_outputs(x->workers[j], x->sigOutCount);
  host_aligned_free(x->workers);
  x->workers = nullptr;
}

void patchpool_dispatch(PoolHost *x, long n, long v) {
  WorkerRecord *w = x->workers;
  word_set(x->cycleCsr, static_cast<t_int32>(loom_getcsr()));
  for (long j = 1; j < n; ++j) word_set(w[j].state, kWorkWaiting);
  // Only the records the awake workers leave over wake sleepers; the count of the woken is
  // raised before they are released, so the next cycle does not wake them again.
  const long wake = n - 1 - word_get(x->awake);
  if (wake > 0) {
    loom_atomic_add32(&x->awake, static_cast<t_int32>(wake));
    loom_semaphore_release(x->wakeSemaphore, wake);
  }
  patchpool_run_slots(x, w[0].outputs, w[0].scratch, w[0].scratchSize, 0, n, v);
  for (long j = 1; j < n; ++j)
    while (word_get(w[j].state) != kWorkDone) loom_cpu_pause();
  for (long k = 0; k < x->sigOutCount; ++k) {
    t_sample *out = x->sigOuts[k];
    for (long j = 0; j < n; ++j) {
      const t_sample *in = w[j].outputs[k];
      for (long i = 0; i < v; ++i) out[i] += in[i];
    }
  }
}
