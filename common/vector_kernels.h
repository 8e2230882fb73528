// The records of the vector operators and their kernel loops: for each record of the kernel
// table (vector_ops.h), the aligned, unaligned and per-sample kernels for every operand
// pattern, and the choice among them that "dsp" makes.
//
// Chain words behind vector_entry (see common/vector_entry.h):
//   two operands: entry, kernel, first vector, second vector, output, count, object
//   one operand:  entry, kernel, input, output, count, object
// The count is in groups of four samples on the vector paths and in samples on the per-sample
// path.
#pragma once

#include <emmintrin.h>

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

template <class Op>
inline float finish(float v) {
  if constexpr (Op::flushes)
    return flush_denormal(v);
  else
    return v;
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
    const __m128 c = _mm_set1_ps(operand);
    // Unrolled so that a 64-sample vector is two passes of eight independent groups: the loop
    // overhead otherwise costs about as much as the arithmetic of a cheap record.
#pragma GCC unroll 8
    for (t_int i = 0; i < count; ++i, a += 4, b += 4, out += 4) {
      if constexpr (pattern == Pattern::SignalSignal)
        store4<path>(out, Op::vec(load4<path>(a), load4<path>(b)));
      else if constexpr (pattern == Pattern::SignalScalar)
        store4<path>(out, Op::vec(load4<path>(a), c));
      else
        store4<path>(out, Op::vec(c, load4<path>(a)));
    }
  }
  return w + 7;
}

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
template <class Op, Path path>
void staged_groups(const float *in, float *out, t_int count, __m128 p) {
  if (count <= 0) return;
  auto current = Op::begin(load4<path>(in), p);
  for (t_int i = 1; i < count; ++i, in += 4, out += 4) {
    const auto next = Op::begin(load4<path>(in + 4), p);
    store4<path>(out, Op::end(current, p));
    current = next;
  }
  store4<path>(out, Op::end(current, p));
}

template <class Op, Path path>
t_int *unary_kernel(t_int *w) {
  const float *in = reinterpret_cast<const float *>(w[2]);
  float *out = reinterpret_cast<float *>(w[3]);
  const t_int count = w[4];
  const float parameter = unary_parameter<Op>(reinterpret_cast<const void *>(w[5]));

  if constexpr (path == Path::PerSample) {
    for (t_int i = 0; i < count; ++i) out[i] = finish<Op>(Op::scalar(in[i], parameter));
  } else if constexpr (Staged<Op>) {
    staged_groups<Op, path>(in, out, count, _mm_set1_ps(parameter));
  } else {
    const __m128 p = _mm_set1_ps(parameter);
    for (t_int i = 0; i < count; ++i, in += 4, out += 4) store4<path>(out, Op::vec(load4<path>(in), p));
  }
  return w + 6;
}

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

// Commutative records have no scalar-signal kernels: their single signal is always the first operand.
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

// How "dsp" splits a vector of n samples: `groups` groups of four on a vector path and the last
// n % 4 samples (`tail`) by a second, per-sample call, so that every sample is written; below
// four samples, or without SSE2, the whole vector per sample.
struct Split {
  Path path;
  long groups;  // count words of the first call: groups of four, or samples when per sample
  long tail;    // samples left for the per-sample call after the groups
};

inline bool aligned16(const void *p) { return (reinterpret_cast<uintptr_t>(p) & 15) == 0; }

inline Split split_vector(long n, bool has_sse2, bool aligned) {
  if (n / 4 == 0 || !has_sse2) return {Path::PerSample, n, 0};
  return {aligned ? Path::Aligned : Path::Unaligned, n / 4, n % 4};
}

inline void *chain_word(const void *p) { return const_cast<void *>(p); }
inline void *chain_word(long n) { return reinterpret_cast<void *>(static_cast<t_int>(n)); }

// During "dsp": the kernels of a two-operand record for one vector of n samples, split as
// split_vector says, behind the vector chain entry. Returns the path taken.
template <class Op>
Path add_binary_kernels(Pattern pattern, const float *a, const float *b, float *out, long n,
                        BinaryObject *x) {
  const Split split = split_vector(n, loom_has_sse2(), aligned16(a) && aligned16(b) && aligned16(out));
  vector_entry_add(binary_kernel_for<Op>(pattern, split.path), 5, chain_word(a), chain_word(b),
                   chain_word(out), chain_word(split.groups), chain_word(x));
  if (split.tail > 0) {
    const long done = split.groups * 4;
    vector_entry_add(binary_kernel_for<Op>(pattern, Path::PerSample), 5, chain_word(a + done),
                     chain_word(b + done), chain_word(out + done), chain_word(split.tail), chain_word(x));
  }
  return split.path;
}

// The same for a one-operand record; `x` is what unary_parameter reads.
template <class Op>
Path add_unary_kernels(const float *in, float *out, long n, void *x) {
  const Split split = split_vector(n, loom_has_sse2(), aligned16(in) && aligned16(out));
  vector_entry_add(unary_kernel_for<Op>(split.path), 4, chain_word(in), chain_word(out),
                   chain_word(split.groups), chain_word(x));
  if (split.tail > 0) {
    const long done = split.groups * 4;
    vector_entry_add(unary_kernel_for<Op>(Path::PerSample), 4, chain_word(in + done), chain_word(out + done),
                     chain_word(split.tail), chain_word(x));
  }
  return split.path;
}

}  // namespace vector_ops
