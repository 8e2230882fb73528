// thresh~ LOW HIGH: 1 from the sample the input reaches HIGH, 0 from the sample it falls below
// LOW (a trigger with hysteresis); LOW and HIGH at the right inlets.
#include "signal_object.h"
#include "signal_objects_internal.h"

namespace loom::rt::signal {
namespace {

struct Thresh {
  t_pxobject ob;
  float low, high;
  // Last output value, 0 or 1; it carries over between vectors, and thresh_dsp leaves it alone
  // when the chain is rebuilt.
  float state;
};

t_class *threshClass = nullptr;

void *thresh_new(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<Thresh *>(object_alloc(threshClass));
  if (!x) return nullptr;
  z_dsp_setup(&x->ob, 1);
  // Inlets are made from right to left, so number 2, the high threshold, comes first.
  floatin(x, 2);
  floatin(x, 1);
  outlet_new(x, "signal");
  const Args args = plain_args(argc, argv);
  x->low = float(arg_number(&x->ob.z_ob, args, 0, 0.0, "the low threshold"));
  // With one argument HIGH equals LOW, which leaves no band between them: a plain comparison.
  x->high = float(arg_number(&x->ob.z_ob, args, 1, x->low, "the high threshold"));
  return x;
}

void thresh_low(Thresh *x, double v) { store_shared(x->low, float(v)); }
void thresh_high(Thresh *x, double v) { store_shared(x->high, float(v)); }

// w: object, in, out, n
t_int *thresh_perform(t_int *w) {
  auto *x = word_ptr<Thresh>(w[1]);
  const float *in = word_ptr<float>(w[2]);
  float *out = word_ptr<float>(w[3]);
  // Read once per vector, so a threshold changed meanwhile counts from the next vector on.
  const float low = load_shared(x->low), high = load_shared(x->high);
  float state = x->state;
  for (t_int i = 0; i < w[4]; ++i) {
    // Between the thresholds neither test holds and the state stays. With low 0.2 and high 0.5,
    // the inputs 0.1, 0.5, 0.3, 0.1 give 0, 1, 1, 0. HIGH is tested first, so it wins if LOW is
    // set above it.
    if (in[i] >= high)
      state = 1;
    else if (in[i] < low)
      state = 0;
    out[i] = state;
  }
  x->state = state;
  return w + 5;
}

void thresh_dsp(Thresh *x, t_signal **sp, short *) {
  // Four arguments after the routine's own word, matching the w + 5 that thresh_perform returns.
  add_perform(thresh_perform, x, sp[0]->s_vec, sp[1]->s_vec, sp[0]->s_n);
}

void thresh_assist(Thresh *, void *, long which, long index, char *text) {
  assist_from(which, index, text, {"(signal) Input", "(float) Low Threshold", "(float) High Threshold"},
              {"(signal) 1 Above, 0 Below"});
}

}  // namespace

void register_thresh_class() {
  threshClass = make_class("thresh~", LOOM_METHOD(thresh_new), LOOM_METHOD(z_dsp_free), sizeof(Thresh),
                           LOOM_METHOD(thresh_dsp), LOOM_METHOD(thresh_assist));
  class_addmethod(threshClass, LOOM_METHOD(thresh_low), "ft1", A_FLOAT, 0);
  class_addmethod(threshClass, LOOM_METHOD(thresh_high), "ft2", A_FLOAT, 0);
}

}  // namespace loom::rt::signal
