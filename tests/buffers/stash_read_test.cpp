// The readers' routines called straight on sample blocks laid out as stash~ and buffer~ lay
// them out: every wide routine gives the bits of the per-sample one (and of SSE2 where it
// runs) for every format, interpolation, channel layout, vector size and alignment, and none
// reads a byte outside the block, which is placed against unreadable pages (ASan cannot see
// inside a hardware gather).
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "loom/buffer.h"
#include "stash_reader.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr int32_t kFormats[] = {Float32, Int16, Int24, Int32};
constexpr int32_t kInterps[] = {Linear, BSpline, Hermite, Lagrange};

// The paths this processor can run, the per-sample one first.
std::vector<ReadPath> paths() {
  alignas(16) static float probe[8];
  buffer_access_init();
  std::vector<ReadPath> p = {ReadScalar, ReadSse2};
  const ReadPath best = stash_reader_path(8, probe);
  if (best >= ReadAvx2) p.push_back(ReadAvx2);
  if (best >= ReadAvx512) p.push_back(ReadAvx512);
  // The machines Loom is tested on have AVX2: a routine that is never run is never checked.
  EXPECT_GE(best, ReadAvx2);
  return p;
}

// Runs one path; SSE2 gets aligned copies and its work memory.
void read(ReadPath path, bool offsets, int32_t interp, const StashRange &r, const float *pos,
          const float *off, float *out, long n) {
  switch (path) {
    case ReadSse2: {
      auto *work = static_cast<char *>(std::aligned_alloc(16, size_t(kReaderWorkBytesPerSample * n)));
      auto *o = static_cast<float *>(std::aligned_alloc(16, sizeof(float) * size_t(n)));
      offsets ? stash_read_sse2<true>(interp, r, pos, off, o, n, work)
              : stash_read_sse2<false>(interp, r, pos, off, o, n, work);
      std::memcpy(out, o, sizeof(float) * size_t(n));
      std::free(o);
      std::free(work);
      return;
    }
    case ReadAvx2:
      return offsets ? stash_read_avx2<true>(interp, r, pos, off, out, n)
                     : stash_read_avx2<false>(interp, r, pos, off, out, n);
    case ReadAvx512:
      return offsets ? stash_read_avx512<true>(interp, r, pos, off, out, n)
                     : stash_read_avx512<false>(interp, r, pos, off, out, n);
    default:
      return offsets ? stash_read_scalar<true>(interp, r, pos, off, out, n)
                     : stash_read_scalar<false>(interp, r, pos, off, out, n);
  }
}

