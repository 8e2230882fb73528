// gate~ N [OPEN]: the right inlet's signal goes out of outlet OPEN (1 .. N) and the others are
// silent; 0 closes every outlet. The left inlet takes the number, or a signal read per sample.
#include <algorithm>

#include "signal_object.h"
#include "signal_objects_internal.h"

namespace loom::rt::signal {
namespace {

constexpr long kMostOutlets = 256;

struct Gate {
  t_pxobject ob;
  long outlets;
  long open;  // atomic; 0 closed
};

t_class *gateClass = nullptr;

void *gate_new(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<Gate *>(object_alloc(gateClass));
  if (!x) return nullptr;
  const Args args = plain_args(argc, argv);
  x->outlets = arg_count(&x->ob.z_ob, args, 0, 1, kMostOutlets, "the number of outlets");
  x->open = std::clamp<long>(loom_float_to_long(arg_number(&x->ob.z_ob, args, 1, 0.0, "the open outlet")), 0,
                             x->outlets);
  z_dsp_setup(&x->ob, 2);
  for (long i = 0; i < x->outlets; ++i) outlet_new(x, "signal");
  return x;
}

void gate_int(Gate *x, t_atom_long open) {
  if (proxy_getinlet(&x->ob.z_ob) != 0) return;  // numbers at the signal inlet are not a control
  __atomic_store_n(&x->open, std::clamp<long>(open, 0, x->outlets), __ATOMIC_RELAXED);
}
void gate_float(Gate *x, double open) { gate_int(x, loom_float_to_long(open)); }

// w: object, control (or null), in, n, outlet vectors
t_int *gate_perform(t_int *w) {
  auto *x = word_ptr<Gate>(w[1]);
  const float *control = word_ptr<float>(w[2]);
  const float *in = word_ptr<float>(w[3]);
  const t_int n = w[4];
  float **outs = reinterpret_cast<float **>(w + 5);
  const long open = __atomic_load_n(&x->open, __ATOMIC_RELAXED);
  for (long k = 0; k < x->outlets; ++k) {
    float *out = outs[k];
    for (t_int i = 0; i < n; ++i) {
      const long at = control ? loom_float_to_long(control[i]) : open;
      out[i] = at == k + 1 ? in[i] : 0.0f;
    }
  }
  return w + 5 + x->outlets;
}

void gate_dsp(Gate *x, t_signal **sp, short *count) {
  void *words[4 + kMostOutlets];
  words[0] = x;
  words[1] = count[0] ? sp[0]->s_vec : nullptr;
  words[2] = sp[1]->s_vec;
  words[3] = vector_ops::chain_word(sp[0]->s_n);
  for (long k = 0; k < x->outlets; ++k) words[4 + k] = sp[2 + k]->s_vec;
  dsp_addv(gate_perform, int(4 + x->outlets), words);
}

void gate_assist(Gate *, void *, long which, long index, char *text) {
  assist_from(which, index, text, {"(int/signal) Open Outlet (0 Closes)", "(signal) Input"},
              {"(signal) Output"});
}

}  // namespace

void register_gate_class() {
  gateClass = make_class("gate~", LOOM_METHOD(gate_new), LOOM_METHOD(z_dsp_free), sizeof(Gate),
                         LOOM_METHOD(gate_dsp), LOOM_METHOD(gate_assist));
  class_addmethod(gateClass, LOOM_METHOD(gate_int), "int", A_LONG, 0);
  class_addmethod(gateClass, LOOM_METHOD(gate_float), "float", A_FLOAT, 0);
}

}  // namespace loom::rt::signal
