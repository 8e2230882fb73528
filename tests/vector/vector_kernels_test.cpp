// The vector operators' kernels called directly: every member's aligned, unaligned and
// per-sample kernels on one table of inputs, the four-lane transcendental kernels against the
// C library, and the chain entry.
#include "vector_kernels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <tuple>

#include "vector_entry.h"
#include "vector_expectations.h"
#include "vector_logexp.h"
#include "vector_members.h"
#include "vector_trig.h"

namespace {

using namespace vector_ops;
using namespace vector_test;

// The modes the chain entry sets, for the length of a test, then the caller's modes again.
class DenormalModes {
 public:
  explicit DenormalModes(bool on) : saved_(loom_getcsr()) {
    const t_uint32 modes = LOOM_CSR_FTZ | LOOM_CSR_DAZ;
    loom_setcsr(on ? (saved_ | modes) : (saved_ & ~modes));
  }
  ~DenormalModes() { loom_setcsr(saved_); }

 private:
  t_uint32 saved_;
};

// n floats at a 64-byte boundary, plus the same n floats one float past a 16-byte boundary.
class Samples {
 public:
  explicit Samples(size_t n) : n_(n), storage_(new float[n + 32]()) {
    auto at = reinterpret_cast<uintptr_t>(storage_.get());
    aligned_ = reinterpret_cast<float *>((at + 63) & ~uintptr_t(63));
  }
  float *aligned() { return aligned_; }
  float *misaligned() { return aligned_ + 17; }  // 17 floats on: 4 bytes past a 16-byte boundary
  size_t size() const { return n_; }

