// sah~ THRESHOLD: sample and hold. When the right inlet's signal rises above the threshold (0
// by default; "thresh" sets it) the left inlet's sample is taken and held until the next rise.
#include "signal_object.h"
#include "signal_objects_internal.h"

namespace loom::rt::signal {
namespace {

struct Sah {
  t_pxobject ob;
  float threshold;
  float lastTrigger, held;
};

t_class *sahClass = nullptr;

void *sah_new(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<Sah *>(object_alloc(sahClass));
  if (!x) return nullptr;
  z_dsp_setup(&x->ob, 2);
  outlet_new(x, "signal");
  x->threshold = float(arg_number(&x->ob.z_ob, plain_args(argc, argv), 0, 0.0, "the threshold"));
  x->lastTrigger = x->threshold;
  return x;
}

void sah_thresh(Sah *x, double t) { store_shared(x->threshold, float(t)); }

// w: object, in, trigger, out, n
t_int *sah_perform(t_int *w) {
  auto *x = word_ptr<Sah>(w[1]);
  const float *in = word_ptr<float>(w[2]), *trigger = word_ptr<float>(w[3]);
  float *out = word_ptr<float>(w[4]);
  const float threshold = load_shared(x->threshold);
  float last = x->lastTrigger, held = x->held;
  for (t_int i = 0; i < w[5]; ++i) {
    if (trigger[i] > threshold && last <= threshold) held = in[i];
    last = trigger[i];
    out[i] = held;
  }
  x->lastTrigger = last;
  x->held = held;
  return w + 6;
}

void sah_dsp(Sah *x, t_signal **sp, short *) {
  add_perform(sah_perform, x, sp[0]->s_vec, sp[1]->s_vec, sp[2]->s_vec, sp[0]->s_n);
}

void sah_assist(Sah *, void *, long which, long index, char *text) {
  assist_from(which, index, text, {"(signal) Input to Sample", "(signal) Trigger"}, {"(signal) Held Sample"});
}

}  // namespace

void register_sah_class() {
  sahClass = make_class("sah~", LOOM_METHOD(sah_new), LOOM_METHOD(z_dsp_free), sizeof(Sah),
                        LOOM_METHOD(sah_dsp), LOOM_METHOD(sah_assist));
  class_addmethod(sahClass, LOOM_METHOD(sah_thresh), "thresh", A_FLOAT, 0);
}

}  // namespace loom::rt::signal
