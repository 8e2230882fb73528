// Natural logarithm and exponential on packed single floats (the single-precision Cephes logf
// and expf), at every lane width of vector_lanes.h, shared by the vector operators and remap~.
//
// Both use only packed arithmetic, compares, masks and integer work on the float bits, so a
// vector is processed without per-lane branches or table lookups, and every width gives the
// same bits. Accuracy against the C library is about one ulp over the normal range (the tests
// state the bound they hold).
//
// Each kernel is also offered in two halves, begin and end, of about equal latency. Either
// kernel is one long chain of dependent operations (mostly its Horner polynomial), and the
// processor only keeps so many operations in flight, so a plain loop overlaps too few groups.
// A loop that issues the first half of the next group beside the second half of the current
// one runs two half-length chains side by side and gets through groups much faster; the values
// are the same as from log_lanes and exp_lanes, which are just end(begin(x)).
#pragma once

#include "vector_lanes.h"

namespace vector_math {

// ---- ln x -----------------------------------------------------------------------------------

// What log_begin hands to log_end: the reduced mantissa m, its square, the exponent and the
// polynomial so far, and the lanes that give NaN.
template <class V>
struct LogPartial {
  V m, z, e, y;
  vector_lanes::Mask<V> invalid;
};

// Lanes known to hold positive normal floats: no domain test and no clamp are needed.
template <class V>
inline LogPartial<V> log_begin_positive(V x) {
  using namespace vector_lanes;
  const V one = splat<V>(1.0f);

  // Mantissa in [0.5, 1).
  V m = keep_bits(x, int(0x807fffffu));
  m = bit_or(m, splat<V>(0.5f));

  // Below sqrt(1/2): one exponent less and m = 2m - 1, so the polynomial sees |m| < 0.42.
  // The exponent stays an integer until then: biased exponent - 127 + 1, minus one for the
  // small lanes (whose mask is -1 as an integer); every step is exact, as in float.
  const Mask<V> small = lt(m, splat<V>(0.70710677f));
  const Int<V> exponent = iadd(isub(shift_right<23>(as_int(x)), splat_int<V>(126)), mask_as_int(small));
  m = add(sub(m, one), keep(small, m));

  LogPartial<V> p;
  p.m = m;
  p.z = mul(m, m);
  p.e = to_float(exponent);
  p.invalid = Mask<V>{};
  V y = splat<V>(0.070376836f);
  y = add(mul(y, m), splat<V>(-0.1151461f));
  y = add(mul(y, m), splat<V>(0.116769984f));
  y = add(mul(y, m), splat<V>(-0.12420141f));
  y = add(mul(y, m), splat<V>(0.14249323f));
  p.y = y;
  return p;
}

// Any lanes. Lanes with x <= 0 give a NaN with every bit set; +infinity and NaN lanes give a
// finite value (the largest exponent), denormal lanes the logarithm of the smallest normal.
template <class V>
inline LogPartial<V> log_begin(V x) {
  using namespace vector_lanes;
  const Mask<V> invalid = le(x, splat<V>(0.0f));
  // max takes its second operand when either is NaN, so a NaN lane becomes the smallest normal.
  LogPartial<V> p = log_begin_positive(max(x, as_float(splat_int<V>(0x00800000))));
  p.invalid = invalid;
  return p;
}

template <class V>
inline V log_end(const LogPartial<V> &p) {
  using namespace vector_lanes;
  const V m = p.m;
  V y = p.y;
  y = add(mul(y, m), splat<V>(-0.16668057f));
  y = add(mul(y, m), splat<V>(0.20000714f));
  y = add(mul(y, m), splat<V>(-0.24999994f));
  y = add(mul(y, m), splat<V>(0.3333333f));
  y = mul(mul(y, m), p.z);

  // ln 2 in two parts, the small one first, so e * ln 2 adds without losing the low bits.
  y = add(y, mul(p.e, splat<V>(-0.00021219444f)));
  y = sub(y, mul(p.z, splat<V>(0.5f)));
  const V result = add(add(m, y), mul(p.e, splat<V>(0.693359375f)));
  return fill(p.invalid, result);
}

template <class V>
inline V log_lanes(V x) {
  return log_end(log_begin(x));
}

// ---- e^x ------------------------------------------------------------------------------------

// What exp_begin hands to exp_end: the reduced argument, the polynomial so far and 2^t.
template <class V>
struct ExpPartial {
  V x, y, scale;
};

// Inputs are held to +-88.3762589 first: above, the result saturates near 2.4e38; below, it
// is 0; a NaN lane counts as the upper bound.
template <class V>
inline ExpPartial<V> exp_begin(V x) {
  using namespace vector_lanes;
  const V one = splat<V>(1.0f);
  // min takes its second operand when either is NaN.
  x = min(x, splat<V>(88.3762589f));
  x = max(x, splat<V>(-88.3762589f));

  // t = floor(x log2 e + 0.5), from a truncation corrected downwards for negative values.
  const V f = add(mul(x, splat<V>(1.44269502f)), splat<V>(0.5f));
  V t = trunc_to_int32(f);
  t = sub(t, keep(gt(t, f), one));

  x = sub(x, mul(t, splat<V>(0.693359375f)));
  x = sub(x, mul(t, splat<V>(-0.00021219444f)));

  ExpPartial<V> p;
  p.x = x;
  // 2^t built directly in the exponent field.
  const Int<V> biased = iadd(trunc_int(t), splat_int<V>(127));
  p.scale = as_float(shift_left<23>(biased));
  V y = splat<V>(0.000198756912f);
  y = add(mul(y, x), splat<V>(0.00139819994f));
  p.y = y;
  return p;
}

template <class V>
inline V exp_end(const ExpPartial<V> &p) {
  using namespace vector_lanes;
  const V x = p.x;
  V y = p.y;
  y = add(mul(y, x), splat<V>(0.00833345205f));
  y = add(mul(y, x), splat<V>(0.0416657962f));
  y = add(mul(y, x), splat<V>(0.166666657f));
  y = add(mul(y, x), splat<V>(0.5f));
  y = add(add(mul(y, mul(x, x)), x), splat<V>(1.0f));
  return mul(y, p.scale);
}

template <class V>
inline V exp_lanes(V x) {
  return exp_end(exp_begin(x));
}

}  // namespace vector_math