// A block of exactly `bytes` bytes with an unreadable page right after it (or right before it).
class GuardedBlock {
 public:
  GuardedBlock(size_t bytes, bool atEnd) : page_(size_t(sysconf(_SC_PAGESIZE))) {
    const size_t dataPages = (bytes + page_ - 1) / page_;
    mapped_ = (dataPages + 2) * page_;
    base_ = static_cast<char *>(
        mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    EXPECT_NE(base_, MAP_FAILED);
    mprotect(base_, page_, PROT_NONE);
    mprotect(base_ + (dataPages + 1) * page_, page_, PROT_NONE);
    block_ = atEnd ? base_ + (dataPages + 1) * page_ - bytes : base_ + page_;
  }
  ~GuardedBlock() { munmap(base_, mapped_); }
  char *data() const { return block_; }

 private:
  size_t page_, mapped_ = 0;
  char *base_ = nullptr, *block_ = nullptr;
};

// Writes random samples of `format` into `frames` x `channels` from `samples`; floats stay finite.
void fill(char *samples, int32_t format, int64_t count, std::mt19937 &rng) {
  if (format == Float32) {
    std::uniform_real_distribution<float> u(-1.5f, 1.5f);
    for (int64_t k = 0; k < count; ++k) {
      const float v = u(rng);
      std::memcpy(samples + 4 * k, &v, 4);
    }
  } else {
    for (int64_t k = 0; k < count * sample_width(format); ++k) samples[k] = char(rng());
  }
}

// Positions over the whole range and past both ends, with the ones that are not numbers.
std::vector<float> positions(size_t n, std::mt19937 &rng) {
  const float special[] = {0.0f, 1.0f, -0.0f, kNaN, -kNaN, kInf, -kInf, 0.99999994f, 1e-30f, -1e30f};
  std::uniform_real_distribution<float> u(-0.1f, 1.1f);
  std::vector<float> p(n);
  for (size_t k = 0; k < n; ++k) p[k] = rng() % 4 == 0 ? special[rng() % 10] : u(rng);
  return p;
}

std::vector<float> offsets(size_t n, std::mt19937 &rng) {
  const float special[] = {kNaN, kInf, -kInf, 3e9f, -3e9f, 2147483520.0f, -1.0f, 0.5f};
  std::uniform_real_distribution<float> u(-40.0f, 40.0f);
  std::vector<float> o(n);
  for (size_t k = 0; k < n; ++k) o[k] = rng() % 4 == 0 ? special[rng() % 8] : u(rng);
  return o;
}

struct Layout {
  int32_t channels, channel, start, end;
};

TEST(StashRead, EveryPathGivesTheBitsOfThePerSampleRoutine) {
  const std::vector<ReadPath> all = paths();
  std::mt19937 rng(5);
  constexpr int32_t kFrames = 300;
  const Layout layouts[] = {{1, 1, 0, kFrames}, {2, 2, 3, 290}, {3, 2, 250, 20}, {17, 17, 0, kFrames}};
  for (int32_t format : kFormats)
    for (const Layout &l : layouts) {
      const int32_t width = sample_width(format);
      std::vector<char> block(size_t(stash_block_bytes(kFrames, l.channels, width)));
      char *samples = block.data() + stash_guard_before(l.channels) * width;
      fill(samples, format, int64_t(kFrames) * l.channels, rng);
      const BufferInfo info{samples, kFrames, l.channels, format, stash_guard_frames_before(l.channels)};
      const StashRange r = stash_range(info, l.start, l.end, l.channel);
      for (int32_t interp : kInterps)
        for (bool withOffsets : {false, true})
          for (long n = 1; n <= 67; ++n)
            for (size_t shift = 0; shift < 4; ++shift) {
              SCOPED_TRACE(testing::Message()
                           << "format " << format << " channels " << l.channels << " interp " << interp
                           << " offsets " << withOffsets << " n " << n << " shift " << shift);
              const std::vector<float> pos = positions(size_t(n) + shift, rng);
              const std::vector<float> off = offsets(size_t(n) + shift, rng);
              std::vector<float> want(size_t(n) + 4), got(size_t(n) + 4);
              read(ReadScalar, withOffsets, interp, r, pos.data() + shift, off.data() + shift, want.data(),
                   n);
              for (ReadPath path : all) {
                if (path == ReadScalar || (path == ReadSse2 && n % 8 != 0)) continue;
                const float sentinel = -7.0f;
                std::fill(got.begin(), got.end(), sentinel);
                read(path, withOffsets, interp, r, pos.data() + shift, off.data() + shift, got.data() + shift,
                     n);
                ASSERT_EQ(std::memcmp(got.data() + shift, want.data(), sizeof(float) * size_t(n)), 0)
                    << "path " << path;
                for (size_t k = 0; k < shift; ++k) ASSERT_EQ(got[k], sentinel) << "path " << path;
                ASSERT_EQ(got[shift + size_t(n)], sentinel) << "path " << path;
              }
            }
    }
}

// Every path, at the extremes of position and offset, on blocks of exactly the size stash~ and
// buffer~ allocate, each placed against an unreadable page at either end.
TEST(StashRead, NoPathReadsOutsideTheBlock) {
  const std::vector<ReadPath> all = paths();
  std::mt19937 rng(9);
  const float edges[] = {0.0f, 1.0f, kNaN, -kInf, kInf, 0.99999994f, 1e-7f, 0.5f};
  const float edgeOffsets[] = {-3e9f, 3e9f, kNaN, -kInf, kInf, -1.0f, 1.0f, 0.0f};
  std::vector<float> pos(64), off(64), out(64);
  for (size_t k = 0; k < pos.size(); ++k) {
    pos[k] = edges[k % 8];
    off[k] = edgeOffsets[(k / 8) % 8];
  }
  struct Block {
    int32_t format, frames, channels;
    bool maxBuffer;
  };
  const Block blocks[] = {{Int16, 5, 1, false},   {Int16, 40, 16, false}, {Int16, 3, 17, false},
                          {Int24, 5, 1, false},   {Int24, 7, 15, false},  {Int24, 2, 33, false},
                          {Int32, 1, 1, false},   {Int32, 9, 16, false},  {Float32, 0, 1, false},
                          {Float32, 6, 2, false}, {Float32, 5, 1, true},  {Float32, 3, 3, true},
                          {Float32, 0, 2, true}};
  for (const Block &b : blocks)
    for (bool atEnd : {true, false}) {
      const int32_t width = sample_width(b.format);
      // buffer~: BUFFER_GUARD_FRAMES zero frames either side, rounded up to 64 bytes.
      const size_t bytes =
          b.maxBuffer ? (size_t(b.frames + 2 * BUFFER_GUARD_FRAMES) * size_t(b.channels) * 4 + 63) / 64 * 64
                      : size_t(stash_block_bytes(b.frames, b.channels, width));
      const int64_t before =
          b.maxBuffer ? int64_t(BUFFER_GUARD_FRAMES) * b.channels : stash_guard_before(b.channels);
      GuardedBlock g(bytes, atEnd);
      std::memset(g.data(), 0, bytes);
      char *samples = g.data() + before * width;
      fill(samples, b.format, int64_t(b.frames) * b.channels, rng);
      const BufferInfo info{samples, b.frames, b.channels, b.format,
                            b.maxBuffer ? BUFFER_GUARD_FRAMES : stash_guard_frames_before(b.channels)};
      for (int32_t channel : {1, b.channels})
        for (auto [start, end] : {std::pair{0, b.frames}, {b.frames, 0}, {b.frames, b.frames}, {0, 1 << 30}})
          for (int32_t interp : kInterps)
            for (bool withOffsets : {false, true})
              for (ReadPath path : all) {
                const StashRange r = stash_range(info, start, end, channel);
                read(path, withOffsets, interp, r, pos.data(), off.data(), out.data(), 64);
                read(path, withOffsets, interp, r, pos.data(), off.data(), out.data(),
                     path == ReadSse2 ? 8 : 13);
              }
    }
}

}  // namespace
