// Wall time per vector of patchpool~ with 64 busy slots on 1, 2, 4 and all threads, in static
// and load-balanced mode, of the same work in patchchain~, and of the dispatch alone (64 empty
// slots, and no slots at all). Vector size 64 at 44.1 kHz. PoolFewActive: 64 empty slots on
// a pool of 15 threads told to use 2, wall and whole-process CPU time per vector (a pool that
// woke a worker every cycle for nothing shows it in CPU). PoolIdleAfterRender: the process's CPU
// time in 10 ms of sleep after such a pool has rendered, which stays near zero only while its
// idle workers sleep. PoolLoad: the time to load 64 slots of a 1000-box voice.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "harness.h"
#include "loom/loom.h"

namespace {

constexpr int kSlots = 64;
constexpr int kStages = 16;  // biquads per sample in every slot

// work~: a cascade of biquads over a noise source, added to its input; about as much work per
// sample as a small voice.
struct Work {
  t_pxobject ob;
  float state[kStages][2];
  unsigned noise;
};
t_class *workClass;

void *work_new() {
  auto *x = static_cast<Work *>(object_alloc(workClass));
  z_dsp_setup(&x->ob, 1);
  outlet_new(x, "signal");
  x->noise = 22222;
  return x;
}

// The state lives in locals during the vector and goes back to the record once at its end,
// so objects of slots on different threads do not fight over shared cache lines.
t_int *work_perform(t_int *w) {
  auto *in = reinterpret_cast<const float *>(w[1]);
  auto *out = reinterpret_cast<float *>(w[2]);
  auto *x = reinterpret_cast<Work *>(w[4]);
  const long n = static_cast<long>(w[3]);
  float state[kStages][2];
  std::memcpy(state, x->state, sizeof state);
  unsigned noise = x->noise;
  for (long i = 0; i < n; ++i) {
    noise = noise * 1664525u + 1013904223u;
    float v = static_cast<float>(noise >> 8) * (1.0f / 16777216.0f) - 0.5f;
    for (auto &s : state) {
      float y = 0.2f * v + s[0];
      s[0] = 0.4f * v - 0.3f * y + s[1];
      s[1] = 0.2f * v - 0.1f * y;
      v = y;
    }
    out[i] = in[i] + v;
  }
  std::memcpy(x->state, state, sizeof state);
  x->noise = noise;
  return w + 5;
}

void work_dsp(Work *x, t_signal **sp, short *) { dsp_add(work_perform, 4, sp[0]->s_vec, sp[1]->s_vec, sp[0]->s_n, x); }

void register_work() {
  static bool done = false;
  if (done) return;
  done = true;
  workClass = class_new("work~", LOOM_METHOD(work_new), LOOM_METHOD(z_dsp_free), sizeof(Work), nullptr, 0);
  class_addmethod(workClass, LOOM_METHOD(work_dsp), "dsp", A_CANT, 0);
  class_dspinit(workClass);
  class_register(CLASS_BOX, workClass);
}

// A patch of `boxes` in a chain of cords, box i outlet 0 into box i + 1 inlet 0.
void write_chain(const std::string &file, const std::vector<std::string> &boxes) {
  std::ofstream out(file);
  out << "{\"patcher\":{\"boxes\":[";
  for (size_t i = 0; i < boxes.size(); ++i)
    out << (i ? "," : "") << "{\"box\":{\"id\":\"obj-" << i << "\",\"maxclass\":\"newobj\",\"text\":\"" << boxes[i]
        << "\",\"patching_rect\":[" << 40 * i << ",40,50,22]}}";
  out << "],\"lines\":[";
  for (size_t i = 0; i + 1 < boxes.size(); ++i)
    out << (i ? "," : "") << "{\"patchline\":{\"source\":[\"obj-" << i << "\",0],\"destination\":[\"obj-" << i + 1
        << "\",0]}}";
  out << "]}}";
}

// One host of 64 slots of `patch` in a fresh harness; times one tick of the top chain, or
// (idle) a sleep of 10 ms after the ticks.
void run(benchmark::State &state, const std::string &host, const char *patch, int slots,
         const std::vector<std::string> &settings, bool idle = false) {
  loom::test::Harness h;
  register_work();
  write_chain(h.tempDir() + "/busy.maxpat", {"pool.in~ 1", "work~", "pool.out~ 1"});
  write_chain(h.tempDir() + "/idle.maxpat", {"pool.in~ 1", "pool.out~ 1"});
  t_object *x = h.make(host);
  for (int k = 0; k < slots; ++k) h.send(x, 0, std::string("loadpatch ") + patch);
  for (const std::string &s : settings) h.send(x, 0, s);
  t_dspchain *chain = dspchain_compile(h.top(), 64, 44100);
  if (!chain) {
    state.SkipWithError("the chain did not compile");
    return;
  }
  for (int i = 0; i < 100; ++i) dspchain_tick(chain);  // workers awake, caches warm
  if (idle)
    for (auto _ : state) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  else
    for (auto _ : state) dspchain_tick(chain);
  object_free(chain);
}

void pool_bench(benchmark::State &state, const char *patch, int slots) {
  const long threads = state.range(0);
  const bool balance = state.range(1) != 0;
  run(state, "patchpool~ declareio 1 1 0 0 " + std::to_string(threads), patch, slots,
      {"autoloadbalance " + std::to_string(balance ? 1 : 0)});
}

void BM_PoolBusy(benchmark::State &state) { pool_bench(state, "busy", kSlots); }
void BM_PoolEmptySlots(benchmark::State &state) { pool_bench(state, "idle", kSlots); }
void BM_PoolNoSlots(benchmark::State &state) { pool_bench(state, "idle", 0); }
void BM_ChainBusy(benchmark::State &state) { run(state, "patchchain~ declareio 1 1 0 0", "busy", kSlots, {}); }
const char *const kFewActive = "patchpool~ declareio 1 1 0 0 15";
void BM_PoolFewActive(benchmark::State &state) { run(state, kFewActive, "idle", kSlots, {"activethreads 2"}); }
void BM_PoolIdleAfterRender(benchmark::State &state) {
  run(state, kFewActive, "idle", kSlots, {"activethreads 15"}, true);
}

// Loading a 1000-box voice into each of 64 slots, and freeing the host: the cost of reading and
// building a patch that every slot shares.
void BM_PoolLoad(benchmark::State &state) {
  loom::test::Harness h;
  write_chain(h.tempDir() + "/voice.maxpat", std::vector<std::string>(1000, "+ 1"));
  for (auto _ : state) {
    t_object *x = h.make("patchpool~ declareio 1 1 0 0 1");
    for (int k = 0; k < kSlots; ++k) h.send(x, 0, "loadpatch voice");
    h.free(x);
  }
}

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  const long all = loom_processor_count();
  std::vector<long> counts = {1, 2, 4};
  if (all > 8) counts.push_back(8);  // the thread count the host's goals are stated for
  if (all > 4) counts.push_back(all);
  for (auto *fn : {&BM_PoolBusy, &BM_PoolEmptySlots, &BM_PoolNoSlots}) {
    const char *name = fn == &BM_PoolBusy ? "PoolBusy" : fn == &BM_PoolEmptySlots ? "PoolEmptySlots" : "PoolNoSlots";
    for (long t : counts)
      for (long balance : {0L, 1L}) {
        if (t > all) continue;
        benchmark::RegisterBenchmark(name, *fn)->Args({t, balance})->ArgNames({"threads", "balance"})->UseRealTime()->Unit(
            benchmark::kMicrosecond);
      }
  }
  benchmark::RegisterBenchmark("ChainBusy", BM_ChainBusy)->UseRealTime()->Unit(benchmark::kMicrosecond);
  if (all >= 15) {
    benchmark::RegisterBenchmark("PoolFewActive", BM_PoolFewActive)
        ->UseRealTime()
        ->MeasureProcessCPUTime()
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("PoolIdleAfterRender", BM_PoolIdleAfterRender)
        ->UseRealTime()
        ->MeasureProcessCPUTime()
        ->Iterations(20)
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::RegisterBenchmark("PoolLoad", BM_PoolLoad)->UseRealTime()->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
