// clip~: the input held between a lower and an upper limit, each a signal or a number (the
// arguments set them). A lower limit above the upper one gives the upper one, as
// min(max(x, lower), upper) does.
#include "signal_object.h"
#include "signal_objects_internal.h"

namespace loom::rt::signal {
namespace {

struct Clip {
  t_pxobject ob;
  float values[3];  // input, lower, upper: each stands in for its signal while none is connected
};

t_class *clipClass = nullptr;

void *clip_new(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<Clip *>(object_alloc(clipClass));
  if (!x) return nullptr;
  z_dsp_setup(&x->ob, 3);
  outlet_new(x, "signal");
  const Args args = plain_args(argc, argv);
  x->values[1] = float(arg_number(&x->ob.z_ob, args, 0, 0.0, "the lower limit"));
  x->values[2] = float(arg_number(&x->ob.z_ob, args, 1, 0.0, "the upper limit"));
  return x;
}

void clip_float(Clip *x, double v) {
  const long inlet = proxy_getinlet(&x->ob.z_ob);
  if (inlet >= 0 && inlet < 3) store_shared(x->values[inlet], float(v));
}
void clip_int(Clip *x, t_atom_long v) { clip_float(x, double(v)); }

// w: object, input, lower, upper, out, n, connected (bit i: inlet i has a signal)
t_int *clip_perform(t_int *w) {
  auto *x = word_ptr<Clip>(w[1]);
  const float *in[3] = {word_ptr<float>(w[2]), word_ptr<float>(w[3]), word_ptr<float>(w[4])};
  float *out = word_ptr<float>(w[5]);
  const t_int n = w[6], connected = w[7];
  float held[3];
  for (int k = 0; k < 3; ++k) held[k] = load_shared(x->values[k]);
  const t_int step[3] = {connected & 1, (connected >> 1) & 1, (connected >> 2) & 1};
  const float *src[3];
  for (int k = 0; k < 3; ++k) src[k] = step[k] ? in[k] : &held[k];
  for (t_int i = 0; i < n; ++i) {
    const float lower = src[1][i * step[1]], upper = src[2][i * step[2]];
    out[i] = vector_ops::Smaller::scalar(vector_ops::Larger::scalar(src[0][i * step[0]], lower), upper);
  }
  return w + 8;
}

void clip_dsp(Clip *x, t_signal **sp, short *count) {
  const t_int connected = (count[0] ? 1 : 0) | (count[1] ? 2 : 0) | (count[2] ? 4 : 0);
  add_perform(clip_perform, x, sp[0]->s_vec, sp[1]->s_vec, sp[2]->s_vec, sp[3]->s_vec, sp[0]->s_n, connected);
}

void clip_assist(Clip *, void *, long which, long index, char *text) {
  assist_from(which, index, text,
              {"(signal/float) Input", "(signal/float) Lower Limit", "(signal/float) Upper Limit"},
              {"(signal) Clipped Input"});
}

}  // namespace

void register_clip_class() {
  clipClass = make_class("clip~", LOOM_METHOD(clip_new), LOOM_METHOD(z_dsp_free), sizeof(Clip),
                         LOOM_METHOD(clip_dsp), LOOM_METHOD(clip_assist));
  class_addmethod(clipClass, LOOM_METHOD(clip_float), "float", A_FLOAT, 0);
  class_addmethod(clipClass, LOOM_METHOD(clip_int), "int", A_LONG, 0);
}

}  // namespace loom::rt::signal
