// The eight-lane (AVX2) kernels against the four-lane (SSE2) kernels, bit for bit: every member
// with an eight-lane form on random vectors of 1 to 67 samples at every alignment, split as
// "dsp" splits them, and the one-operand members on every 32-bit input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "vector_kernels.h"
#include "vector_members.h"

namespace {

using namespace vector_ops;

t_int word(const void *p) { return reinterpret_cast<t_int>(p); }
t_int word(long n) { return t_int(n); }

// Runs one kernel on its chain words; the first two words stand for the entry and the kernel.
template <class... Words>
void run(t_perfroutine kernel, Words... words) {
  t_int w[] = {word(nullptr), word(nullptr), word(words)...};
  EXPECT_EQ(kernel(w), w + sizeof...(Words) + 2);
}

// Runs the kernels "dsp" adds for one vector: wide groups, groups of four, then the tail.
template <class Op>
void run_split(const Split &split, Pattern pattern, const float *a, const float *b, float *out, BinaryObject *x) {
  long done = 0;
  auto call = [&](t_perfroutine kernel, long count, long samples) {
    if (count <= 0) return;
    run(kernel, a + done, b + done, out + done, count, x);
    done += samples;
  };
  call(wide_binary_kernel_for<Op>(pattern), split.wide, split.wide * 8);
  call(binary_kernel_for<Op>(pattern, split.path), split.groups,
       split.path == Path::PerSample ? split.groups : split.groups * 4);
  call(binary_kernel_for<Op>(pattern, Path::PerSample), split.tail, split.tail);
}

template <class Op>
void run_split(const Split &split, const float *in, float *out, LnObject *x) {
  long done = 0;
  auto call = [&](t_perfroutine kernel, long count, long samples) {
    if (count <= 0) return;
    run(kernel, in + done, out + done, count, x);
    done += samples;
  };
  call(wide_unary_kernel<Op>, split.wide, split.wide * 8);
  call(unary_kernel_for<Op>(split.path), split.groups, split.path == Path::PerSample ? split.groups : split.groups * 4);
  call(unary_kernel_for<Op>(Path::PerSample), split.tail, split.tail);
}

// Any float bits: normals of every size, both zeros, denormals, infinities and NaNs.
float random_float(std::mt19937 &rng) {
  switch (rng() % 8) {
    case 0:
      return std::bit_cast<float>(uint32_t(rng()));
    case 1: {
      const float special[] = {0.0f, -0.0f, 1.0f, -1.0f, INFINITY, -INFINITY, NAN, 1e-40f, -1e-40f, 2147483648.0f};
      return special[rng() % 10];
    }
    default:
      return std::uniform_real_distribution<float>(-1000.0f, 1000.0f)(rng);
  }
}

// n floats starting `offset` floats past a 64-byte boundary.
struct Block {
  std::vector<float> storage;
  float *at;
  Block(long n, int offset) : storage(n + 32) {
    auto p = reinterpret_cast<uintptr_t>(storage.data());
    at = reinterpret_cast<float *>((p + 63) & ~uintptr_t(63)) + offset;
  }
};

// The same bits, except that two NaNs count as equal: with two NaN operands the processor
// passes on the first one's payload, and the compiler may swap the operands of a commutative
// operation on either path.
void expect_same_bits(const float *wide, const float *narrow, long n, const std::string &what) {
  for (long i = 0; i < n; ++i) {
    if (std::isnan(wide[i]) && std::isnan(narrow[i])) continue;
    if (std::bit_cast<uint32_t>(wide[i]) != std::bit_cast<uint32_t>(narrow[i])) {
      ADD_FAILURE() << what << " sample " << i << ": wide " << wide[i] << ", four lanes " << narrow[i];
      return;
    }
  }
}

template <class Op>
void compare_sizes_and_alignments(const char *name) {
  std::mt19937 rng(20);
  for (long n = 1; n <= 67; ++n) {
    for (int offset = 0; offset < 8; ++offset) {
      Block a(n, offset), b(n, (offset + 3) % 8), wide(n, offset), narrow(n, offset);
      for (long i = 0; i < n; ++i) a.at[i] = random_float(rng), b.at[i] = random_float(rng);
      const bool aligned = offset % 4 == 0 && (Op::operands == 1 || (offset + 3) % 8 % 4 == 0);
      const Split with = split_vector(n, true, true, aligned), without = split_vector(n, true, false, aligned);
      const std::string what = std::string(name) + " n " + std::to_string(n) + " offset " + std::to_string(offset);
      if constexpr (Op::operands == 2) {
        BinaryObject x{};
        x.operand = random_float(rng);
        for (Pattern pattern : {Pattern::SignalSignal, Pattern::SignalScalar, Pattern::ScalarSignal}) {
          const float *second = pattern == Pattern::SignalSignal ? b.at : a.at;
          run_split<Op>(with, pattern, a.at, second, wide.at, &x);
          run_split<Op>(without, pattern, a.at, second, narrow.at, &x);
          expect_same_bits(wide.at, narrow.at, n, what);
        }
      } else {
        LnObject x{};
        run_split<Op>(with, a.at, wide.at, &x);
        run_split<Op>(without, a.at, narrow.at, &x);
        expect_same_bits(wide.at, narrow.at, n, what);
      }
    }
  }
}

template <class Op>
void compare_if_wide(const char *name) {
  if constexpr (has_wide_kernels<Op>()) compare_sizes_and_alignments<Op>(name);
}

class ChainModes {
 public:
  ChainModes() : saved_(loom_getcsr()) { loom_setcsr(saved_ | LOOM_CSR_FTZ | LOOM_CSR_DAZ); }
  ~ChainModes() { loom_setcsr(saved_); }

