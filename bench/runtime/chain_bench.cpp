// The cost of one chain tick per perform entry: 1000 objects whose routines do nothing but
// hand back the position past their word, at vector size 64.
#include <benchmark/benchmark.h>

#include "harness.h"

namespace {

constexpr int kEntries = 1000;

t_class *nullClass = nullptr;

t_int *null_perform(t_int *w) { return w + 2; }

void *null_new() {
  auto *x = static_cast<t_pxobject *>(object_alloc(nullClass));
  z_dsp_setup(x, 0);
  return x;
}

void null_dsp(t_pxobject *x, t_signal **, short *) { dsp_add(null_perform, 1, x); }

void register_null_class() {
  if (nullClass) return;
  nullClass = class_new("bench.null~", LOOM_METHOD(null_new), LOOM_METHOD(z_dsp_free), sizeof(t_pxobject),
                        nullptr, 0);
  class_addmethod(nullClass, LOOM_METHOD(null_dsp), "dsp", A_CANT, 0);
  class_dspinit(nullClass);
  class_register(CLASS_BOX, nullClass);
}

void BM_ChainTickPerEntry(benchmark::State &state) {
  loom::test::Harness h;
  register_null_class();
  for (int i = 0; i < kEntries; ++i) h.make("bench.null~");
  t_dspchain *chain = dspchain_compile(h.top(), 64, 44100);
  if (!chain) {
    state.SkipWithError("the chain did not compile");
    return;
  }
  for (auto _ : state) dspchain_tick(chain);
  // Reported as time per perform entry.
  state.counters["per_entry"] = benchmark::Counter(
      kEntries, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  object_free(chain);
}
BENCHMARK(BM_ChainTickPerEntry);

}  // namespace

BENCHMARK_MAIN();