 private:
  size_t n_;
  std::unique_ptr<float[]> storage_;
  float *aligned_;
};

// Runs one kernel over n samples (n a multiple of 4) and checks the pointer it returns.
t_int *run(t_perfroutine kernel, std::initializer_list<t_int> words) {
  t_int w[8] = {reinterpret_cast<t_int>(kernel), reinterpret_cast<t_int>(kernel)};
  size_t i = 2;
  for (t_int word : words) w[i++] = word;
  t_int *end = kernel(w);
  EXPECT_EQ(end, w + i);
  return end;
}

t_int word(const void *p) { return reinterpret_cast<t_int>(p); }

bool same_bits_or_nan(float a, float b) {
  return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

// What one member gives on each path for the same inputs.
struct Results {
  std::vector<float> aligned, unaligned, per_sample;
};

template <class Op>
Results run_binary(Pattern pattern, const std::vector<float> &a, const std::vector<float> &b, float operand) {
  const size_t n = a.size();
  Samples in_a(n), in_b(n), out(n);
  BinaryObject object{};
  object.operand = operand;
  Results r;
  for (Path path : {Path::Aligned, Path::Unaligned, Path::PerSample}) {
    const bool shifted = path == Path::Unaligned;
    float *pa = shifted ? in_a.misaligned() : in_a.aligned();
    float *pb = shifted ? in_b.misaligned() : in_b.aligned();
    float *po = shifted ? out.misaligned() : out.aligned();
    std::copy(a.begin(), a.end(), pa);
    std::copy(b.begin(), b.end(), pb);
    if (pattern != Pattern::SignalSignal) pb = pa;  // the frame hands the one signal twice
    const t_int count = path == Path::PerSample ? t_int(n) : t_int(n / 4);
    run(binary_kernel_for<Op>(pattern, path), {word(pa), word(pb), word(po), count, word(&object)});
    std::vector<float> result(po, po + n);
    (path == Path::Aligned ? r.aligned : path == Path::Unaligned ? r.unaligned : r.per_sample) = result;
  }
  return r;
}

template <class Op>
Results run_unary(const std::vector<float> &in, float multiplier) {
  const size_t n = in.size();
  Samples x(n), out(n);
  LnObject object{};  // UnaryObject is its prefix; only qln~ reads the multiplier
  object.multiplier = multiplier;
  Results r;
  for (Path path : {Path::Aligned, Path::Unaligned, Path::PerSample}) {
    const bool shifted = path == Path::Unaligned;
    float *pi = shifted ? x.misaligned() : x.aligned();
    float *po = shifted ? out.misaligned() : out.aligned();
    std::copy(in.begin(), in.end(), pi);
    const t_int count = path == Path::PerSample ? t_int(n) : t_int(n / 4);
    run(unary_kernel_for<Op>(path), {word(pi), word(po), count, word(&object)});
    std::vector<float> result(po, po + n);
    (path == Path::Aligned ? r.aligned : path == Path::Unaligned ? r.unaligned : r.per_sample) = result;
  }
  return r;
}

std::vector<float> padded(std::vector<float> v) {
  while (v.size() % 4) v.push_back(v.back());
  return v;
}

// The aligned and unaligned kernels give the same bits; the per-sample kernel the same values
// within the member's tolerance, except where the member diverges by design.
template <class Op>
void check_paths(const std::string &what, const Results &r, const std::function<std::string(size_t)> &input,
                 const std::function<bool(size_t)> &diverges) {
  int failures = 0;
  for (size_t i = 0; i < r.aligned.size() && failures < 10; ++i) {
    if (!same_bits_or_nan(r.aligned[i], r.unaligned[i])) {
      ADD_FAILURE() << what << " " << input(i) << ": aligned " << show(r.aligned[i]) << ", unaligned "
                    << show(r.unaligned[i]);
      ++failures;
    }
    if (diverges(i)) continue;
    if (!agrees(r.aligned[i], r.per_sample[i], Expect<Op>::tolerance)) {
      ADD_FAILURE() << what << " " << input(i) << ": vector " << show(r.aligned[i]) << ", per sample "
                    << show(r.per_sample[i]);
      ++failures;
    }
  }
}

template <class Op>
void check_member(const std::string &name) {
  const std::vector<float> &table = inputs();
  auto never = [](size_t) { return false; };
  if constexpr (Op::operands == 2) {
    // Every pair of table values, as two signals.
    std::vector<float> a, b;
    for (float l : table)
      for (float r : table) a.push_back(l), b.push_back(r);
    a = padded(a);
    b = padded(b);
    check_paths<Op>(
        name + " signal-signal", run_binary<Op>(Pattern::SignalSignal, a, b, 0.0f),
        [&](size_t i) { return show(a[i]) + ", " + show(b[i]); }, never);

    // Every table value as the stored operand against the table as the signal.
    const std::vector<float> signal = padded(table);
    for (float operand : table) {
      auto shown = [&](size_t i) { return "signal " + show(signal[i]) + ", operand " + show(operand); };
      check_paths<Op>(name + " signal-scalar", run_binary<Op>(Pattern::SignalScalar, signal, signal, operand),
                      shown, never);
      if constexpr (!Op::commutative) {
        check_paths<Op>(name + " scalar-signal",
                        run_binary<Op>(Pattern::ScalarSignal, signal, signal, operand), shown, never);
      }
    }
  } else {
    const std::vector<float> in = padded(table);
    check_paths<Op>(
        name, run_unary<Op>(in, 1.0f), [&](size_t i) { return show(in[i]); },
        [&](size_t i) { return Expect<Op>::diverges(in[i]); });
  }
}

TEST(VectorKernels, EveryMembersPathsAgreeOnTheInputTable) {
  DenormalModes modes(true);  // as behind the chain entry
  std::apply([](auto... member) { (check_member<typename decltype(member)::Record>(member.name), ...); },
             members);
}

TEST(VectorKernels, LnScalesByItsMultiplierOnEveryPath) {
  DenormalModes modes(true);
  const float log10_multiplier = float(1.0 / std::log(10.0));
  const Results r = run_unary<Ln>({100.0f, 1000.0f, 0.0f, -5.0f}, log10_multiplier);
  const float expected[] = {2.0f, 3.0f, -10.0f, -10.0f};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(r.aligned[i], expected[i], 2e-6) << i;
    EXPECT_NEAR(r.per_sample[i], expected[i], 2e-6) << i;
  }
}

// Without the modes (a processor where they cannot be set) only the explicit test keeps
// denormals out of the per-sample output.
TEST(VectorKernels, PerSamplePathWritesZeroForADenormalResult) {
  DenormalModes modes(false);
  struct Case {
    t_perfroutine kernel;
    float a, b;
  };
  const Case cases[] = {
      {binary_kernel_for<Add>(Pattern::SignalSignal, Path::PerSample), 3e-38f, -2.9e-38f},
      {binary_kernel_for<Sub>(Pattern::SignalSignal, Path::PerSample), 1.5e-38f, 1.4e-38f},
      {binary_kernel_for<Mul>(Pattern::SignalSignal, Path::PerSample), 1e-20f, 1e-20f},
      {binary_kernel_for<Quot>(Pattern::SignalSignal, Path::PerSample), 1e-30f, 1e10f},
  };
  for (const Case &c : cases) {
    float a = c.a, b = c.b, out = 1.0f;
    BinaryObject object{};
    run(c.kernel, {word(&a), word(&b), word(&out), 1, word(&object)});
    EXPECT_EQ(out, 0.0f) << c.a << " " << c.b;
    EXPECT_FALSE(std::signbit(out));
  }
  float in = -1e-40f, out = 1.0f;
  UnaryObject object{};
  run(unary_kernel_for<Magn>(Path::PerSample), {word(&in), word(&out), 1, word(&object)});
  EXPECT_EQ(out, 0.0f);
}

// ---- the transcendental kernels against the C library ------------------------------------------

// Error of `got` in units in the last place of the float nearest to `exact`.
double ulps(float got, double exact) {
  const float nearest = float(exact);
  if (nearest == 0.0f) return std::fabs(got - exact) / double(FLT_TRUE_MIN);
  int e;
  std::frexp(double(nearest), &e);
  return std::fabs(double(got) - exact) / std::ldexp(1.0, e - 24);
}

// Applies a four-lane kernel to `count` points spread over [lo, hi] (evenly, or evenly in
// their logarithm) and calls check(x, result) for each.
template <class Kernel, class Check>
void sweep(Kernel kernel, double lo, double hi, bool logarithmic, Check check) {
  const int count = 1 << 20;
  for (int i = 0; i < count; i += 4) {
    alignas(16) float x[4], y[4];
    for (int k = 0; k < 4; ++k) {
      const double t = double(i + k) / (count - 1);
      x[k] = float(logarithmic ? lo * std::pow(hi / lo, t) : lo + (hi - lo) * t);
    }
    _mm_store_ps(y, kernel(_mm_load_ps(x)));
    for (int k = 0; k < 4; ++k) check(x[k], y[k]);
  }
}

// Bounds: log_lanes and exp_lanes within 2 ulps of the exact value over their whole normal range;
// sin_lanes and cos_lanes within 2 ulps on [-pi, pi] and 2e-7 absolute for |x| up to 8192.
TEST(VectorMath, LogIsWithinTwoUlpsOverEveryPositiveNormalFloat) {
  double worst = 0;
  sweep(vector_math::log_lanes<__m128>, FLT_MIN, FLT_MAX / 2, true,
        [&](float x, float y) { worst = std::max(worst, ulps(y, std::log(double(x)))); });
  sweep(vector_math::log_lanes<__m128>, 0.5, 2.0, false,
        [&](float x, float y) { worst = std::max(worst, ulps(y, std::log(double(x)))); });
  EXPECT_LE(worst, 2.0);
}

TEST(VectorMath, ExpIsWithinTwoUlpsFromTheSmallestNormalResultToTheLargest) {
  double worst = 0;
  sweep(vector_math::exp_lanes<__m128>, -87.3, 88.37, false,
        [&](float x, float y) { worst = std::max(worst, ulps(y, std::exp(double(x)))); });
  EXPECT_LE(worst, 2.0);
}

TEST(VectorMath, SineAndCosineAreSinglePrecisionForArgumentsUpTo8192) {
  double worst_ulps = 0, worst_abs = 0;
  struct Function {
    __m128 (*kernel)(__m128);
    double (*library)(double);
  };
  const Function functions[] = {{vector_math::sin_lanes<__m128>, std::sin},
                                {vector_math::cos_lanes<__m128>, std::cos}};
  for (const Function &f : functions) {
    sweep(f.kernel, -M_PI, M_PI, false,
          [&](float x, float y) { worst_ulps = std::max(worst_ulps, ulps(y, f.library(double(x)))); });
    sweep(f.kernel, -8192.0, 8192.0, false, [&](float x, float y) {
      worst_abs = std::max(worst_abs, std::fabs(double(y) - f.library(double(x))));
    });
  }
  EXPECT_LE(worst_ulps, 2.0);
  EXPECT_LE(worst_abs, 2e-7);
}

TEST(VectorMath, OutOfRangeInputsGiveTheKernelsFixedAnswers) {
  alignas(16) float in[4], out[4];
  auto apply = [&](__m128 (*kernel)(__m128), std::initializer_list<float> values) {
    std::copy(values.begin(), values.end(), in);
    _mm_store_ps(out, kernel(_mm_load_ps(in)));
  };
  apply(vector_math::log_lanes<__m128>, {0.0f, -1.0f, kInf, kNaN});
  EXPECT_TRUE(std::isnan(out[0]));
  uint32_t bits;
  std::memcpy(&bits, &out[0], 4);
  EXPECT_EQ(bits, 0xffffffffu);  // every bit set
  EXPECT_TRUE(std::isnan(out[1]));
  EXPECT_NEAR(out[2], 88.7228f, 1e-3);   // the largest exponent, not infinity
  EXPECT_NEAR(out[3], -87.3365f, 1e-3);  // NaN reads as the smallest normal

  apply(vector_math::exp_lanes<__m128>, {89.0f, kNaN, -89.0f, -kInf});
  EXPECT_NEAR(out[0], 2.406e38f, 1e35);
  EXPECT_TRUE(std::isfinite(out[0]));
  EXPECT_EQ(out[1], out[0]);
  EXPECT_EQ(out[2], 0.0f);
  EXPECT_EQ(out[3], 0.0f);
}

// ---- the chain entry ------------------------------------------------------------------------------

t_int *count_calls(t_int *w) {
  ++*reinterpret_cast<int *>(w[2]);
  return w + 3;
}

TEST(VectorEntry, SetsTheModesThenHandsItsWordToTheKernel) {
  DenormalModes restore(false);
  int calls = 0;
  t_int chain[3] = {reinterpret_cast<t_int>(vector_entry), reinterpret_cast<t_int>(count_calls),
                    reinterpret_cast<t_int>(&calls)};
  EXPECT_EQ(vector_entry(chain), chain + 3);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(loom_getcsr() & (LOOM_CSR_FTZ | LOOM_CSR_DAZ), LOOM_CSR_FTZ | LOOM_CSR_DAZ);
  EXPECT_EQ(chain[0], reinterpret_cast<t_int>(count_calls));
  reinterpret_cast<t_perfroutine>(chain[0])(chain);
  EXPECT_EQ(calls, 2);
}

}  // namespace
