// Draws per second of the shared generator (Next, Uniform, the bounded draw, the windowed
// gaussian), and nanoseconds per sample of hissgen~'s kernel at vector size 64 against plain
// noise loops over std::mt19937 and std::minstd_rand.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "hissgen_kernel.h"
#include "well_random.h"

namespace {

WellState seeded() {
  WellState s;
  well_seed(&s);
  return s;
}

void BM_Next(benchmark::State &state) {
  WellState s = seeded();
  for (auto _ : state) benchmark::DoNotOptimize(well_next(&s));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Next);

void BM_Uniform(benchmark::State &state) {
  WellState s = seeded();
  for (auto _ : state) benchmark::DoNotOptimize(well_uniform(&s));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Uniform);

// n = 5 rejects a quarter of the words; n = 1000 about 2 %.
void BM_Bounded(benchmark::State &state) {
  WellState s = seeded();
  const auto n = uint32_t(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(well_bounded(&s, n));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Bounded)->Arg(5)->Arg(1000);

void BM_GaussianWindow(benchmark::State &state) {
  WellState s = seeded();
  for (auto _ : state) benchmark::DoNotOptimize(well_gaussian_window(&s, 0.3, 0.1));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GaussianWindow);

void per_sample(benchmark::State &state, long n) {
  state.counters["ns/sample"] = benchmark::Counter(double(state.iterations()) * double(n),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

constexpr long kVector = 64;

// Called as the perform routine calls it: one call per vector, the state in memory.
[[gnu::noinline]] void hissgen_vector(WellState *s, float *out) { hissgen_fill(s, out, kVector); }

void BM_HissgenKernel(benchmark::State &state) {
  WellState s = seeded();
  alignas(64) float out[kVector];
  for (auto _ : state) {
    hissgen_vector(&s, out);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
  per_sample(state, kVector);
}
BENCHMARK(BM_HissgenKernel);

template <class Engine>
void noise_loop(benchmark::State &state) {
  Engine engine(12345u);
  constexpr double scale = 2.0 / (double(Engine::max()) - double(Engine::min()) + 1.0);
  alignas(64) float out[kVector];
  for (auto _ : state) {
    for (long i = 0; i < kVector; ++i) out[i] = float(double(engine() - Engine::min()) * scale - 1.0);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
  per_sample(state, kVector);
}
void BM_NoiseMt19937(benchmark::State &state) { noise_loop<std::mt19937>(state); }
void BM_NoiseMinstd(benchmark::State &state) { noise_loop<std::minstd_rand>(state); }
BENCHMARK(BM_NoiseMt19937);
BENCHMARK(BM_NoiseMinstd);

}  // namespace

BENCHMARK_MAIN();
