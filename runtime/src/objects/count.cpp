// count~ MIN MAX: a sample counter, MIN on the first sample and one more each sample after;
// with MAX above MIN it wraps back to MIN on reaching MAX. "bang" restarts at MIN, an "int"
// restarts at that number, "stop" holds the count where it is (until a restart). MIN and MAX
// at the right inlets as numbers.
#include "signal_object.h"
#include "signal_objects_internal.h"

namespace loom::rt::signal {
namespace {

struct Count {
  t_pxobject ob;
  long min, max;  // atomic
  long restart;   // atomic: where to restart, or kNone
  int stopped;    // atomic
  double value;   // audio side
};

constexpr long kNone = -2147483647L - 1;

t_class *countClass = nullptr;

void *count_new(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<Count *>(object_alloc(countClass));
  if (!x) return nullptr;
  z_dsp_setup(&x->ob, 1);
  intin(x, 2);
  intin(x, 1);
  outlet_new(x, "signal");
  const Args args = plain_args(argc, argv);
  x->min = loom_float_to_long(arg_number(&x->ob.z_ob, args, 0, 0.0, "the minimum"));
  x->max = loom_float_to_long(arg_number(&x->ob.z_ob, args, 1, 0.0, "the maximum"));
  x->value = double(x->min);
  x->restart = kNone;
  return x;
}

void count_start_at(Count *x, long at) {
  __atomic_store_n(&x->restart, at, __ATOMIC_RELAXED);
  __atomic_store_n(&x->stopped, 0, __ATOMIC_RELAXED);
}
void count_bang(Count *x) { count_start_at(x, __atomic_load_n(&x->min, __ATOMIC_RELAXED)); }
void count_int(Count *x, t_atom_long at) { count_start_at(x, long(at)); }
void count_stop(Count *x) { __atomic_store_n(&x->stopped, 1, __ATOMIC_RELAXED); }
void count_min(Count *x, t_atom_long v) { __atomic_store_n(&x->min, long(v), __ATOMIC_RELAXED); }
void count_max(Count *x, t_atom_long v) { __atomic_store_n(&x->max, long(v), __ATOMIC_RELAXED); }

// w: object, out, n
t_int *count_perform(t_int *w) {
  auto *x = word_ptr<Count>(w[1]);
  float *out = word_ptr<float>(w[2]);
  const long restart = __atomic_exchange_n(&x->restart, kNone, __ATOMIC_RELAXED);
  if (restart != kNone) x->value = double(restart);
  const double min = double(__atomic_load_n(&x->min, __ATOMIC_RELAXED));
  const double max = double(__atomic_load_n(&x->max, __ATOMIC_RELAXED));
  const bool stopped = __atomic_load_n(&x->stopped, __ATOMIC_RELAXED), wraps = max > min;
  double v = x->value;
  for (t_int i = 0; i < w[3]; ++i) {
    if (wraps && v >= max) v = min;
    out[i] = float(v);
    if (!stopped) v += 1;
  }
  x->value = v;
  return w + 4;
}

void count_dsp(Count *x, t_signal **sp, short *) { add_perform(count_perform, x, sp[1]->s_vec, sp[0]->s_n); }

void count_assist(Count *, void *, long which, long index, char *text) {
  assist_from(which, index, text, {"(bang/int) Restart, (stop) Hold", "(int) Minimum", "(int) Maximum"},
              {"(signal) Count"});
}

}  // namespace

void register_count_class() {
  countClass = make_class("count~", LOOM_METHOD(count_new), LOOM_METHOD(z_dsp_free), sizeof(Count),
                          LOOM_METHOD(count_dsp), LOOM_METHOD(count_assist));
  class_addmethod(countClass, LOOM_METHOD(count_bang), "bang", 0);
  class_addmethod(countClass, LOOM_METHOD(count_int), "int", A_LONG, 0);
  class_addmethod(countClass, LOOM_METHOD(count_stop), "stop", 0);
  class_addmethod(countClass, LOOM_METHOD(count_min), "in1", A_LONG, 0);
  class_addmethod(countClass, LOOM_METHOD(count_max), "in2", A_LONG, 0);
}

}  // namespace loom::rt::signal
