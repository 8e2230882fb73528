// pink~: pink noise (3 dB less power per octave), white noise through Paul Kellet's sum of
// seven first-order filters, scaled to peaks of about 0.7.
#include "signal_object.h"
#include "signal_objects_internal.h"
#include "well_random.h"

namespace loom::rt::signal {
namespace {

struct Pink {
  t_pxobject ob;
  WellState source;
  // Filter memory kept between blocks, so the noise runs on across a block border; b[6] holds just
  // the last white sample, scaled.
  double b[7];
};

t_class *pinkClass = nullptr;

void *pink_new(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<Pink *>(object_alloc(pinkClass));
  if (!x) return nullptr;
  // With no signal inlets, sp[0] in pink_dsp is the outlet's vector.
  z_dsp_setup(&x->ob, 0);
  outlet_new(x, "signal");
  if (plain_args(argc, argv).argc > 0) object_error(&x->ob.z_ob, "takes no arguments; they are ignored");
  well_seed(&x->source);
  return x;
}

// w: object, out, n
t_int *pink_perform(t_int *w) {
  auto *x = word_ptr<Pink>(w[1]);
  float *out = word_ptr<float>(w[2]);
  // Work on local copies; the record is written back once, after the loop.
  double b0 = x->b[0], b1 = x->b[1], b2 = x->b[2], b3 = x->b[3], b4 = x->b[4], b5 = x->b[5], b6 = x->b[6];
  for (t_int i = 0; i < w[3]; ++i) {
    const double white = white_sample(&x->source);
    // The nearer the factor is to 1, the slower the filter: this one halves in about 608 samples,
    // b4's 0.55 in just over one.
    b0 = 0.99886 * b0 + white * 0.0555179;
    b1 = 0.99332 * b1 + white * 0.0750759;
    b2 = 0.96900 * b2 + white * 0.1538520;
    b3 = 0.86650 * b3 + white * 0.3104856;
    b4 = 0.55000 * b4 + white * 0.5329522;
    b5 = -0.7616 * b5 - white * 0.0168980;
    out[i] = float((b0 + b1 + b2 + b3 + b4 + b5 + b6 + white * 0.5362) * 0.11);
    // Set after the sum, so each output adds the white sample of the step before.
    b6 = white * 0.115926;
  }
  const double b[7] = {b0, b1, b2, b3, b4, b5, b6};
  for (int k = 0; k < 7; ++k) x->b[k] = settle(b[k]);
  // Skips the routine's own word and its three arguments.
  return w + 4;
}

void pink_dsp(Pink *x, t_signal **sp, short *) { add_perform(pink_perform, x, sp[0]->s_vec, sp[0]->s_n); }

void pink_assist(Pink *, void *, long which, long index, char *text) {
  assist_from(which, index, text, {"Nothing"}, {"(signal) Pink Noise"});
}

}  // namespace

void register_pink_class() {
  pinkClass = make_class("pink~", LOOM_METHOD(pink_new), LOOM_METHOD(z_dsp_free), sizeof(Pink),
                         LOOM_METHOD(pink_dsp), LOOM_METHOD(pink_assist));
}

}  // namespace loom::rt::signal
