// Nanoseconds per sample of grainalloc~ and grainclock~ at vector size 64: a trigger every 16
// samples of 5 ms grains (more than eight voices' worth, so searches also fail), and ramps of
// 10 ms retriggered every 64 samples.
#include <benchmark/benchmark.h>

#include <vector>

#include "kernel_chain.h"

namespace {

const bool registered = [] {
  const std::vector<std::string> grains = {"pulse 16", "const 5", "const 0.25"};
  std::vector<std::string> limited = grains;
  limited.push_back("const 6");
  benchmark::RegisterBenchmark("grainalloc~/8", kernel_chain_bench, "grainalloc~ 8", grains, 64L);
  benchmark::RegisterBenchmark("grainalloc~/8/limit-inlet", kernel_chain_bench, "grainalloc~ 8", limited,
                               64L);
  const std::vector<std::string> ramps = {"pulse 64", "const 10", "const 0.5", "const 100"};
  benchmark::RegisterBenchmark("grainclock~", kernel_chain_bench, "grainclock~ 0 1", ramps, 64L);
  benchmark::RegisterBenchmark("grainclock~/hires", kernel_chain_bench, "grainclock~ 1 1", ramps, 64L);
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
