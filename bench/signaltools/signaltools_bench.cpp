// Nanoseconds per sample of the trigger tools, the filters and the waveshaper at vector size 64,
// and harmwarp~ with 32 coefficients against a direct per-sample evaluation of the same sum.
#include <benchmark/benchmark.h>

#include <vector>

#include "kernel_chain.h"

namespace {

const std::vector<std::string> kSosInputs = {
    "noise 1", "const 0.0168", "const 0.0336", "const 0.0168", "const -1.6011", "const 0.6684", ""};

std::vector<std::string> harmwarp_inputs(int terms) {
  std::vector<std::string> in(1, "noise 1");
  in.resize(size_t(terms) + 1, "noise 0.125");
  return in;
}

// The same 32-term sum as plain C++: the recurrence per sample, every term in turn.
void BM_PlainChebyshev32(benchmark::State &state) {
  constexpr long n = 64;
  constexpr int terms = 32;
  std::vector<float> in(n), coefficient(n), out(n);
  kernel_chain_fill("noise 1", in.data(), n);
  kernel_chain_fill("noise 0.125", coefficient.data(), n);
  std::vector<const float *> c(terms, coefficient.data());
  for (auto _ : state) {
    for (long i = 0; i < n; ++i) {
      const double x = in[i];
      double previous = 1.0, current = x, sum = double(c[0][i]) * x;
      for (int k = 1; k < terms; ++k) {
        const double t = 2.0 * x * current - previous;
        sum += double(c[k][i]) * t;
        previous = current;
        current = t;
      }
      out[i] = float(sum);
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.counters["per_sample"] = benchmark::Counter(
      double(state.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

const bool registered = [] {
  benchmark::RegisterBenchmark("pulsegate~", kernel_chain_bench, "pulsegate~ 4",
                               std::vector<std::string>{"pulse 3"}, 64L);
  benchmark::RegisterBenchmark("pulsehold~", kernel_chain_bench, "pulsehold~",
                               std::vector<std::string>{"noise 1", "pulse 8"}, 64L);
  benchmark::RegisterBenchmark("sosfilt~", kernel_chain_bench, "sosfilt~", kSosInputs, 64L);
  benchmark::RegisterBenchmark("driftcut~", kernel_chain_bench, "driftcut~",
                               std::vector<std::string>{"noise 1"}, 64L);
  for (int terms : {8, 32})
    benchmark::RegisterBenchmark(("harmwarp~/" + std::to_string(terms)).c_str(), kernel_chain_bench,
                                 "harmwarp~ " + std::to_string(terms), harmwarp_inputs(terms), 64L);
  benchmark::RegisterBenchmark("harmwarp~/32/plain-per-sample", BM_PlainChebyshev32);
  // What the chain costs around a kernel: the sources of harmwarp~ 32 alone.
  benchmark::RegisterBenchmark("chain-without-kernel", kernel_chain_bench, "", harmwarp_inputs(32), 64L);
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
