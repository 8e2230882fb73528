// noise~: white noise, uniform between -1 and 1, from the shared generator (seeded as every
// random object is, so a seeded render repeats).
#include "signal_object.h"
#include "signal_objects_internal.h"
#include "well_random.h"

namespace loom::rt::signal {
namespace {

struct Noise {
  t_pxobject ob;
  WellState source;
};

t_class *noiseClass = nullptr;

void *noise_new(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<Noise *>(object_alloc(noiseClass));
  if (!x) return nullptr;
  z_dsp_setup(&x->ob, 0);
  outlet_new(x, "signal");
  if (plain_args(argc, argv).argc > 0) object_error(&x->ob.z_ob, "takes no arguments; they are ignored");
  well_seed(&x->source);
  return x;
}

// w: object, out, n
t_int *noise_perform(t_int *w) {
  auto *x = word_ptr<Noise>(w[1]);
  float *out = word_ptr<float>(w[2]);
  for (t_int i = 0; i < w[3]; ++i) out[i] = white_sample(&x->source);
  return w + 4;
}

void noise_dsp(Noise *x, t_signal **sp, short *) { add_perform(noise_perform, x, sp[0]->s_vec, sp[0]->s_n); }

void noise_assist(Noise *, void *, long which, long index, char *text) {
  assist_from(which, index, text, {"Nothing"}, {"(signal) White Noise"});
}

}  // namespace

void register_noise_class() {
  noiseClass = make_class("noise~", LOOM_METHOD(noise_new), LOOM_METHOD(z_dsp_free), sizeof(Noise),
                          LOOM_METHOD(noise_dsp), LOOM_METHOD(noise_assist));
}

}  // namespace loom::rt::signal
