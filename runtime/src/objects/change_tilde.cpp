// change~: 1 while the signal rises, -1 while it falls, 0 while it holds, sample by sample.
#include "signal_object.h"
#include "signal_objects_internal.h"

namespace loom::rt::signal {
namespace {

struct Change {
  t_pxobject ob;
  // Last input sample of the previous vector, so a change across the boundary still counts.
  float last;
};

t_class *changeClass = nullptr;

void *change_new(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<Change *>(object_alloc(changeClass));
  if (!x) return nullptr;
  z_dsp_setup(&x->ob, 1);
  outlet_new(x, "signal");
  if (plain_args(argc, argv).argc > 0) object_error(&x->ob.z_ob, "takes no arguments; they are ignored");
  return x;
}

// w: object, in, out, n
t_int *change_perform(t_int *w) {
  auto *x = word_ptr<Change>(w[1]);
  const float *in = word_ptr<float>(w[2]);
  float *out = word_ptr<float>(w[3]);
  float last = x->last;
  for (t_int i = 0; i < w[4]; ++i) {
    // Copied before out[i] is written, so the result holds even if both vectors share memory.
    const float v = in[i];
    // With last 0, inputs 0.2, 0.5, 0.5, 0.1 give 1, 1, 0, -1. A NaN fails both tests and gives 0.
    out[i] = v > last ? 1.0f : v < last ? -1.0f : 0.0f;
    last = v;
  }
  x->last = last;
  // Steps over the function's own slot and its four arguments.
  return w + 5;
}

void change_dsp(Change *x, t_signal **sp, short *) {
  add_perform(change_perform, x, sp[0]->s_vec, sp[1]->s_vec, sp[0]->s_n);
}

void change_assist(Change *, void *, long which, long index, char *text) {
  assist_from(which, index, text, {"(signal) Input"}, {"(signal) 1 Rising, -1 Falling, 0 Holding"});
}

}  // namespace

// Shares its name with the function in change.cpp; the signal namespace keeps them apart.
void register_change_class() {
  changeClass = make_class("change~", LOOM_METHOD(change_new), LOOM_METHOD(z_dsp_free), sizeof(Change),
                           LOOM_METHOD(change_dsp), LOOM_METHOD(change_assist));
}

}  // namespace loom::rt::signal
