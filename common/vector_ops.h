// The kernel table of the vector operators: one record per operation, giving its packed
// form (one template over the lane width of vector_lanes.h), its per-sample form and the flags the frame
// needs. The frame (vector_frame.cpp) and the kernel loops (vector_kernels.h) are written once against these
// records; vector/CMakeLists.txt names which record each module is built from.
//
// Two-operand records compute first (op) second; which inlet gives the first operand is the
// frame's business (`swapped`). One-operand records take the input and a per-vector parameter
// (the multiplier of qln~, unused by the others).
//
// Per-sample forms return the result rounded to a float; the kernel loop then writes 0 for a
// denormal result where `flushes` is set.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "vector_lanes.h"
#include "vector_logexp.h"
#include "vector_trig.h"

namespace vector_ops {

namespace detail {

using namespace vector_lanes;

using vector_lanes::non_finite;
// Whether the exponent field is all ones (infinities and NaNs), as the packed non_finite.
inline bool non_finite(float v) { return (std::bit_cast<uint32_t>(v) & 0x7f800000u) == 0x7f800000u; }

inline float clear_sign(float v) { return std::bit_cast<float>(std::bit_cast<uint32_t>(v) & 0x7fffffffu); }

// Exactly 1.0 in the lanes of a compare's mask, 0.0 elsewhere.
template <class V>
inline V as_one(Mask<V> mask) {
  return keep(mask, splat<V>(1.0f));
}

// The packed form of a record that has no packed instructions of its own: its per-sample form
// on each lane.
template <class Op, class V>
inline V lanewise(V a, V b) {
  constexpr int n = width<V>;
  alignas(64) float x[n], y[n];
  std::memcpy(x, &a, sizeof a);
  std::memcpy(y, &b, sizeof b);
  for (int i = 0; i < n; ++i) x[i] = Op::scalar(x[i], y[i]);
  std::memcpy(&a, x, sizeof a);
  return a;
}

}  // namespace detail

// ---- two operands ---------------------------------------------------------------------------

struct TwoOperands {
  static constexpr int operands = 2;
  static constexpr bool commutative = false;
  static constexpr bool swapped = false;  // first operand from the right inlet
  static constexpr bool flushes = true;
};

struct Add : TwoOperands {
  static constexpr bool commutative = true;
  template <class V>
  static V vec(V a, V b) {
    return detail::add(a, b);
  }
  static float scalar(float a, float b) { return a + b; }
};

struct Sub : TwoOperands {
  template <class V>
  static V vec(V a, V b) {
    return detail::sub(a, b);
  }
  static float scalar(float a, float b) { return a - b; }
};

// The same subtraction with the right inlet as the first operand.
struct SubRev : Sub {
  static constexpr bool swapped = true;
};

// Overflowing products (and NaN) come out as 0.
struct Mul : TwoOperands {
  static constexpr bool commutative = true;
  template <class V>
  static V vec(V a, V b) {
    const V p = detail::mul(a, b);
    return detail::drop(detail::non_finite(p), p);
  }
  static float scalar(float a, float b) {
    const float p = a * b;
    return detail::non_finite(p) ? 0.0f : p;
  }
};

// A divisor equal to 0 (either sign) gives 0.
struct Quot : TwoOperands {
  template <class V>
  static V vec(V a, V b) {
    return detail::drop(detail::eq(b, detail::splat<V>(0.0f)), detail::div(a, b));
  }
  static float scalar(float a, float b) { return b == 0.0f ? 0.0f : a / b; }
};

// The same division with the right inlet as the first operand.
struct QuotRev : Quot {
  static constexpr bool swapped = true;
};

// The floating-point remainder, with the sign of the first operand; a divisor of 0 gives 0.
struct Mod : TwoOperands {
  template <class V>
  static V vec(V a, V b) {
    return detail::lanewise<Mod>(a, b);
  }
  static float scalar(float a, float b) {
    const float r = b == 0.0f ? 0.0f : std::fmod(a, b);
    return detail::non_finite(r) ? 0.0f : r;
  }
};

// The first operand (from the right inlet) raised to the second; results without a value
// (a negative base to a fractional power) and overflows give 0.
struct Pow : TwoOperands {
  static constexpr bool swapped = true;
  template <class V>
  static V vec(V a, V b) {
    return detail::lanewise<Pow>(a, b);
  }
  static float scalar(float a, float b) {
    const float r = float(std::pow(double(a), double(b)));
    return detail::non_finite(r) ? 0.0f : r;
  }
};

// The logarithm of the first operand to the base of the second. Inputs are floored at 1e-10
// and a base of 0 selects the natural logarithm, as in Ln; a base without a logarithm (below
// 0, or 1) gives 0.
struct Log : TwoOperands {
  template <class V>
  static V vec(V a, V b) {
    return detail::lanewise<Log>(a, b);
  }
  static float scalar(float a, float base) {
    if (base < 0.0f || base == 1.0f || detail::non_finite(base)) return 0.0f;
    const double floored = a > 1e-10f ? double(a) : 1e-10;
    const float r = float(base == 0.0f ? std::log(floored) : std::log(floored) / std::log(double(base)));
    return detail::non_finite(r) ? 0.0f : r;
  }
};

// The first operand rounded to a multiple of the second: the nearest (halves away from 0) or,
// for round~ @nearest 0, the next toward 0. A multiple of 0, or a result past the float range,
// passes the first operand through.
template <bool Nearest>
struct RoundTo : TwoOperands {
  template <class V>
  static V vec(V a, V b) { return detail::lanewise<RoundTo>(a, b); }
  static float scalar(float a, float b) {
    if (b == 0.0f) return a;
    const double q = double(a) / double(b);
    const float r = float((Nearest ? std::round(q) : std::trunc(q)) * double(b));
    return detail::non_finite(r) ? a : r;
  }
};
using Round = RoundTo<true>;
using RoundTowardZero = RoundTo<false>;

// max/min give their second operand when either is NaN; the scalar forms are written the same way.
struct Larger : TwoOperands {
  static constexpr bool commutative = true;
  template <class V>
  static V vec(V a, V b) {
    return detail::max(a, b);
  }
  static float scalar(float a, float b) { return a > b ? a : b; }
};

struct Smaller : TwoOperands {
  static constexpr bool commutative = true;
  template <class V>
  static V vec(V a, V b) {
    return detail::min(a, b);
  }
  static float scalar(float a, float b) { return a < b ? a : b; }
};

// Comparisons give exactly 1.0 or 0.0: the lane mask and-ed with 1.0. Every comparison but
// "differ" is false for a NaN operand; qaboveeq~ and qbeloweq~ use the ordered compare on all
// paths (a NaN gives 0), like the other ordered comparisons, rather than 1 - (less-than).
struct Same : TwoOperands {
  static constexpr bool commutative = true;
  template <class V>
  static V vec(V a, V b) {
    return detail::as_one<V>(detail::eq(a, b));
  }
  static float scalar(float a, float b) { return a == b ? 1.0f : 0.0f; }
};

struct Differ : TwoOperands {
  static constexpr bool commutative = true;
  template <class V>
  static V vec(V a, V b) {
    return detail::as_one<V>(detail::neq(a, b));
  }
  static float scalar(float a, float b) { return a == b ? 0.0f : 1.0f; }
};

struct Above : TwoOperands {
  template <class V>
  static V vec(V a, V b) {
    return detail::as_one<V>(detail::gt(a, b));
  }
  static float scalar(float a, float b) { return a > b ? 1.0f : 0.0f; }
};

struct AboveEq : TwoOperands {
  template <class V>
  static V vec(V a, V b) {
    return detail::as_one<V>(detail::ge(a, b));
  }
  static float scalar(float a, float b) { return a >= b ? 1.0f : 0.0f; }
};

struct Below : TwoOperands {
  template <class V>
  static V vec(V a, V b) {
    return detail::as_one<V>(detail::lt(a, b));
  }
  static float scalar(float a, float b) { return a < b ? 1.0f : 0.0f; }
};

struct BelowEq : TwoOperands {
  template <class V>
  static V vec(V a, V b) {
    return detail::as_one<V>(detail::le(a, b));
  }
  static float scalar(float a, float b) { return a <= b ? 1.0f : 0.0f; }
};

// ---- one operand ----------------------------------------------------------------------------

struct OneOperand {
  static constexpr int operands = 1;
  static constexpr bool has_base = false;  // qln~: a base argument, "float"/"int" and a proxy inlet
  static constexpr bool flushes = true;
};

struct Magn : OneOperand {
  template <class V>
  static V vec(V x, V) {
    return detail::keep_bits(x, 0x7fffffff);
  }
  static float scalar(float x, float) { return detail::clear_sign(x); }
};

// Negative inputs (NaN) and +infinity give 0.
struct Root : OneOperand {
  template <class V>
  static V vec(V x, V) {
    const V r = detail::sqrt(x);
    return detail::drop(detail::non_finite(r), r);
  }
  static float scalar(float x, float) {
    const float r = float(std::sqrt(double(x)));
    return detail::non_finite(r) ? 0.0f : r;
  }
};

// Values outside the 32-bit integer range and NaN give -2147483648 on every path, which is
// what the packed truncating conversion produces; the explicit test keeps the scalar
// conversion defined.
struct Whole : OneOperand {
  template <class V>
  static V vec(V x, V) {
    return detail::trunc_to_int32(x);
  }
  static float scalar(float x, float) {
    if (x >= -2147483648.0f && x < 2147483648.0f) return float(int32_t(x));
    return -2147483648.0f;
  }
};

// The logarithm and exponential records give their packed form in two halves, `begin` and
// `end` (see vector_logexp.h), which the kernel loop overlaps for neighbouring groups; the
// packed result is end(begin(x)).

// multiplier * ln(max(x, 1e-10)); a NaN input counts as 1e-10 on every path. Raised to 1e-10,
// every lane is a positive normal float, so the logarithm needs no domain test or clamp.
struct Ln : OneOperand {
  static constexpr bool has_base = true;
  static constexpr bool flushes = false;
  template <class V>
  static vector_math::LogPartial<V> begin(V x, V) {
    return vector_math::log_begin_positive(detail::max(x, detail::splat<V>(1e-10f)));
  }
  template <class V>
  static V end(const vector_math::LogPartial<V> &p, V multiplier) {
    return detail::mul(vector_math::log_end(p), multiplier);
  }
  static float scalar(float x, float multiplier) {
    const float floored = x > 1e-10f ? x : 1e-10f;
    return float(std::log(double(floored))) * multiplier;
  }
};

struct Lin2Dec : OneOperand {
  static inline const float k = float(20.0 / std::log(10.0));
  template <class V>
  static vector_math::LogPartial<V> begin(V x, V) {
    return vector_math::log_begin(x);
  }
  template <class V>
  static V end(const vector_math::LogPartial<V> &p, V) {
    return detail::mul(vector_math::log_end(p), detail::splat<V>(k));
  }
  static float scalar(float x, float) { return float(20.0 * std::log10(double(x))); }
};

struct Dec2Lin : OneOperand {
  static inline const float k = float(std::log(10.0) / 20.0);
  template <class V>
  static vector_math::ExpPartial<V> begin(V x, V) {
    return vector_math::exp_begin(detail::mul(x, detail::splat<V>(k)));
  }
  template <class V>
  static V end(const vector_math::ExpPartial<V> &p, V) {
    return vector_math::exp_end(p);
  }
  static float scalar(float x, float) { return float(std::exp(double(x) * double(k))); }
};

// 440 * 2^((x - 69) / 12) = e^((x - b) a), with a = ln 2 / 12 and b = 69 - ln 440 / a.
struct Note2Hz : OneOperand {
  static inline const double a = std::log(2.0) / 12.0;
  static inline const double b = 69.0 - std::log(440.0) / a;
  template <class V>
  static vector_math::ExpPartial<V> begin(V x, V) {
    return vector_math::exp_begin(
        detail::mul(detail::sub(x, detail::splat<V>(float(b))), detail::splat<V>(float(a))));
  }
  template <class V>
  static V end(const vector_math::ExpPartial<V> &p, V) {
    return vector_math::exp_end(p);
  }
  static float scalar(float x, float) { return float(std::exp((double(x) - b) * a)); }
};

// 69 + 12 log2(x / 440) = a ln x + b, with a = 12 / ln 2 and b = 69 - a ln 440.
struct Hz2Note : OneOperand {
  static inline const double a = 12.0 / std::log(2.0);
  static inline const double b = 69.0 - a * std::log(440.0);
  template <class V>
  static vector_math::LogPartial<V> begin(V x, V) {
    return vector_math::log_begin(x);
  }
  template <class V>
  static V end(const vector_math::LogPartial<V> &p, V) {
    return detail::add(detail::mul(vector_math::log_end(p), detail::splat<V>(float(a))),
                       detail::splat<V>(float(b)));
  }
  static float scalar(float x, float) { return float(std::log(double(x)) * a + b); }
};

// e^x, held to +-88.3762589 first as exp_begin holds it (a NaN counts as the upper bound).
struct Exp : OneOperand {
  template <class V>
  static vector_math::ExpPartial<V> begin(V x, V) {
    return vector_math::exp_begin(x);
  }
  template <class V>
  static V end(const vector_math::ExpPartial<V> &p, V) {
    return vector_math::exp_end(p);
  }
  static float scalar(float x, float) {
    const double held =
        x > -88.3762589f ? (x < 88.3762589f ? double(x) : 88.3762589) : (x != x ? 88.3762589 : -88.3762589);
    return float(std::exp(held));
  }
};

struct Sine : OneOperand {
  template <class V>
  static V vec(V x, V) {
    return vector_math::sin_lanes(x);
  }
  static float scalar(float x, float) { return float(std::sin(double(x))); }
};

struct Cosine : OneOperand {
  template <class V>
  static V vec(V x, V) {
    return vector_math::cos_lanes(x);
  }
  static float scalar(float x, float) { return float(std::cos(double(x))); }
};

}  // namespace vector_ops
