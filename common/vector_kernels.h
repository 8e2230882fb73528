// The records of the vector operators and their kernel loops: for each record of the kernel
// table (vector_ops.h), the aligned, unaligned and per-sample kernels for every operand
// pattern, and the choice among them that "dsp" makes.
//
// Chain words behind vector_entry (see common/vector_entry.h):
//   two operands: entry, kernel, first vector, second vector, output, count, object
//   one operand:  entry, kernel, input, output, count, object
// The count is in groups of four samples on the SSE2 paths, of eight or sixteen on the wide
// paths (AVX2, AVX-512) and in samples on the per-sample path.
#pragma once

#include <emmintrin.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "loom/loom.h"
#include "vector_entry.h"
#include "vector_ops.h"

namespace vector_ops {

struct BinaryObject {
  t_pxobject ob;
  float operand;  // stands in for the operand whose inlet has no signal
};

struct UnaryObject {
  t_pxobject ob;
};

struct LnObject {
  t_pxobject ob;
  float multiplier;  // 1 / ln(base)
  long proxy_inlet;  // written by the runtime for messages through the proxy
  void *proxy;
};

// "float"/"int" store these on the main or scheduler thread while kernels read them on the
// audio thread, once per vector.
inline float load_shared(const float &v) {
  return std::atomic_ref<float>(const_cast<float &>(v)).load(std::memory_order_relaxed);
}
inline void store_shared(float &v, float value) {
  std::atomic_ref<float>(v).store(value, std::memory_order_relaxed);
}

enum class Path { Aligned, Unaligned, PerSample };
enum class Pattern { SignalSignal, SignalScalar, ScalarSignal };

// Denormal results of the per-sample path are written as 0 (the vector paths get the same
// from flush-to-zero); -0 stays.
inline float flush_denormal(float v) {
  const uint32_t bits = std::bit_cast<uint32_t>(v);
  return (bits & 0x7f800000u) == 0 && (bits & 0x7fffffffu) != 0 ? 0.0f : v;
}

template <Path path>
inline __m128 load4(const float *p) {
  if constexpr (path == Path::Aligned)
    return _mm_load_ps(p);
  else
    return _mm_loadu_ps(p);
}

template <Path path>
inline void store4(float *p, __m128 v) {
  if constexpr (path == Path::Aligned)
    _mm_store_ps(p, v);
  else
    _mm_storeu_ps(p, v);
}

// A group of lanes at p: four by the path's load, or eight or sixteen unaligned.
template <class V, Path path>
inline V load_group(const float *p) {
  if constexpr (vector_lanes::width<V> == 4) {
    return load4<path>(p);
  }
#if LOOM_LANES8
  else if constexpr (vector_lanes::width<V> == 8) {
    return vector_lanes::load8(p);
  }
#endif
#if LOOM_LANES16
  else {
    return vector_lanes::load16(p);
  }
#endif
}

template <Path path>
inline void store_group(float *p, __m128 v) {
  store4<path>(p, v);
}
#if LOOM_LANES8
template <Path path>
LOOM_TARGET_8 inline void store_group(float *p, __m256 v) {
  vector_lanes::store8(p, v);
}
#endif
#if LOOM_LANES16
template <Path path>
LOOM_TARGET_16 inline void store_group(float *p, __m512 v) {
  vector_lanes::store16(p, v);
}
#endif

template <class Op>
inline float finish(float v) {
  if constexpr (Op::flushes)
    return flush_denormal(v);
  else
    return v;
}

// `count` groups of a two-operand record, in registers of type V.
template <class Op, Pattern pattern, class V, Path path>
inline void binary_groups(const float *a, const float *b, float *out, t_int count, float operand) {
  constexpr int lanes = vector_lanes::width<V>;
  const V c = vector_lanes::splat<V>(operand);
  // Unrolled so that a 64-sample vector is two passes of eight independent groups of four: the
  // loop overhead otherwise costs about as much as the arithmetic of a cheap record.
#pragma GCC unroll 8
  for (t_int i = 0; i < count; ++i, a += lanes, b += lanes, out += lanes) {
    if constexpr (pattern == Pattern::SignalSignal)
      store_group<path>(out, Op::vec(load_group<V, path>(a), load_group<V, path>(b)));
    else if constexpr (pattern == Pattern::SignalScalar)
      store_group<path>(out, Op::vec(load_group<V, path>(a), c));
    else
      store_group<path>(out, Op::vec(c, load_group<V, path>(a)));
  }
}

template <class Op, Pattern pattern, Path path>
t_int *binary_kernel(t_int *w) {
  const float *a = reinterpret_cast<const float *>(w[2]);
  const float *b = reinterpret_cast<const float *>(w[3]);
  float *out = reinterpret_cast<float *>(w[4]);
  const t_int count = w[5];
  const float operand = load_shared(reinterpret_cast<const BinaryObject *>(w[6])->operand);

  if constexpr (path == Path::PerSample) {
    for (t_int i = 0; i < count; ++i) {
      if constexpr (pattern == Pattern::SignalSignal)
        out[i] = finish<Op>(Op::scalar(a[i], b[i]));
      else if constexpr (pattern == Pattern::SignalScalar)
        out[i] = finish<Op>(Op::scalar(a[i], operand));
      else
        out[i] = finish<Op>(Op::scalar(operand, a[i]));
    }
  } else {
    binary_groups<Op, pattern, __m128, path>(a, b, out, count, operand);
  }
  return w + 7;
}

// The wide kernels: the same groups in eight- or sixteen-lane registers, on any alignment.
template <class Op, Pattern pattern, class V>
inline t_int *lane_binary_kernel(t_int *w) {
  const float operand = load_shared(reinterpret_cast<const BinaryObject *>(w[6])->operand);
  binary_groups<Op, pattern, V, Path::Unaligned>(reinterpret_cast<const float *>(w[2]),
                                                 reinterpret_cast<const float *>(w[3]),
                                                 reinterpret_cast<float *>(w[4]), w[5], operand);
  return w + 7;
}
#if LOOM_LANES8
template <class Op, Pattern pattern>
LOOM_KERNEL_8 t_int *binary_kernel8(t_int *w) {
  return lane_binary_kernel<Op, pattern, __m256>(w);
}
#endif

template <class Op>
inline float unary_parameter(const void *object) {
  if constexpr (Op::has_base)
    return load_shared(static_cast<const LnObject *>(object)->multiplier);
  else
    return 0.0f;
}

// One-operand records whose packed form comes in two halves (vector_ops.h).
template <class Op>
concept Staged = requires(__m128 v) {
  Op::end(Op::begin(v, v), v);
};

// The staged records' groups, software-pipelined: each step begins the next group and ends the
// current one, two independent half-length dependency chains, so the processor overlaps twice
// as many groups as with one full-length chain per step. The next group is read before the
// current one is written, which is also right when the input and output vectors are the same.
template <class Op, class V, Path path>
inline void staged_groups(const float *in, float *out, t_int count, float parameter) {
  constexpr int lanes = vector_lanes::width<V>;
  if (count <= 0) return;
  const V p = vector_lanes::splat<V>(parameter);
  auto current = Op::begin(load_group<V, path>(in), p);
  for (t_int i = 1; i < count; ++i, in += lanes, out += lanes) {
    const auto next = Op::begin(load_group<V, path>(in + lanes), p);
    store_group<path>(out, Op::end(current, p));
    current = next;
  }
  store_group<path>(out, Op::end(current, p));
}

template <class Op, class V, Path path>
inline void unary_groups(const float *in, float *out, t_int count, float parameter) {
  if constexpr (Staged<Op>) {
    staged_groups<Op, V, path>(in, out, count, parameter);
  } else {
    constexpr int lanes = vector_lanes::width<V>;
    const V p = vector_lanes::splat<V>(parameter);
    for (t_int i = 0; i < count; ++i, in += lanes, out += lanes)
      store_group<path>(out, Op::vec(load_group<V, path>(in), p));
  }
}

template <class Op, Path path>
t_int *unary_kernel(t_int *w) {
  const float *in = reinterpret_cast<const float *>(w[2]);
  float *out = reinterpret_cast<float *>(w[3]);
  const t_int count = w[4];
  const float parameter = unary_parameter<Op>(reinterpret_cast<const void *>(w[5]));

  if constexpr (path == Path::PerSample) {
    for (t_int i = 0; i < count; ++i) out[i] = finish<Op>(Op::scalar(in[i], parameter));
  } else {
    unary_groups<Op, __m128, path>(in, out, count, parameter);
  }
  return w + 6;
}

template <class Op, class V>
inline t_int *lane_unary_kernel(t_int *w) {
  unary_groups<Op, V, Path::Unaligned>(reinterpret_cast<const float *>(w[2]), reinterpret_cast<float *>(w[3]),
                                       w[4], unary_parameter<Op>(reinterpret_cast<const void *>(w[5])));
  return w + 6;
}
#if LOOM_LANES8
template <class Op>
LOOM_KERNEL_8 t_int *unary_kernel8(t_int *w) {
  return lane_unary_kernel<Op, __m256>(w);
}
#endif
#if LOOM_LANES16
template <class Op>
LOOM_KERNEL_16 t_int *unary_kernel16(t_int *w) {
  return lane_unary_kernel<Op, __m512>(w);
}
#endif

template <class Op, Pattern pattern>
t_perfroutine binary_kernel_for(Path path) {
  switch (path) {
    case Path::Aligned:
      return binary_kernel<Op, pattern, Path::Aligned>;
    case Path::Unaligned:
      return binary_kernel<Op, pattern, Path::Unaligned>;
    case Path::PerSample:
      break;
  }
  return binary_kernel<Op, pattern, Path::PerSample>;
}

// The wide kernel of `lanes` (8) lanes; null for a width this build does not compile.
template <class Op, Pattern pattern>
t_perfroutine wide_binary_kernel_for(int lanes) {
#if LOOM_LANES8
  if (lanes == 8) return binary_kernel8<Op, pattern>;
#endif
  (void)lanes;
  return nullptr;
}

// Commutative records have no scalar-signal kernels: their single signal is always the first operand.
template <class Op>
t_perfroutine wide_binary_kernel_for(Pattern pattern, int lanes) {
  if constexpr (!Op::commutative) {
    if (pattern == Pattern::ScalarSignal) return wide_binary_kernel_for<Op, Pattern::ScalarSignal>(lanes);
  }
  if (pattern == Pattern::SignalSignal) return wide_binary_kernel_for<Op, Pattern::SignalSignal>(lanes);
  return wide_binary_kernel_for<Op, Pattern::SignalScalar>(lanes);
}

template <class Op>
t_perfroutine binary_kernel_for(Pattern pattern, Path path) {
  if constexpr (!Op::commutative) {
    if (pattern == Pattern::ScalarSignal) return binary_kernel_for<Op, Pattern::ScalarSignal>(path);
  }
  if (pattern == Pattern::SignalSignal) return binary_kernel_for<Op, Pattern::SignalSignal>(path);
  return binary_kernel_for<Op, Pattern::SignalScalar>(path);
}

template <class Op>
t_perfroutine unary_kernel_for(Path path) {
  switch (path) {
    case Path::Aligned:
      return unary_kernel<Op, Path::Aligned>;
    case Path::Unaligned:
      return unary_kernel<Op, Path::Unaligned>;
    case Path::PerSample:
      break;
  }
  return unary_kernel<Op, Path::PerSample>;
}

template <class Op>
t_perfroutine wide_unary_kernel_for(int lanes) {
#if LOOM_LANES16
  if (lanes == 16) return unary_kernel16<Op>;
#endif
#if LOOM_LANES8
  if (lanes == 8) return unary_kernel8<Op>;
#endif
  (void)lanes;
  return nullptr;
}

// The widest kernels this build compiles and the processor runs: 16, 8 or 4 lanes. The
// sixteen-lane kernels are compiled for AVX2 and FMA as well, so they need both answers.
inline int widest_lanes() {
  if (LOOM_LANES16 && loom_has_avx512() && loom_has_avx2_fma()) return 16;
  if (LOOM_LANES8 && loom_has_avx2_fma()) return 8;
  return 4;
}

// The two-operand records do one instruction a sample, so in a patch they cost the stores that
// feed the next object's loads, which sixteen lanes do not lower: on a processor that splits
// 512-bit stores in two (AMD's Zen 4) a chain of 1000 qmul~ ran 25% slower at sixteen lanes
// than at eight, and 64 hosted voices of them 10%. The one-operand records, log, exp, trig
// and the conversions, are bound by arithmetic instead and take sixteen (twice as fast).
inline int widest_binary_lanes() { return std::min(widest_lanes(), 8); }

// How "dsp" splits a vector of n samples: groups of sixteen, then of eight, for the wide
// kernels as wide as `widest` allows (at most one group of eight follows sixteens); then
// `groups` groups of four on an SSE2 path; and the last n % 4 samples (`tail`) by a per-sample
// call, so that every sample is written. Below four samples, or without SSE2, the whole vector
// goes per sample.
struct Split {
  Path path;      // of the groups of four (the alignment the frame reports)
  long sixteens;  // groups of sixteen for the sixteen-lane kernel
  long eights;    // groups of eight for the eight-lane kernel
  long groups;    // count words of the four-lane call: groups of four, or samples when per sample
  long tail;      // samples left for the per-sample call after the groups
};

inline bool aligned16(const void *p) { return (reinterpret_cast<uintptr_t>(p) & 15) == 0; }

inline Split split_vector(long n, bool has_sse2, int widest, bool aligned) {
  if (n / 4 == 0 || !has_sse2) return {Path::PerSample, 0, 0, n, 0};
  const Path path = aligned ? Path::Aligned : Path::Unaligned;
  if (widest == 16) return {path, n / 16, n % 16 / 8, n % 8 / 4, n % 4};
  if (widest == 8) return {path, 0, n / 8, n % 8 / 4, n % 4};
  return {path, 0, 0, n / 4, n % 4};
}

inline void *chain_word(const void *p) { return const_cast<void *>(p); }
inline void *chain_word(long n) { return reinterpret_cast<void *>(static_cast<t_int>(n)); }

// The kernels of one split vector, in order: `add(kernel, count, samples)` for each part that
// is not empty, where count is the kernel's count word and samples the samples it covers.
template <class Kernels, class Add>
void add_split(const Split &split, Kernels kernels, Add add) {
  if (split.sixteens > 0) add(kernels.wide(16), split.sixteens, split.sixteens * 16);
  if (split.eights > 0) add(kernels.wide(8), split.eights, split.eights * 8);
  if (split.groups > 0)
    add(kernels.narrow(split.path), split.groups,
        split.path == Path::PerSample ? split.groups : split.groups * 4);
  if (split.tail > 0) add(kernels.narrow(Path::PerSample), split.tail, split.tail);
}

template <class Op>
struct BinaryKernels {
  Pattern pattern;
  t_perfroutine wide(int lanes) const { return wide_binary_kernel_for<Op>(pattern, lanes); }
  t_perfroutine narrow(Path path) const { return binary_kernel_for<Op>(pattern, path); }
};

template <class Op>
struct UnaryKernels {
  t_perfroutine wide(int lanes) const { return wide_unary_kernel_for<Op>(lanes); }
  t_perfroutine narrow(Path path) const { return unary_kernel_for<Op>(path); }
};

// During "dsp": the kernels of a two-operand record for one vector of n samples, split as
// split_vector says, behind the vector chain entry. Returns the path of the groups of four.
template <class Op>
Path add_binary_kernels(Pattern pattern, const float *a, const float *b, float *out, long n,
                        BinaryObject *x) {
  const Split split =
      split_vector(n, loom_has_sse2(), widest_binary_lanes(), aligned16(a) && aligned16(b) && aligned16(out));
  long done = 0;
  add_split(split, BinaryKernels<Op>{pattern}, [&](t_perfroutine kernel, long count, long samples) {
    vector_entry_add(kernel, 5, chain_word(a + done), chain_word(b + done), chain_word(out + done),
                     chain_word(count), chain_word(x));
    done += samples;
  });
  return split.path;
}

// The same for a one-operand record; `x` is what unary_parameter reads.
template <class Op>
Path add_unary_kernels(const float *in, float *out, long n, void *x) {
  const Split split = split_vector(n, loom_has_sse2(), widest_lanes(), aligned16(in) && aligned16(out));
  long done = 0;
  add_split(split, UnaryKernels<Op>{}, [&](t_perfroutine kernel, long count, long samples) {
    vector_entry_add(kernel, 4, chain_word(in + done), chain_word(out + done), chain_word(count),
                     chain_word(x));
    done += samples;
  });
  return split.path;
}

}  // namespace vector_ops
