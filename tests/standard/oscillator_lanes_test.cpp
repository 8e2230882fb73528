// phasor~'s ramp and cycle~'s cosine at a constant frequency: the SSE2, AVX2 and AVX-512
// routines give the bits of the per-sample one on every one of the 2^32 phases in the default
// rounding mode, on every 61st block of phases in the other three, and for any step, offset and
// length. Sanitizer builds sweep every 61st block in every mode.
#include "objects/oscillator_lanes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "loom/system.h"

namespace {

using loom::rt::cosine_run;
using loom::rt::ramp_run;

// A full sweep of one mode costs every width about 11 s of processor time; the directed modes
// take every 61st block of 2^16 phases, which still meets each of the 512 cosine frames (2^23
// phases, 128 blocks) twice and every pattern of the low 16 bits, so the test stays a small part
// of the suite on a two-core machine.
constexpr uint64_t kDirectedStride = 61;
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr uint64_t kNearestStride = kDirectedStride;
#else
constexpr uint64_t kNearestStride = 1;
#endif

constexpr t_uint32 kNearest = 0x0000;
constexpr t_uint32 kRoundingModes[] = {kNearest, 0x2000, 0x4000, 0x6000};  // nearest, down, up, toward zero
constexpr t_uint32 kRoundingBits = 0x6000;

// The widths this processor has beyond the per-sample one.
std::vector<int> wide_lanes() {
  std::vector<int> l;
  for (int lanes : {4, 8, 16})
    if (loom::rt::oscillator_lanes() >= lanes) l.push_back(lanes);
  return l;
}

// Blocks first, first + threads, ... of kBlock phases each, in rounding mode `mode`; the
// number of mismatches (the first few are reported).
constexpr long kBlock = 1 << 16;
long sweep(t_uint32 mode, uint64_t first, uint64_t stride, const std::vector<int> &lanes,
           std::string &report) {
  loom_setcsr((loom_getcsr() & ~kRoundingBits) | mode);
  std::vector<float> want(kBlock), got(kBlock);
  long bad = 0;
  for (uint64_t b = first; b < (uint64_t(1) << 32) / kBlock; b += stride) {
    for (bool cosine : {false, true}) {
      const uint32_t start = uint32_t(b * kBlock);
      uint32_t phase = start;
      cosine ? cosine_run(1, phase, 1, 0, want.data(), kBlock) : ramp_run(1, phase, 1, want.data(), kBlock);
      for (int l : lanes) {
        phase = start;
        cosine ? cosine_run(l, phase, 1, 0, got.data(), kBlock) : ramp_run(l, phase, 1, got.data(), kBlock);
        if (std::memcmp(got.data(), want.data(), sizeof(float) * kBlock) == 0) continue;
        if (bad++ < 4)
          report += std::string(cosine ? "cosine" : "ramp") + " lanes " + std::to_string(l) + " mode " +
                    std::to_string(mode) + " block " + std::to_string(b) + "\n";
      }
    }
  }
  return bad;
}

TEST(OscillatorLanes, EveryWidthGivesThePerSampleBitsOverThePhaseTurnInEveryRoundingMode) {
  const std::vector<int> lanes = wide_lanes();
  ASSERT_FALSE(lanes.empty());
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 6u);
  for (t_uint32 mode : kRoundingModes) {
    const uint64_t stride = mode == kNearest ? kNearestStride : kDirectedStride;
    std::vector<long> bad(threads);
    std::vector<std::string> reports(threads);
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
      pool.emplace_back([&, t] { bad[t] = sweep(mode, t * stride, threads * stride, lanes, reports[t]); });
    for (auto &th : pool) th.join();
    for (unsigned t = 0; t < threads; ++t) EXPECT_EQ(bad[t], 0) << reports[t];
  }
}

TEST(OscillatorLanes, AnyStepOffsetAndLengthGivesThePerSampleBits) {
  const std::vector<int> lanes = wide_lanes();
  const t_uint32 csr = loom_getcsr();
  std::mt19937 rng(7);
  std::vector<float> want(80), got(80);
  for (t_uint32 mode : kRoundingModes) {
    loom_setcsr((csr & ~kRoundingBits) | mode);
    for (long n = 0; n <= 67; ++n)
      for (int trial = 0; trial < 20; ++trial) {
        const uint32_t start = rng(), step = trial < 3 ? uint32_t(trial) * 0x80000000u : rng(),
                       offset = rng();
        for (bool cosine : {false, true}) {
          uint32_t wantPhase = start;
          cosine ? cosine_run(1, wantPhase, step, offset, want.data(), n)
                 : ramp_run(1, wantPhase, step, want.data(), n);
          for (int l : lanes) {
            SCOPED_TRACE(testing::Message()
                         << "cosine " << cosine << " lanes " << l << " n " << n << " mode " << mode);
            std::fill(got.begin(), got.end(), -5.0f);
            uint32_t phase = start;
            cosine ? cosine_run(l, phase, step, offset, got.data(), n)
                   : ramp_run(l, phase, step, got.data(), n);
            ASSERT_EQ(phase, wantPhase);
            ASSERT_EQ(std::memcmp(got.data(), want.data(), sizeof(float) * size_t(n)), 0);
            ASSERT_EQ(got[size_t(n)], -5.0f);
          }
        }
      }
  }
  loom_setcsr(csr);
}

}  // namespace
