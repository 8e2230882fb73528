// Nanoseconds per output sample of the readers' routines (scalar, SSE2, AVX2, AVX-512) for
// each sample format and interpolation: a 10-second stereo block in stash~'s layout read at
// random positions, 64 samples a call. The routines are called straight, without the chain.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "stash_reader.h"

namespace {

// Builds one block of samples per format on first use and times one reader routine per benchmark
// over it. The registration at the bottom runs during static initialisation, so all 64
// combinations are known before main starts. Each calls BM_StashRead, which takes its range from
// the shared block and steps through a table of positions. Fixed seeds give every routine the same
// samples and positions.
constexpr long kVector = 64;
constexpr int32_t kFrames = 441000;
constexpr int32_t kChannels = 2;

// info points into bytes, so a copied Block would still refer to the original's samples; pass it
// by reference.
struct Block {
  std::vector<char> bytes;
  BufferInfo info;
};

const Block &block(int32_t format) {
  // A map keeps its elements in place, so references returned earlier stay valid when another
  // format is added.
  static std::map<int32_t, Block> blocks;
  Block &b = blocks[format];
  if (b.bytes.empty()) {
    const int32_t width = sample_width(format);
    b.bytes.assign(size_t(stash_block_bytes(kFrames, kChannels, width)), 0);
    char *samples = b.bytes.data() + stash_guard_before(kChannels) * width;
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-0.9f, 0.9f);
    for (int64_t k = 0; k < int64_t(kFrames) * kChannels; ++k) {
      // Random bytes read as floats would include NaNs, infinities and denormals; for the integer
      // formats every bit pattern is a valid sample.
      if (format == Float32) {
        const float v = u(rng);
        std::memcpy(samples + 4 * k, &v, 4);
      } else {
        for (int32_t j = 0; j < width; ++j) samples[k * width + j] = char(rng());
      }
    }
    b.info = {samples, kFrames, kChannels, format, stash_guard_frames_before(kChannels)};
  }
  return b;
}

void BM_StashRead(benchmark::State &state, ReadPath path, int32_t format, int32_t interp) {
  buffer_access_init();
  alignas(16) static float probe[kVector];
  // Relies on ReadPath being ordered from the narrowest routine to the widest. Running
  // instructions the processor lacks would end the whole program.
  if (stash_reader_path(kVector, probe) < path) return state.SkipWithError("not on this processor");
  const StashRange r = stash_range(block(format).info, 0, kFrames, 2);
  constexpr size_t kPositions = 1 << 14;
  std::vector<float> positions(kPositions);
  std::mt19937 rng(3);
  for (float &p : positions) p = std::uniform_real_distribution<float>(0.0f, 1.0f)(rng);
  auto *out = static_cast<float *>(std::aligned_alloc(16, sizeof(float) * kVector));
  auto *work = static_cast<char *>(std::aligned_alloc(16, size_t(kReaderWorkBytesPerSample * kVector)));
  size_t at = 0;
  for (auto _ : state) {
    const float *p = positions.data() + at;
    // 16384 is a multiple of 64, so the last vector starts at 16320 and the next at 0; any other
    // table size could let p run past the end.
    at = (at + kVector) % kPositions;
    switch (path) {
      case ReadSse2:
        stash_read_sse2<false>(interp, r, p, nullptr, out, kVector, work);
        break;
      case ReadAvx2:
        stash_read_avx2<false>(interp, r, p, nullptr, out, kVector);
        break;
      case ReadAvx512:
        stash_read_avx512<false>(interp, r, p, nullptr, out, kVector);
        break;
      default:
        stash_read_scalar<false>(interp, r, p, nullptr, out, kVector);
    }
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
  // An inverted rate: seconds divided by samples * 1e-9. A million calls in 0.064 s give 0.064 /
  // 0.064 = 1 ns.
  state.counters["ns/sample"] = benchmark::Counter(double(state.iterations()) * kVector * 1e-9,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  std::free(work);
  std::free(out);
}

const bool registered = [] {
  const std::pair<const char *, ReadPath> paths[] = {
      {"scalar", ReadScalar}, {"sse2", ReadSse2}, {"avx2", ReadAvx2}, {"avx512", ReadAvx512}};
  const std::pair<const char *, int32_t> formats[] = {
      {"float32", Float32}, {"int16", Int16}, {"int24", Int24}, {"int32", Int32}};
  const std::pair<const char *, int32_t> kinds[] = {
      {"linear", Linear}, {"bspline", BSpline}, {"hermite", Hermite}, {"lagrange", Lagrange}};
  for (const auto &[f, format] : formats)
    for (const auto &[k, interp] : kinds)
      for (const auto &[p, path] : paths)
        benchmark::RegisterBenchmark((std::string("stash_read/") + f + "/" + k + "/" + p).c_str(),
                                     BM_StashRead, path, format, interp);
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
