// The cost of one chain tick per perform entry: 1000 objects whose routines do nothing but
// hand back the position past their word, at vector size 64. And the cost of compiling a
// chain of 1k to 64k boxes in a row, which should grow in proportion to the boxes.
#include <benchmark/benchmark.h>

#include "harness.h"

namespace {

constexpr int kEntries = 1000;

t_class *nullClass = nullptr, *passClass = nullptr;

t_int *null_perform(t_int *w) { return w + 2; }

void *null_new() {
  auto *x = static_cast<t_pxobject *>(object_alloc(nullClass));
  z_dsp_setup(x, 0);
  return x;
}

void null_dsp(t_pxobject *x, t_signal **, short *) { dsp_add(null_perform, 1, x); }

void *pass_new() {
  auto *x = static_cast<t_pxobject *>(object_alloc(passClass));
  z_dsp_setup(x, 1);
  outlet_new(x, "signal");
  return x;
}

void register_null_class() {
  if (nullClass) return;
  passClass = class_new("bench.pass~", LOOM_METHOD(pass_new), LOOM_METHOD(z_dsp_free), sizeof(t_pxobject),
                        nullptr, 0);
  class_addmethod(passClass, LOOM_METHOD(null_dsp), "dsp", A_CANT, 0);
  class_dspinit(passClass);
  class_register(CLASS_BOX, passClass);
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

void BM_ChainCompile(benchmark::State &state) {
  loom::test::Harness h;
  register_null_class();
  t_object *prev = nullptr;
  for (long i = 0; i < state.range(0); ++i) {
    t_object *x = h.make("bench.pass~");
    if (prev) h.connect(prev, 0, x, 0);
    prev = x;
  }
  for (auto _ : state) {
    t_dspchain *chain = dspchain_compile(h.top(), 64, 44100);
    if (!chain) return state.SkipWithError("the chain did not compile");
    object_free(chain);
  }
  state.counters["per_box"] = benchmark::Counter(
      double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ChainCompile)->Arg(1000)->Arg(4000)->Arg(16000)->Arg(64000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
