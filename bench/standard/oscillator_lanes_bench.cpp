// Nanoseconds per sample of phasor~'s ramp and cycle~'s cosine at a constant frequency, per
// sample and in 4 (SSE2), 8 (AVX2) and 16 (AVX-512) lanes, 64 samples a call; and of the objects themselves
// in a chain, with the perform call around the widest routine and (SSE2 reported absent at
// "dsp") around the per-sample one.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "harness.h"
#include "objects/oscillator_lanes.h"

namespace {

constexpr long kVector = 64;

void per_sample_counter(benchmark::State &state) {
  state.counters["ns/sample"] = benchmark::Counter(double(state.iterations()) * kVector * 1e-9,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Routine(benchmark::State &state, bool cosine, int lanes) {
  if (lanes > loom::rt::oscillator_lanes()) return state.SkipWithError("not on this processor");
  std::vector<float> out(kVector);
  uint32_t phase = 12345;
  const uint32_t step = 43823993u;  // 441 Hz at 44.1 kHz
  for (auto _ : state) {
    cosine ? loom::rt::cosine_run(lanes, phase, step, 1u << 30, out.data(), kVector)
           : loom::rt::ramp_run(lanes, phase, step, out.data(), kVector);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  per_sample_counter(state);
}

void BM_Object(benchmark::State &state, const char *box, bool perSample) {
  loom::test::Harness h;
  h.make(box);
  loom_sse2_set_disabled(perSample);
  t_dspchain *chain = dspchain_compile(h.top(), kVector, 44100);
  loom_sse2_set_disabled(0);
  if (!chain) return state.SkipWithError("the chain did not compile");
  for (auto _ : state) dspchain_tick(chain);
  per_sample_counter(state);
  object_free(chain);
}

const bool registered = [] {
  for (bool cosine : {false, true})
    for (int lanes : {1, 4, 8, 16})
      benchmark::RegisterBenchmark(
          (std::string(cosine ? "cosine" : "ramp") + "/lanes:" + std::to_string(lanes)).c_str(), BM_Routine,
          cosine, lanes);
  for (bool perSample : {false, true}) {
    const std::string path = perSample ? "/per-sample" : "/widest";
    benchmark::RegisterBenchmark(("object/phasor~" + path).c_str(), BM_Object, "phasor~ 441", perSample);
    benchmark::RegisterBenchmark(("object/cycle~" + path).c_str(), BM_Object, "cycle~ 441", perSample);
  }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
