// The wide kernels (eight lanes, AVX2; sixteen, AVX-512) against the four-lane (SSE2) kernels,
// bit for bit, under every flush-to-zero and denormals-are-zero setting: every record of the
// kernel table (the vector operators and the arithmetic `~` objects) on random
// vectors of 1 to 67 samples at every alignment, split as "dsp" splits them, and the one-operand
// members on every 32-bit input (under each setting wherever it could change a bit). Also the
// split itself and the choice of width.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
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
  ASSERT_NE(kernel, nullptr);
  t_int w[] = {word(nullptr), word(nullptr), word(words)...};
  EXPECT_EQ(kernel(w), w + sizeof...(Words) + 2);
}

// Runs the kernels "dsp" adds for one vector, in the order it adds them.
template <class Op>
void run_split(const Split &split, Pattern pattern, const float *a, const float *b, float *out,
               BinaryObject *x) {
  long done = 0;
  add_split(split, BinaryKernels<Op>{pattern}, [&](t_perfroutine kernel, long count, long samples) {
    run(kernel, a + done, b + done, out + done, count, x);
    done += samples;
  });
}

template <class Op>
void run_split(const Split &split, const float *in, float *out, LnObject *x) {
  long done = 0;
  add_split(split, UnaryKernels<Op>{}, [&](t_perfroutine kernel, long count, long samples) {
    run(kernel, in + done, out + done, count, x);
    done += samples;
  });
}

// The vector operators and the records that only the arithmetic `~` objects of the runtime use.
const auto records = std::tuple_cat(
    members, std::make_tuple(Member<QuotRev>{"!/~"}, Member<Mod>{"%~"}, Member<Pow>{"pow~"},
                             Member<Log>{"log~"}, Member<Round>{"round~"}, Member<Exp>{"exp~"}));

// The wide widths this processor runs (and this build compiles) for records of `operands`.
std::vector<int> wide_widths(int operands = 1) {
  const int widest = operands == 2 ? widest_binary_lanes() : widest_lanes();
  std::vector<int> widths;
  if (widest >= 8) widths.push_back(8);
  if (widest == 16) widths.push_back(16);
  return widths;
}

// The four settings of flush-to-zero and denormals-are-zero. A pool worker copies its driver's
// control register, so a kernel may run under any of them, not only the chain entry's.
constexpr t_uint32 kModes[] = {0, LOOM_CSR_FTZ, LOOM_CSR_DAZ, LOOM_CSR_FTZ | LOOM_CSR_DAZ};

std::string mode_name(t_uint32 mode) {
  return std::string("FTZ ") + (mode & LOOM_CSR_FTZ ? "on" : "off") + ", DAZ " +
         (mode & LOOM_CSR_DAZ ? "on" : "off");
}

// Sets the two modes on this thread while it lives.
class Modes {
 public:
  explicit Modes(t_uint32 mode) : saved_(loom_getcsr()) {
    loom_setcsr((saved_ & ~(LOOM_CSR_FTZ | LOOM_CSR_DAZ)) | mode);
  }
  ~Modes() { loom_setcsr(saved_); }

 private:
  t_uint32 saved_;
};

