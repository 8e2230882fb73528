// Sine and cosine on packed single floats (the single-precision Cephes sinf and cosf), at every
// lane width of vector_lanes.h. The argument is reduced by a multiple of pi/4 held in a 32-bit
// integer, so results are meaningful while |x| * 4/pi stays below 2^31; accuracy is single
// precision for |x| up to several thousand.
#pragma once

#include "vector_lanes.h"

namespace vector_math {

namespace trig_detail {

// The octant's polynomial: sine where (j & 2) is 0, cosine elsewhere,
// evaluated on the reduced argument r, with the sign bits in `sign` applied.
template <class V>
inline V octant_polynomial(V a, V y, vector_lanes::Int<V> octant, V sign) {
  using namespace vector_lanes;
  V r = add(a, mul(y, splat<V>(-0.78515625f)));
  r = add(r, mul(y, splat<V>(-0.00024187565f)));
  r = add(r, mul(y, splat<V>(-3.774895e-8f)));
  const V z = mul(r, r);

  V c = splat<V>(2.44331568e-5f);
  c = add(mul(c, z), splat<V>(-0.00138873165f));
  c = add(mul(c, z), splat<V>(0.0416666456f));
  c = mul(mul(c, z), z);
  c = sub(c, mul(z, splat<V>(0.5f)));
  c = add(c, splat<V>(1.0f));

  V s = splat<V>(-0.000195152956f);
  s = add(mul(s, z), splat<V>(0.00833216123f));
  s = add(mul(s, z), splat<V>(-0.166666552f));
  s = mul(mul(s, z), r);
  s = add(s, r);

  const Mask<V> use_sine = ieq(iand(octant, splat_int<V>(2)), splat_int<V>(0));
  return bit_xor(select(use_sine, s, c), sign);
}

// |x| and its even octant index j = ((int)(|x| 4/pi) + 1) & ~1, with j as a float in *y.
template <class V>
inline vector_lanes::Int<V> reduce(V x, V *a, V *y) {
  using namespace vector_lanes;
  *a = keep_bits(x, 0x7fffffff);
  Int<V> j = trunc_int(mul(*a, splat<V>(1.27323949f)));
  j = iand(iadd(j, splat_int<V>(1)), splat_int<V>(~1));
  *y = to_float(j);
  return j;
}

}  // namespace trig_detail

template <class V>
inline V sin_lanes(V x) {
  using namespace vector_lanes;
  V a, y;
  const Int<V> j = trig_detail::reduce(x, &a, &y);
  const V sign = bit_xor(keep_bits(x, int(0x80000000u)), as_float(shift_left<29>(iand(j, splat_int<V>(4)))));
  return trig_detail::octant_polynomial(a, y, j, sign);
}

template <class V>
inline V cos_lanes(V x) {
  using namespace vector_lanes;
  V a, y;
  Int<V> j = trig_detail::reduce(x, &a, &y);
  j = isub(j, splat_int<V>(2));
  const V sign = as_float(shift_left<29>(iand_not(j, splat_int<V>(4))));
  return trig_detail::octant_polynomial(a, y, j, sign);
}

}  // namespace vector_math
