// Chains of Max's *~ and biquad~ at vector size 64: noise~ into a chain of 100 objects, each
// fed by the one before. Reported per sample and object (ns), the figure set beside Pd's *~
// and biquad~ in bench/peers.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "harness.h"

namespace {

constexpr int kLength = 100;
constexpr long kVector = 64;

void run_chain(benchmark::State &state, const std::string &box, bool signalOperand) {
  loom::test::Harness h;
  t_object *previous = h.make("noise~");
  t_object *operand = signalOperand ? h.make("sig~ 0.999") : nullptr;
  for (int i = 0; i < kLength; ++i) {
    t_object *x = h.make(box);
    h.connect(previous, 0, x, 0);
    if (operand) h.connect(operand, 0, x, 1);
    previous = x;
  }
  t_dspchain *chain = dspchain_compile(h.top(), kVector, 44100);
  if (!chain) {
    state.SkipWithError("the chain did not compile");
    return;
  }
  for (auto _ : state) dspchain_tick(chain);
  state.counters["ns_per_sample_object"] = benchmark::Counter(
      double(kLength * kVector), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  object_free(chain);
}

void BM_MulByNumber(benchmark::State &state) { run_chain(state, "*~ 0.999", false); }
void BM_MulBySignal(benchmark::State &state) { run_chain(state, "*~", true); }
void BM_Biquad(benchmark::State &state) { run_chain(state, "biquad~ 0.2 0.3 0.2 -0.5 0.2", false); }

BENCHMARK(BM_MulByNumber);
BENCHMARK(BM_MulBySignal);
BENCHMARK(BM_Biquad);

}  // namespace

BENCHMARK_MAIN();
