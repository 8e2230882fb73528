// selector~ N [CHOSEN]: one of the N signal inlets right of the control goes out; 0 is silence.
// The left inlet takes the number, or a signal read per sample.
#include <algorithm>

#include "signal_object.h"
#include "signal_objects_internal.h"

namespace loom::rt::signal {
namespace {

constexpr long kMostInputs = 256;

struct Selector {
  t_pxobject ob;
  long inputs;
  long chosen;  // atomic; 0 silent
};

t_class *selectorClass = nullptr;

void *selector_new(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<Selector *>(object_alloc(selectorClass));
  if (!x) return nullptr;
  const Args args = plain_args(argc, argv);
  // The count comes first, since the choice is clamped to it and the inlets are made from it:
  // `selector~ 4 9` starts on input 4.
  x->inputs = arg_count(&x->ob.z_ob, args, 0, 1, kMostInputs, "the number of inputs");
  x->chosen = std::clamp<long>(loom_float_to_long(arg_number(&x->ob.z_ob, args, 1, 0.0, "the chosen input")),
                               0, x->inputs);
  z_dsp_setup(&x->ob, 1 + x->inputs);
  outlet_new(x, "signal");
  return x;
}

void selector_int(Selector *x, t_atom_long chosen) {
  if (proxy_getinlet(&x->ob.z_ob) != 0) return;  // numbers at an input are not a choice
  // A number is clamped, so with 4 inputs 9 picks the fourth and -1 is silent. A control signal is
  // not: 9 there gives silence.
  __atomic_store_n(&x->chosen, std::clamp<long>(chosen, 0, x->inputs), __ATOMIC_RELAXED);
}
void selector_float(Selector *x, double chosen) { selector_int(x, loom_float_to_long(chosen)); }

// w: object, control (or null), out, n, input vectors
t_int *selector_perform(t_int *w) {
  auto *x = word_ptr<Selector>(w[1]);
  const float *control = word_ptr<float>(w[2]);
  float *out = word_ptr<float>(w[3]);
  const t_int n = w[4];
  // The input pointers lie in the chain words themselves, so they are read in place as an array.
  const float *const *ins = reinterpret_cast<const float *const *>(w + 5);
  // Read once, so a new choice takes effect from the next vector.
  const long chosen = __atomic_load_n(&x->chosen, __ATOMIC_RELAXED);
  for (t_int i = 0; i < n; ++i) {
    const long at = control ? loom_float_to_long(control[i]) : chosen;
    out[i] = at >= 1 && at <= x->inputs ? ins[at - 1][i] : 0.0f;
  }
  // Steps over the routine's own word, the four fixed ones and one per input, 8 words for 3
  // inputs. It must match what selector_dsp adds, or the chain would go on from the wrong word.
  return w + 5 + x->inputs;
}

void selector_dsp(Selector *x, t_signal **sp, short *count) {
  void *words[4 + kMostInputs];
  words[0] = x;
  // Null tells the perform routine to use the stored number.
  words[1] = count[0] ? sp[0]->s_vec : nullptr;
  // Signals come control first, then inputs, then the output: with 3 inputs the output is sp[4].
  words[2] = sp[1 + x->inputs]->s_vec;
  words[3] = vector_ops::chain_word(sp[0]->s_n);
  for (long k = 0; k < x->inputs; ++k) words[4 + k] = sp[1 + k]->s_vec;
  dsp_addv(selector_perform, int(4 + x->inputs), words);
}

void selector_assist(Selector *, void *, long which, long index, char *text) {
  assist_from(which, index, text, {"(int/signal) Chosen Input (0 Silent)", "(signal) Input"},
              {"(signal) Output"});
}

}  // namespace

void register_selector_class() {
  selectorClass = make_class("selector~", LOOM_METHOD(selector_new), LOOM_METHOD(z_dsp_free),
                             sizeof(Selector), LOOM_METHOD(selector_dsp), LOOM_METHOD(selector_assist));
  class_addmethod(selectorClass, LOOM_METHOD(selector_int), "int", A_LONG, 0);
  class_addmethod(selectorClass, LOOM_METHOD(selector_float), "float", A_FLOAT, 0);
}

}  // namespace loom::rt::signal
