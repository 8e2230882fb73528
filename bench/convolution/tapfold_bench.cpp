// tapfold~ at 16, 256 and 2044 taps on each dot-product path (per-sample, SSE and AVX2+FMA):
// nanoseconds per output sample of the object in a chain (vector size 64, input from a
// phasor~; the path chosen through the feature hooks before "dsp"), of the dot product alone
// over a 64-sample vector, and the ratio of each to the processor's multiply-add limit (two
// eight-lane multiply-adds a cycle, the cycle timed with a chain of dependent additions).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "harness.h"
#include "loom/buffer.h"
#include "tapfold_dot.h"

namespace {

constexpr long kVector = 64;

enum class Path { Scalar, Sse, Wide };

// Nanoseconds per cycle: dependent additions take one cycle each.
double cycle_ns() {
  static const double ns = [] {
    double best = 1e9;
    for (int rep = 0; rep < 20; ++rep) {
      uint64_t x = 0;
      const auto t0 = std::chrono::steady_clock::now();
      for (int i = 0; i < 1000000; ++i)
        asm volatile(
            "add $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\t"
            "add $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\tadd $1, %0"
            : "+r"(x));
      const auto t1 = std::chrono::steady_clock::now();
      best = std::min(best, std::chrono::duration<double, std::nano>(t1 - t0).count() / 8e6);
    }
    return best;
  }();
  return ns;
}

void report(benchmark::State &state, long taps) {
  const double padded = double((taps + 15) / 16 * 16);
  state.counters["ns/sample"] = benchmark::Counter(double(state.iterations()) * kVector,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["limit_ns"] = padded / 16 * cycle_ns();
}

bool path_missing(benchmark::State &state, Path path) {
  if (path != Path::Wide || loom_has_avx2_fma()) return false;
  state.SkipWithError("no AVX2 and FMA here");
  return true;
}

void BM_Object(benchmark::State &state, Path path, long taps) {
  if (path_missing(state, path)) return;
  loom_sse2_set_disabled(path == Path::Scalar);
  loom_avx2_fma_set_disabled(path != Path::Wide);
  loom::test::Harness h;
  t_object *source = h.make("phasor~ 100");
  if (taps > 0) {
    auto *b = reinterpret_cast<t_buffer_obj *>(h.make("buffer~ bench-kernel"));
    h.send(&b->b_obj, 0, "sizeinsamps " + std::to_string(taps));
    for (long k = 0; k < taps; ++k) b->b_samples[k] = 1.0f / float(k + 1);
    t_object *t = h.make("tapfold~");
    h.send(t, 0, "set bench-kernel");
    h.connect(source, 0, t, 0);
  }
  t_dspchain *chain = dspchain_compile(h.top(), kVector, 44100);
  loom_sse2_set_disabled(0);
  loom_avx2_fma_set_disabled(0);
  if (!chain) return state.SkipWithError("the chain did not compile");
  for (auto _ : state) dspchain_tick(chain);
  report(state, taps);
  object_free(chain);
}

void BM_Dot(benchmark::State &state, Path path, long taps) {
  if (path_missing(state, path)) return;
  const TapDot dot = path == Path::Scalar ? tapfold_dot_scalar
                     : path == Path::Sse  ? tapfold_dot_sse
                                          : tapfold_dot_avx2;
  const int32_t padded = int32_t((taps + 15) / 16 * 16);
  auto *kernel = static_cast<float *>(std::aligned_alloc(64, 2048 * sizeof(float)));
  auto *window = static_cast<float *>(std::aligned_alloc(64, 4096 * sizeof(float)));
  float out[kVector];
  for (int k = 0; k < 2048; ++k) kernel[k] = k < padded ? 1.0f / float(k + 1) : 0.0f;
  for (int k = 0; k < 4096; ++k) window[k] = float(k % 100) / 100.0f;
  // An odd start, as the ring gives most vectors.
  for (auto _ : state) {
    dot(kernel, window + 3, out, kVector, padded);
    benchmark::DoNotOptimize(out);
  }
  report(state, taps);
  std::free(kernel);
  std::free(window);
}

const bool registered = [] {
  const std::pair<const char *, Path> paths[] = {
      {"scalar", Path::Scalar}, {"sse", Path::Sse}, {"avx2fma", Path::Wide}};
  for (const auto &[name, path] : paths)
    for (long taps : {16L, 256L, 2044L}) {
      const std::string suffix = std::string(name) + "/" + std::to_string(taps);
      benchmark::RegisterBenchmark(("tapfold/" + suffix).c_str(), BM_Object, path, taps);
      benchmark::RegisterBenchmark(("tapfold_dot/" + suffix).c_str(), BM_Dot, path, taps);
    }
  benchmark::RegisterBenchmark("tapfold/chain-without-convolver", BM_Object, Path::Sse, 0L);
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
