// remap~: the conversion of remap (common/remap_params.h) applied to a signal. Every message,
// "float" and "int" included, is a parameter message; numbers are not converted.
#include <emmintrin.h>

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "remap_params.h"
#include "vector_logexp.h"

namespace {

t_class *s_class;
constexpr const char *kClassName = "remap~";

struct RemapSignal {
  t_pxobject ob;
  RemapParams params;
  void *outlet;
};
static_assert(offsetof(RemapSignal, params) == sizeof(t_pxobject), "the parameters follow the signal header");

void *remap_new(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<RemapSignal *>(object_alloc(s_class));
  if (!x) return nullptr;
  z_dsp_setup(&x->ob, 1);
  x->outlet = outlet_new(x, "signal");
  remap_params_init(&x->params);
  remap_params_from_arguments(&x->params, &x->ob.z_ob, argc, argv);
  return x;
}

void remap_anything(RemapSignal *x, t_symbol *s, long argc, t_atom *argv) {
  remap_params_set(&x->params, &x->ob.z_ob, s, argc, argv);
}

// Words: input, output, vector size, object. Each sample in double precision from the double
// parameters.
t_int *remap_perform_scalar(t_int *w) {
  const float *in = reinterpret_cast<const float *>(w[1]);
  float *out = reinterpret_cast<float *>(w[2]);
  const long n = long(w[3]);
  const RemapParams &p = reinterpret_cast<const RemapSignal *>(w[4])->params;
  for (long i = 0; i < n; ++i) out[i] = float(remap_convert(p, in[i]));
  return w + 5;
}

// Four samples at a time with the single-precision parameters; the curve is read once per
// vector. A vector size that is not a multiple of four leaves its last samples to the
// per-sample conversion.
t_int *remap_perform_vector(t_int *w) {
  const float *in = reinterpret_cast<const float *>(w[1]);
  float *out = reinterpret_cast<float *>(w[2]);
  const long n = long(w[3]);
  const RemapParams &p = reinterpret_cast<const RemapSignal *>(w[4])->params;
  const long groups = n / 4;
  const t_int32 curve = p.curve;

  if (curve == REMAP_NONE) {
    if (out != in) std::memmove(out, in, sizeof(float) * size_t(n));
    return w + 5;
  }
  const __m128 slope = _mm_set1_ps(p.slopeF), offset = _mm_set1_ps(p.offsetF);
  const __m128 low = _mm_set1_ps(p.lowClipF), high = _mm_set1_ps(p.highClipF);
  const __m128 smallest = _mm_set1_ps(float(kRemapSmallestInput));
  for (long g = 0; g < groups; ++g) {
    const __m128 x = _mm_loadu_ps(in + 4 * g);
    __m128 y;
    if (curve == REMAP_LINEAR)
      y = _mm_sub_ps(_mm_mul_ps(x, slope), offset);
    else if (curve == REMAP_EXP_OUT)
      y = vector_math::exp_lanes(_mm_sub_ps(_mm_mul_ps(x, slope), offset));
    else
      y = _mm_sub_ps(_mm_mul_ps(vector_math::log_lanes(_mm_max_ps(x, smallest)), slope), offset);
    _mm_storeu_ps(out + 4 * g, _mm_min_ps(_mm_max_ps(low, y), high));
  }
  for (long i = groups * 4; i < n; ++i) out[i] = float(remap_convert(p, in[i]));
  return w + 5;
}

void remap_dsp(RemapSignal *x, t_signal **sp, short *) {
  const long n = sp[0]->s_n;
  const t_perfroutine perform = loom_has_sse2() && n >= 8 ? remap_perform_vector : remap_perform_scalar;
  dsp_add(perform, 4, sp[0]->s_vec, sp[1]->s_vec, static_cast<t_int>(n), x);
}

void remap_assist(RemapSignal *, void *, long which, long, char *text) {
  std::snprintf(text, ASSIST_STRING_MAX, "%s",
                which == ASSIST_OUTLET ? "(signal) Scaled Output" : "(signal) Input / (message) Parameters");
}

}  // namespace

LOOM_MODULE_MAIN {
  t_class *c = class_new(kClassName, LOOM_METHOD(remap_new), LOOM_METHOD(z_dsp_free), sizeof(RemapSignal),
                         nullptr, A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(remap_anything), "anything", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(remap_dsp), "dsp", A_CANT, 0);
  class_addmethod(c, LOOM_METHOD(remap_assist), "assist", A_CANT, 0);
  class_dspinit(c);
  class_register(CLASS_BOX, c);
  s_class = c;
  return 0;
}
