// pool.in~ n: inside a hosted patch, plays the host's signal input n (silence elsewhere).
#include <atomic>
#include <cstdio>
#include <cstring>

#include "loom/loom.h"
#include "poolclient.h"

namespace {

struct PoolIn {
  t_pxobject ob;
  t_int32 declaredCount;   // the host's declared signal inputs, 0 without a host
  t_sample **inputArray;   // the host's input array, fixed for its lifetime
  t_int32 inRange;         // 1 while 1 <= channel <= declaredCount
  t_int32 channel;
};

t_class *pool_in_class;

t_int32 load(t_int32 &word) { return std::atomic_ref<t_int32>(word).load(std::memory_order_relaxed); }
void store(t_int32 &word, t_int32 v) { std::atomic_ref<t_int32>(word).store(v, std::memory_order_relaxed); }

void pool_in_set(PoolIn *x, t_atom_long n) {
  store(x->channel, n);
  store(x->inRange, n >= 1 && n <= x->declaredCount);
}

void *pool_in_new(t_atom_long n) {
  static t_symbol *const declared = gensym("get_declared_sigins");
  static t_symbol *const sigins = gensym("get_sigins");
  auto *x = static_cast<PoolIn *>(object_alloc(pool_in_class));
  if (!x) return nullptr;
  z_dsp_setup(&x->ob, 1);
  outlet_new(x, "signal");
  PoolClient host = poolclient_find();
  x->declaredCount = static_cast<t_int32>(poolclient_get(host, declared));
  x->inputArray = reinterpret_cast<t_sample **>(poolclient_get(host, sigins));
  pool_in_set(x, n);
  return x;
}

void pool_in_free(PoolIn *x) { z_dsp_free(&x->ob); }

t_int *pool_in_perform(t_int *w) {
  auto *out = reinterpret_cast<t_sample *>(w[1]);
  long v = static_cast<long>(w[2]);
  auto *x = reinterpret_cast<PoolIn *>(w[3]);
  // "int" may change the channel while this runs on a worker thread: the range is checked
  // against the channel actually read.
  t_int32 channel = load(x->channel);
  const t_sample *in = nullptr;
  if (load(x->inRange) && channel >= 1 && channel <= x->declaredCount && x->inputArray)
    in = x->inputArray[channel - 1];
  if (in)
    std::memcpy(out, in, sizeof(t_sample) * v);
  else
    std::memset(out, 0, sizeof(t_sample) * v);
  return w + 4;
}

void pool_in_dsp(PoolIn *x, t_signal **sp, short *) {
  dsp_add(pool_in_perform, 3, sp[1]->s_vec, sp[1]->s_n, x);
}

void pool_in_assist(PoolIn *x, void *, long which, long, char *text) {
  if (which == ASSIST_INLET)
    std::snprintf(text, ASSIST_STRING_MAX, "(int) Inlet Number");
  else
    std::snprintf(text, ASSIST_STRING_MAX, "(signal) Signal Input %ld of Patcher", static_cast<long>(load(x->channel)));
}

}  // namespace

LOOM_MODULE_MAIN {
  t_class *c = class_new("pool.in~", LOOM_METHOD(pool_in_new), LOOM_METHOD(pool_in_free), sizeof(PoolIn),
                         nullptr, A_DEFLONG, 0);
  class_addmethod(c, LOOM_METHOD(pool_in_set), "int", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(pool_in_dsp), "dsp", A_CANT, 0);
  class_addmethod(c, LOOM_METHOD(pool_in_assist), "assist", A_CANT, 0);
  class_dspinit(c);
  class_register(CLASS_BOX, c);
  pool_in_class = c;
  return 0;
}
