// Nanoseconds per output sample of tapfold~ at 16, 256 and 2044 taps on each dot-product path
// (per-sample, SSE and AVX2+FMA, chosen through the feature hooks before "dsp"), vector size
// 64, input from a phasor~; and the same chain without the convolver (the cost around it).
#include <benchmark/benchmark.h>

#include <string>

#include "harness.h"
#include "loom/buffer.h"

namespace {

constexpr long kVector = 64;

enum class Path { Scalar, Sse, Wide };

void BM_TapFold(benchmark::State &state, Path path, long taps) {
  if (path == Path::Wide && !loom_has_avx2_fma()) return state.SkipWithError("no AVX2 and FMA here");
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
  state.counters["ns/sample"] = benchmark::Counter(double(state.iterations()) * kVector,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  object_free(chain);
}

const bool registered = [] {
  const std::pair<const char *, Path> paths[] = {
      {"scalar", Path::Scalar}, {"sse", Path::Sse}, {"avx2fma", Path::Wide}};
  for (const auto &[name, path] : paths)
    for (long taps : {16L, 256L, 2044L})
      benchmark::RegisterBenchmark(("tapfold/" + std::string(name) + "/" + std::to_string(taps)).c_str(),
                                   BM_TapFold, path, taps);
  benchmark::RegisterBenchmark("tapfold/chain-without-convolver", BM_TapFold, Path::Sse, 0L);
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
