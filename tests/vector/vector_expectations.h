// What the vector operator tests expect of each member, shared by the kernel and module tests:
// the input table every member is run on, how closely the per-sample path must follow the
// vector paths, and the inputs where the two differ by design (covered by the edge-case tests).
#pragma once

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "vector_ops.h"

namespace vector_test {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Normal values, signed zeros, infinities, NaN, denormals, large and tiny magnitudes.
inline const std::vector<float> &inputs() {
  static const std::vector<float> values = {
      0.0f,     -0.0f,   1.0f,   -1.0f,   0.5f,    -0.25f,    2.0f,    -2.7f,  2.7f,
      3.25f,    69.0f,   100.0f, -100.0f, 440.0f,  0.001f,    -7.5f,   1e-10f, 1e-20f,
      -3e-30f,  FLT_MIN, 1e-40f, -1e-40f, 1e30f,   -1e30f,    3e9f,    -3e9f,  FLT_MAX,
      -FLT_MAX, kInf,    -kInf,  kNaN,    1234.5f, -6000.25f, 0.7071f, 88.0f,  -90.0f};
  return values;
}

// |vector - per-sample| <= rel * |per-sample| + abs.
struct Tolerance {
  double rel = 0;
  double abs = 0;
};

// Exact agreement unless a member below says otherwise.
template <class Op>
struct Expect {
  static constexpr Tolerance tolerance{};
  static bool diverges(float) { return false; }
};

// Logarithms: the kernel is within an ulp, the scaling adds a few; results near 0 are held
// to an absolute bound. On x <= 0, +infinity and NaN the vector kernel gives NaN or a finite
// value where the library gives -infinity, infinity or NaN.
inline bool log_domain_edge(float x) { return !(x > 0.0f) || std::isinf(x); }

template <>
struct Expect<vector_ops::Ln> {
  static constexpr Tolerance tolerance{3e-7, 1e-7};
  static bool diverges(float x) {
    return std::isinf(x) && x > 0;
  }  // ln of the largest exponent, not infinity
};
template <>
struct Expect<vector_ops::Lin2Dec> {
  static constexpr Tolerance tolerance{3e-7, 5e-7};
  static bool diverges(float x) { return log_domain_edge(x); }
};
template <>
struct Expect<vector_ops::Hz2Note> {
  static constexpr Tolerance tolerance{3e-7, 8e-6};
  static bool diverges(float x) { return log_domain_edge(x); }
};

// Exponentials: the float product before the kernel costs up to |argument| * 2^-24 of
// relative error. Arguments above 88.3762589 (and NaN) saturate near 2.4e38 on the vector
// paths, where the library goes on to infinity or NaN.
template <>
struct Expect<vector_ops::Dec2Lin> {
  static constexpr Tolerance tolerance{6e-6, 0};
  static bool diverges(float x) { return !(double(x) * vector_ops::Dec2Lin::k < 88.0); }
};
template <>
struct Expect<vector_ops::Note2Hz> {
  static constexpr Tolerance tolerance{6e-6, 0};
  static bool diverges(float x) {
    return !((double(x) - vector_ops::Note2Hz::b) * vector_ops::Note2Hz::a < 88.0);
  }
};

// Sine and cosine: single precision while the 32-bit argument reduction holds (|x| up to
// several thousand); beyond that the vector result is not meaningful.
inline bool trig_out_of_range(float x) { return std::fabs(x) > 8192.0f; }
template <>
struct Expect<vector_ops::Sine> {
  static constexpr Tolerance tolerance{0, 2e-7};
  static bool diverges(float x) { return trig_out_of_range(x); }
};
template <>
struct Expect<vector_ops::Cosine> {
  static constexpr Tolerance tolerance{0, 2e-7};
  static bool diverges(float x) { return trig_out_of_range(x); }
};

// Denormals count as 0 (the vector paths run with denormals-are-zero and flush-to-zero, the
// per-sample path writes 0 for a denormal result); NaN agrees with NaN; +0 with -0.
inline bool agrees(float got, float want, Tolerance t) {
  auto settle = [](float v) { return std::fabs(v) < FLT_MIN ? 0.0f : v; };
  got = settle(got);
  want = settle(want);
  if (std::isnan(got) || std::isnan(want)) return std::isnan(got) && std::isnan(want);
  if (got == want) return true;
  if (std::isinf(got) || std::isinf(want)) return false;
  return std::fabs(double(got) - double(want)) <= t.rel * std::fabs(double(want)) + t.abs;
}

inline std::string show(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", double(v));
  return text;
}

}  // namespace vector_test
