// harmwarp~ [N] [offset]: a waveshaper, out = sum of c_k T_k(x) for k = 1..N with T_k the
// Chebyshev polynomials of the first kind; for a cosine input of amplitude 1, c_k is the
// amplitude of harmonic k. The coefficients are signals: the object's own inlets, read on
// every sample, or, given a host input offset, the inputs of the patchpool~ or patchchain~
// hosting the patch, sampled on each trigger so that a grain keeps one spectrum.
#include <cstdio>

#include "chain_entry.h"
#include "denormal_flush.h"
#include "poolclient.h"

namespace {

t_class *harmwarp_class = nullptr;

constexpr t_int32 kMaxCoefficients = 32;

struct HarmWarp {
  t_pxobject ob;
  t_int32 coefficientCount;                           // N, 2 to 32
  const float *coefficientVectors[kMaxCoefficients];  // ordinary mode: coefficient k's inlet vector
  double heldCoefficients[kMaxCoefficients];          // host-input mode: as of the last trigger
  t_int32 hostInputOffset;                            // host input carrying c_1; 0: ordinary mode
  t_int32 hostDeclaredInputs;
  t_sample **hostInputs;  // the host's input array, or null
};

void *harmwarp_new(t_atom_long count, t_atom_long offset) {
  auto *x = static_cast<HarmWarp *>(object_alloc(harmwarp_class));
  if (!x) return nullptr;
  x->coefficientCount = static_cast<t_int32>(count < 2                  ? 2
                                             : count > kMaxCoefficients ? kMaxCoefficients
                                                                        : count);
  x->hostInputOffset = offset >= 1 ? static_cast<t_int32>(offset) : 0;
  z_dsp_setup(&x->ob, x->hostInputOffset ? 2 : x->coefficientCount + 1);
  outlet_new(x, "signal");
  static t_symbol *const declared = gensym("get_declared_sigins");
  static t_symbol *const sigins = gensym("get_sigins");
  const PoolClient host = poolclient_find();
  x->hostDeclaredInputs = static_cast<t_int32>(poolclient_get(host, declared));
  x->hostInputs = reinterpret_cast<t_sample **>(poolclient_get(host, sigins));
  return x;
}

// The sum of coefficient(k - 1) T_k(x) for k = 1 .. terms, the recurrence term by term.
template <class Coefficient>
double chebyshev_sum(double x, t_int32 terms, Coefficient coefficient) {
  if (terms < 1) return 0.0;
  double previous = 1.0, current = x, sum = coefficient(0) * x;
  for (t_int32 k = 1; k < terms; ++k) {
    const double t = 2.0 * x * current - previous;
    sum += coefficient(k) * t;
    previous = current;
    current = flush_state(t);  // for the recurrence only: the sum used t unflushed
  }
  return sum;
}

// One sample, in the per-sample kernel and at the tail of a vector in the packed one.
void harmwarp_shape(const float *in, const float *const *c, float *out, long i, t_int32 terms) {
  out[i] = flush_output(chebyshev_sum(in[i], terms, [&](t_int32 k) { return double(c[k][i]); }));
}

// Two samples of a group, widened to doubles.
struct Pair {
  __m128d twoX, previous, current, sum;
};

inline void pair_start(Pair &p, __m128d x, __m128d c1) {
  p.twoX = _mm_add_pd(x, x);
  p.previous = _mm_set1_pd(1.0);
  p.current = x;
  p.sum = _mm_mul_pd(c1, x);
}

inline void pair_step(Pair &p, __m128d ck) {
  const __m128d t = _mm_sub_pd(_mm_mul_pd(p.twoX, p.current), p.previous);
  p.sum = _mm_add_pd(p.sum, _mm_mul_pd(ck, t));
  p.previous = p.current;
  p.current = flush_state(t);  // for the recurrence only: the sum used t unflushed
}

inline __m128d low_pair(__m128 f) { return _mm_cvtps_pd(f); }
inline __m128d high_pair(__m128 f) { return _mm_cvtps_pd(_mm_movehl_ps(f, f)); }

// Eight samples from i on. Each term's step waits for the one before, so a lone sample leaves
// the processor idle most of the time; eight go through the terms side by side, and every
// sample still adds its terms in the order k = 1, 2, ... N.
void harmwarp_shape8(const float *in, const float *const *c, float *out, long i, t_int32 terms) {
  Pair a, b, p, q;
  const __m128 x0 = _mm_loadu_ps(in + i), x1 = _mm_loadu_ps(in + i + 4);
  const __m128 c0 = _mm_loadu_ps(c[0] + i), c1 = _mm_loadu_ps(c[0] + i + 4);
  pair_start(a, low_pair(x0), low_pair(c0));
  pair_start(b, high_pair(x0), high_pair(c0));
  pair_start(p, low_pair(x1), low_pair(c1));
  pair_start(q, high_pair(x1), high_pair(c1));
  for (t_int32 k = 1; k < terms; ++k) {
    const __m128 k0 = _mm_loadu_ps(c[k] + i), k1 = _mm_loadu_ps(c[k] + i + 4);
    pair_step(a, low_pair(k0));
    pair_step(b, high_pair(k0));
    pair_step(p, low_pair(k1));
    pair_step(q, high_pair(k1));
  }
  // Written only now: the output vector may be the input's or a coefficient's.
  _mm_storeu_ps(out + i, flush_output(a.sum, b.sum));
  _mm_storeu_ps(out + i + 4, flush_output(p.sum, q.sum));
}

// Words after the kernel's own: input, coefficient vectors, output, vector size, N.
template <bool kPacked>
t_int *harmwarp_perform(t_int *w) {
  const float *in = reinterpret_cast<const float *>(w[2]);
  const float *const *c = reinterpret_cast<const float *const *>(w[3]);
  float *out = reinterpret_cast<float *>(w[4]);
  const long n = long(w[5]);
  const t_int32 terms = t_int32(w[6]);
  long i = 0;
  if constexpr (kPacked)
    for (; i + 8 <= n; i += 8) harmwarp_shape8(in, c, out, i, terms);
  for (; i < n; ++i) harmwarp_shape(in, c, out, i, terms);
  return w + 7;
}

// The number of terms worth evaluating: up to the last held coefficient that is not 0.
t_int32 harmwarp_used_terms(const double *held, t_int32 count) {
  t_int32 m = count;
  while (m > 0 && held[m - 1] == 0.0) --m;
  return m;
}

// Words: input, triggers, output, vector size, object.
// The host's input vectors are looked up at the start of every vector, as pool.in~ does: a
// patchchain~ hands each slot the vectors of its stage only while the slot runs, so what the
// array held during "dsp" need not be what the slot reads.
t_int *harmwarp_perform_host(t_int *w) {
  const float *in = reinterpret_cast<const float *>(w[1]);
  const float *trig = reinterpret_cast<const float *>(w[2]);
  float *out = reinterpret_cast<float *>(w[3]);
  const long n = long(w[4]);
  auto *x = reinterpret_cast<HarmWarp *>(w[5]);
  const t_int32 count = x->coefficientCount;
  const float *c[kMaxCoefficients];
  for (t_int32 k = 0; k < count; ++k) {
    c[k] = x->hostInputs[x->hostInputOffset + k - 1];
    if (!c[k]) {
      for (long i = 0; i < n; ++i) out[i] = 0.0f;
      return w + 6;
    }
  }
  double *held = x->heldCoefficients;
  t_int32 used = harmwarp_used_terms(held, count);
  for (long i = 0; i < n; ++i) {
    const double xi = in[i];
    // A trigger sample already uses the coefficients it captures.
    if (trig[i] != 0.0f) {
      for (t_int32 k = 0; k < count; ++k) held[k] = c[k][i];
      used = harmwarp_used_terms(held, count);
    }
    out[i] = flush_output(chebyshev_sum(xi, used, [&](t_int32 k) { return held[k]; }));
  }
  return w + 6;
}

// Words: output, vector size.
t_int *harmwarp_perform_silent(t_int *w) {
  float *out = reinterpret_cast<float *>(w[1]);
  const long n = long(w[2]);
  for (long i = 0; i < n; ++i) out[i] = 0.0f;
  return w + 3;
}

void harmwarp_dsp(HarmWarp *x, t_signal **sp, short *) {
  const t_int32 count = x->coefficientCount;
  const t_int n = sp[0]->s_n;
  if (!x->hostInputOffset) {
    for (t_int32 k = 0; k < count; ++k) x->coefficientVectors[k] = sp[k + 1]->s_vec;
    chain_entry_add(loom_has_sse2() ? harmwarp_perform<true> : harmwarp_perform<false>, 5, sp[0]->s_vec,
                    x->coefficientVectors, sp[count + 1]->s_vec, reinterpret_cast<void *>(n),
                    reinterpret_cast<void *>(t_int(count)));
    return;
  }
  float *out = sp[2]->s_vec;
  // Without the host inputs there is nothing to shape with: the outlet is silent rather than
  // left holding whatever its vector held before.
  if (!x->hostInputs || x->hostDeclaredInputs < int64_t(x->hostInputOffset) + count - 1) {
    dsp_add(harmwarp_perform_silent, 2, out, n);
    return;
  }
  for (t_int32 k = 0; k < count; ++k) x->heldCoefficients[k] = 0.0;
  dsp_add(harmwarp_perform_host, 5, sp[0]->s_vec, sp[1]->s_vec, out, n, x);
}

void harmwarp_assist(HarmWarp *x, void *, long which, long index, char *text) {
  if (which == ASSIST_OUTLET)
    std::snprintf(text, ASSIST_STRING_MAX, "(signal) Waveshaped Output");
  else if (index == 0)
    std::snprintf(text, ASSIST_STRING_MAX, "(signal) Input");
  else if (x->hostInputOffset)
    std::snprintf(text, ASSIST_STRING_MAX, "(signal) Triggers");
  else
    std::snprintf(text, ASSIST_STRING_MAX, "(signal) Coefficient %ld", index - 1);
}

}  // namespace

LOOM_MODULE_MAIN {
  t_class *c = class_new("harmwarp~", LOOM_METHOD(harmwarp_new), LOOM_METHOD(z_dsp_free), sizeof(HarmWarp),
                         nullptr, A_DEFLONG, A_DEFLONG, 0);
  class_addmethod(c, LOOM_METHOD(harmwarp_dsp), "dsp", A_CANT, 0);
  class_addmethod(c, LOOM_METHOD(harmwarp_assist), "assist", A_CANT, 0);
  class_dspinit(c);
  class_register(CLASS_BOX, c);
  harmwarp_class = c;
  return 0;
}