// Any float bits: normals of every size, both zeros, denormals, infinities and NaNs with payloads.
float random_float(std::mt19937 &rng) {
  switch (rng() % 8) {
    case 0:
      return std::bit_cast<float>(uint32_t(rng()));
    case 1: {
      const float special[] = {0.0f,      -0.0f, 1.0f,   -1.0f,   INFINITY,
                               -INFINITY, NAN,   1e-40f, -1e-40f, 2147483648.0f};
      return special[rng() % 10];
    }
    case 2:  // products and sums near the denormal range
      return std::uniform_real_distribution<float>(-1e-19f, 1e-19f)(rng);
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

uint32_t bits(float v) { return std::bit_cast<uint32_t>(v); }

// Fills got with the complement of want's bits before the kernels under test write it, so that
// a sample they leave unwritten differs instead of keeping what an earlier width wrote there.
void unlike(float *got, const float *want, long n) {
  for (long i = 0; i < n; ++i) got[i] = std::bit_cast<float>(~bits(want[i]));
}

// The first sample whose bits differ, or -1. `exempt(i)` names samples where any NaN will do:
// with two NaN operands the processor passes on the first one's payload, and the compiler may
// swap the operands of a commutative operation on either path.
template <class Exempt>
long first_difference(const float *got, const float *want, long n, Exempt exempt) {
  for (long i = 0; i < n; ++i) {
    if (bits(got[i]) == bits(want[i])) continue;
    if (exempt(i) && std::isnan(got[i]) && std::isnan(want[i])) continue;
    return i;
  }
  return -1;
}

std::string hex(float v) {
  std::ostringstream s;
  s << std::hex << "0x" << bits(v);
  return s.str();
}

template <class Op>
void compare_sizes_and_alignments(const char *name, t_uint32 mode) {
  Modes modes(mode);
  std::mt19937 rng(20);
  for (long n = 1; n <= 67; ++n) {
    for (int offset = 0; offset < 16; ++offset) {
      const int second_offset = offset * 3 % 16;  // aligned together when offset is a multiple of 4
      Block a(n, offset), b(n, second_offset), got(n, offset), want(n, offset);
      for (long i = 0; i < n; ++i) a.at[i] = random_float(rng), b.at[i] = random_float(rng);
      const bool aligned = offset % 4 == 0;
      // The aligned path where the vectors allow it, and the unaligned path on every vector.
      const Split narrow[] = {split_vector(n, true, 4, aligned), split_vector(n, true, 4, false)};
      for (int lanes : wide_widths(Op::operands)) {
        const Split wide = split_vector(n, true, lanes, aligned);
        const std::string what = std::string(name) + ", " + mode_name(mode) + ", " + std::to_string(lanes) +
                                 " lanes, n " + std::to_string(n) + ", offset " + std::to_string(offset);
        for (const Split &reference : narrow) {
          if constexpr (Op::operands == 2) {
            BinaryObject x{};
            x.operand = random_float(rng);
            for (Pattern pattern : {Pattern::SignalSignal, Pattern::SignalScalar, Pattern::ScalarSignal}) {
              const float *second = pattern == Pattern::SignalSignal ? b.at : a.at;
              run_split<Op>(reference, pattern, a.at, second, want.at, &x);
              unlike(got.at, want.at, n);
              run_split<Op>(wide, pattern, a.at, second, got.at, &x);
              const long i = first_difference(got.at, want.at, n, [&](long k) {
                return std::isnan(a.at[k]) &&
                       std::isnan(pattern == Pattern::SignalSignal ? b.at[k] : x.operand);
              });
              ASSERT_EQ(i, -1) << what << ", pattern " << int(pattern) << ": inputs " << hex(a.at[i]) << ", "
                               << hex(pattern == Pattern::SignalSignal ? b.at[i] : x.operand) << ", wide "
                               << hex(got.at[i]) << ", four lanes " << hex(want.at[i]);
            }
          } else {
            LnObject x{};
            x.multiplier = random_float(rng);
            run_split<Op>(reference, a.at, want.at, &x);
            unlike(got.at, want.at, n);
            run_split<Op>(wide, a.at, got.at, &x);
            const long i = first_difference(got.at, want.at, n, [](long) { return false; });
            ASSERT_EQ(i, -1) << what << ": input " << hex(a.at[i]) << ", wide " << hex(got.at[i])
                             << ", four lanes " << hex(want.at[i]);
          }
        }
      }
    }
  }
}

TEST(VectorWide, EveryMemberMatchesTheFourLaneKernelsAtEverySizeAndAlignment) {
  if (wide_widths().empty()) GTEST_SKIP() << "no wide kernels on this processor";
  for (t_uint32 mode : kModes)
    std::apply(
        [mode](auto... member) {
          (compare_sizes_and_alignments<typename decltype(member)::Record>(member.name, mode), ...);
        },
        records);
}

// Every 32-bit pattern, in blocks, through the wide and four-lane kernels, NaN payloads
// included. The sanitizer builds instrument every load and store, so they take every 61st
// pattern.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr uint64_t kStride = 61;
#else
constexpr uint64_t kStride = 1;
#endif

bool has_denormal(const float *v, long n) {
  bool found = false;
  for (long i = 0; i < n; ++i) found |= (bits(v[i]) & 0x7f800000u) == 0 && (bits(v[i]) & 0x007fffffu) != 0;
  return found;
}

// The control register's sticky flags: invalid operation, denormal operand, underflow; and all six.
constexpr t_uint32 kInvalidFlag = 0x01, kDenormalFlag = 0x02, kUnderflowFlag = 0x10, kAllFlags = 0x3f;

template <class Op>
void compare_every_input(const char *name) {
  constexpr long kBlock = 1 << 16;
  Block in(kBlock, 0), got(kBlock, 0), want(kBlock, 0);
  LnObject x{};
  x.multiplier = 0.4342945f;  // qln~ 10
  const std::vector<int> widths = wide_widths();
  // The block under one mode at every width; false at a difference, which it reports. *met:
  // whether the kernels raised a flag or gave a denormal that a mode could change (below).
  auto compare = [&](t_uint32 mode, bool *met) {
    Modes modes(mode);
    loom_setcsr(loom_getcsr() & ~kAllFlags);
    run(unary_kernel_for<Op>(Path::Aligned), in.at, want.at, kBlock / 4, &x);
    for (int lanes : widths) {
      unlike(got.at, want.at, kBlock);
      run(wide_unary_kernel_for<Op>(lanes), in.at, got.at, kBlock / lanes, &x);
      if (std::memcmp(got.at, want.at, kBlock * sizeof(float)) == 0) continue;
      const long i = first_difference(got.at, want.at, kBlock, [](long) { return false; });
      ADD_FAILURE() << name << ", " << mode_name(mode) << ", " << lanes << " lanes: input " << hex(in.at[i])
                    << ", wide " << hex(got.at[i]) << ", four lanes " << hex(want.at[i]);
      return false;
    }
    *met = (loom_getcsr() & (kInvalidFlag | kDenormalFlag | kUnderflowFlag)) != 0 ||
           has_denormal(want.at, kBlock);
    return true;
  };
  for (uint64_t start = 0; start < (uint64_t(1) << 32); start += kBlock * kStride) {
    for (long i = 0; i < kBlock; ++i)
      in.at[i] = std::bit_cast<float>(uint32_t(start + uint64_t(i) * kStride));
    // Flush-to-zero and denormals-are-zero change an instruction's result only where it makes a
    // tiny result or reads a denormal. With neither set, an inexact tiny result raises the
    // underflow flag, and an exact one is a denormal that is written out or read by a later
    // instruction (the kernels do integer work only on inputs and converted integers); reading
    // a denormal raises the denormal flag, or the invalid flag where that comes first (the
    // square root of a negative denormal). So a block where no width raised these flags or gave
    // a denormal gives the same bits under every setting, and only the other blocks are run
    // under the other three.
    bool met = false;
    if (!compare(kModes[0], &met)) return;
    if (!met) continue;
    for (t_uint32 mode : {kModes[1], kModes[2], kModes[3]})
      if (!compare(mode, &met)) return;
  }
}

template <class Op>
void compare_every_input_if_one_operand(const char *name) {
  if constexpr (Op::operands == 1) compare_every_input<Op>(name);
}

TEST(VectorWide, OneOperandMembersMatchTheFourLaneKernelsOnEveryInput) {
  if (wide_widths().empty()) GTEST_SKIP() << "no wide kernels on this processor";
  // One thread per record: 2^32 inputs each.
  std::vector<std::thread> threads;
  std::apply(
      [&](auto... member) {
        (threads.emplace_back(compare_every_input_if_one_operand<typename decltype(member)::Record>,
                              member.name),
         ...);
      },
      records);
  for (std::thread &t : threads) t.join();
}

TEST(VectorWide, AVectorSplitsIntoSixteensEightsFoursAndATail) {
  struct Case {
    long n;
    int widest;
    bool aligned;
    Split want;
  };
  const Case cases[] = {
      {64, 16, true, {Path::Aligned, 4, 0, 0, 0}},    {67, 16, true, {Path::Aligned, 4, 0, 0, 3}},
      {29, 16, false, {Path::Unaligned, 1, 1, 1, 1}}, {15, 16, true, {Path::Aligned, 0, 1, 1, 3}},
      {29, 8, true, {Path::Aligned, 0, 3, 1, 1}},     {29, 4, true, {Path::Aligned, 0, 0, 7, 1}},
      {3, 16, true, {Path::PerSample, 0, 0, 3, 0}},   {64, 16, true, {Path::PerSample, 0, 0, 64, 0}},
  };
  for (const Case &c : cases) {
    const bool sse2 = &c != &cases[std::size(cases) - 1];  // the last case: a processor without SSE2
    const Split s = split_vector(c.n, sse2, c.widest, c.aligned);
    EXPECT_TRUE(s.path == c.want.path && s.sixteens == c.want.sixteens && s.eights == c.want.eights &&
                s.groups == c.want.groups && s.tail == c.want.tail)
        << "n " << c.n << ", widest " << c.widest << ": " << s.sixteens << " " << s.eights << " " << s.groups
        << " " << s.tail;
  }
}

TEST(VectorWide, TheWidthFollowsTheProcessorAndItsHooks) {
  const int widest = widest_lanes();
  EXPECT_EQ(widest, LOOM_LANES16 && loom_has_avx512() ? 16 : LOOM_LANES8 && loom_has_avx2_fma() ? 8 : 4);
  loom_avx512_set_disabled(1);
  EXPECT_EQ(widest_lanes(), LOOM_LANES8 && loom_has_avx2_fma() ? 8 : 4);
  loom_avx2_fma_set_disabled(1);
  EXPECT_EQ(widest_lanes(), 4);
  loom_avx512_set_disabled(0);
  EXPECT_EQ(widest_lanes(), 4);  // the sixteen-lane kernels are compiled for AVX2 as well
  loom_avx2_fma_set_disabled(0);
  EXPECT_EQ(widest_lanes(), widest);
}

}  // namespace
