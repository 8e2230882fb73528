// click~: "bang" plays a short shape from the start of the next vector: one sample of 1 at
// first, or the values given with "set" (up to 256; "set" alone gives back the single 1).
#include <algorithm>

#include "signal_object.h"
#include "signal_objects_internal.h"

namespace loom::rt::signal {
namespace {

constexpr long kMostValues = 256;

struct Click {
  t_pxobject ob;
  int flag;  // over `pending`
  long pendingLength;
  float pending[kMostValues];
  int bangs;  // bangs not yet taken
  long length;
  float shape[kMostValues];
  long at;  // the next value to play; `length` when silent
};

t_class *clickClass = nullptr;

void click_set(Click *x, t_symbol *, long argc, t_atom *argv) {
  if (argc > kMostValues) object_error(&x->ob.z_ob, "keeps the first %ld of %ld values", kMostValues, argc);
  spin_hold(x->flag);
  x->pendingLength = argc > 0 ? std::min(argc, kMostValues) : 1;
  for (long i = 0; i < x->pendingLength; ++i) x->pending[i] = argc > 0 ? atom_getfloat(argv + i) : 1.0f;
  spin_release(x->flag);
}

void *click_new(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<Click *>(object_alloc(clickClass));
  if (!x) return nullptr;
  z_dsp_setup(&x->ob, 0);
  outlet_new(x, "signal");
  const Args args = plain_args(argc, argv);
  for (long i = 0; i < args.argc; ++i) arg_number(&x->ob.z_ob, args, i, 0.0, "a value");
  click_set(x, nullptr, args.argc, args.argv);
  x->at = x->length = 0;
  return x;
}

void click_bang(Click *x) { __atomic_add_fetch(&x->bangs, 1, __ATOMIC_RELAXED); }

// w: object, out, n
t_int *click_perform(t_int *w) {
  auto *x = word_ptr<Click>(w[1]);
  float *out = word_ptr<float>(w[2]);
  const long n = long(w[3]);
  if (__atomic_load_n(&x->bangs, __ATOMIC_RELAXED) && spin_try(x->flag)) {
    __atomic_store_n(&x->bangs, 0, __ATOMIC_RELAXED);
    x->length = x->pendingLength;
    std::copy(x->pending, x->pending + x->length, x->shape);
    x->at = 0;
    spin_release(x->flag);
  }
  long i = 0;
  for (; i < n && x->at < x->length; ++i) out[i] = x->shape[x->at++];
  std::fill(out + i, out + n, 0.0f);
  return w + 4;
}

void click_dsp(Click *x, t_signal **sp, short *) { add_perform(click_perform, x, sp[0]->s_vec, sp[0]->s_n); }

void click_assist(Click *, void *, long which, long index, char *text) {
  assist_from(which, index, text, {"(bang) Play the Click, (set) Its Values"}, {"(signal) Click"});
}

}  // namespace

void register_click_class() {
  clickClass = make_class("click~", LOOM_METHOD(click_new), LOOM_METHOD(z_dsp_free), sizeof(Click),
                          LOOM_METHOD(click_dsp), LOOM_METHOD(click_assist));
  class_addmethod(clickClass, LOOM_METHOD(click_bang), "bang", 0);
  class_addmethod(clickClass, LOOM_METHOD(click_set), "set", A_GIMME, 0);
}

}  // namespace loom::rt::signal