 private:
  t_uint32 saved_;
};

TEST(VectorWide, EveryMemberMatchesTheFourLaneKernelsAtEverySizeAndAlignment) {
  if (!loom_has_avx2_fma()) GTEST_SKIP() << "no AVX2 on this processor";
  ChainModes modes;  // as behind the chain entry
  std::apply(
      [](auto... member) {
        (compare_if_wide<typename decltype(member)::Record>(member.name), ...);
      },
      members);
}

// Every 32-bit pattern, in blocks, through the eight- and four-lane kernels. The sanitizer
// builds instrument every load and store, so they take every 61st pattern.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr uint64_t kStride = 61;
#else
constexpr uint64_t kStride = 1;
#endif

template <class Op>
void compare_every_input(const char *name) {
  constexpr long kBlock = 1 << 16;
  Block in(kBlock, 0), wide(kBlock, 0), narrow(kBlock, 0);
  LnObject x{};
  for (uint64_t start = 0; start < (uint64_t(1) << 32); start += kBlock * kStride) {
    for (long i = 0; i < kBlock; ++i) in.at[i] = std::bit_cast<float>(uint32_t(start + uint64_t(i) * kStride));
    run(wide_unary_kernel<Op>, in.at, wide.at, kBlock / 8, &x);
    run(unary_kernel_for<Op>(Path::Aligned), in.at, narrow.at, kBlock / 4, &x);
    if (std::memcmp(wide.at, narrow.at, kBlock * sizeof(float)) != 0) {
      expect_same_bits(wide.at, narrow.at, kBlock, std::string(name) + " from bits " + std::to_string(start));
      return;
    }
  }
}

template <class Op>
void compare_every_input_if_wide(const char *name) {
  ChainModes modes;  // per thread
  if constexpr (Op::operands == 1 && Wide<Op>) compare_every_input<Op>(name);
}

TEST(VectorWide, OneOperandMembersMatchTheFourLaneKernelsOnEveryInput) {
  if (!loom_has_avx2_fma()) GTEST_SKIP() << "no AVX2 on this processor";
  // One thread per member: 2^32 inputs each.
  std::vector<std::thread> threads;
  std::apply(
      [&](auto... member) {
        (threads.emplace_back(compare_every_input_if_wide<typename decltype(member)::Record>, member.name), ...);
      },
      members);
  for (std::thread &t : threads) t.join();
}

}  // namespace
