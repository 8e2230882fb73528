// pool.out~ n: inside a hosted patch, adds its signal into the host's signal output n (into
// whatever output array the host gave the slot for this tick). Does nothing elsewhere.
#include <emmintrin.h>

#include <atomic>
#include <cstdint>
#include <cstdio>

#include "loom/loom.h"
#include "poolclient.h"

namespace {

struct PoolOut {
  t_pxobject ob;
  t_sample ***outputsAddress;  // the slot's output-array field, null without a host
  t_int32 declaredCount;       // the host's declared signal outputs, 0 without a host
  t_int32 channel;
};

t_class *pool_out_class;

t_int32 load(t_int32 &word) { return std::atomic_ref<t_int32>(word).load(std::memory_order_relaxed); }

void pool_out_set(PoolOut *x, t_atom_long n) {
  std::atomic_ref<t_int32>(x->channel).store(n, std::memory_order_relaxed);
}

void *pool_out_new(t_atom_long n) {
  static t_symbol *const outptrs = gensym("get_outptrs_ptr");
  static t_symbol *const declared = gensym("get_declared_sigouts");
  auto *x = static_cast<PoolOut *>(object_alloc(pool_out_class));
  if (!x) return nullptr;
  z_dsp_setup(&x->ob, 1);
  PoolClient host = poolclient_find();
  x->outputsAddress = reinterpret_cast<t_sample ***>(poolclient_slot_call(host, outptrs));
  x->declaredCount = static_cast<t_int32>(poolclient_get(host, declared));
  x->channel = n;
  return x;
}

void pool_out_free(PoolOut *x) { z_dsp_free(&x->ob); }

// The vector this tick's signal goes into, or null.
t_sample *pool_out_target(PoolOut *x) {
  if (!x->outputsAddress) return nullptr;
  t_sample **outputs = *x->outputsAddress;
  t_int32 channel = load(x->channel);
  if (!outputs || channel < 1 || channel > x->declaredCount) return nullptr;
  return outputs[channel - 1];
}

t_int *pool_out_perform_sample(t_int *w) {
  auto *in = reinterpret_cast<const t_sample *>(w[1]);
  long v = static_cast<long>(w[2]);
  if (t_sample *out = pool_out_target(reinterpret_cast<PoolOut *>(w[3])))
    for (long i = 0; i < v; ++i) out[i] += in[i];
  return w + 4;
}

// Four samples per step with aligned loads and stores; a vector size that is not a multiple
// of four has its last samples added one by one, so every sample arrives.
t_int *pool_out_perform_vector(t_int *w) {
  auto *in = reinterpret_cast<const t_sample *>(w[1]);
  long v = static_cast<long>(w[2]);
  if (t_sample *out = pool_out_target(reinterpret_cast<PoolOut *>(w[3]))) {
    long steps = v / 4;
    for (long i = 0; i < steps; ++i)
      _mm_store_ps(out + 4 * i, _mm_add_ps(_mm_load_ps(out + 4 * i), _mm_load_ps(in + 4 * i)));
    for (long i = steps * 4; i < v; ++i) out[i] += in[i];
  }
  return w + 4;
}

void pool_out_dsp(PoolOut *x, t_signal **sp, short *) {
  t_sample *in = sp[0]->s_vec;
  bool vector = (reinterpret_cast<uintptr_t>(in) & 15) == 0 && sp[0]->s_n >= 8 && loom_has_sse2();
  dsp_add(vector ? pool_out_perform_vector : pool_out_perform_sample, 3, in, sp[0]->s_n, x);
}

void pool_out_assist(PoolOut *x, void *, long, long, char *text) {
  std::snprintf(text, ASSIST_STRING_MAX, "(signal) Signal Output %ld of Patcher / (int) Outlet Number",
                static_cast<long>(load(x->channel)));
}

}  // namespace

LOOM_MODULE_MAIN {
  t_class *c = class_new("pool.out~", LOOM_METHOD(pool_out_new), LOOM_METHOD(pool_out_free), sizeof(PoolOut),
                         nullptr, A_DEFLONG, 0);
  class_addmethod(c, LOOM_METHOD(pool_out_set), "int", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(pool_out_dsp), "dsp", A_CANT, 0);
  class_addmethod(c, LOOM_METHOD(pool_out_assist), "assist", A_CANT, 0);
  class_dspinit(c);
  class_register(CLASS_BOX, c);
  pool_out_class = c;
  return 0;
}
