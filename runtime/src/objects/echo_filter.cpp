/*
 * Holds the set-up, freeing, chain building and clearing for filters that keep a ring of their
 * input and one of their output. Set-up stores the maximum delay in milliseconds only; the rings
 * are sized in the dsp call, where the sample rate is known, which is why clearing tests that each
 * exists.
 */
#include "echo_filter.h"

namespace loom::rt::signal {

void echo_filter_setup(EchoFilter *x, long argc, t_atom *argv, long params, const char *const *names,
                       const double *defaults) {
  x->maxMs = arg_at_least(&x->box.ob.z_ob, plain_args(argc, argv), 0, 10.0, 0.0, "the maximum delay");
  filter_box_setup(&x->box, argc, argv, 1, params, 1, names, defaults);
}

void echo_filter_free(EchoFilter *x) {
  z_dsp_free(&x->box.ob);
  delay_line_free(x->in);
  delay_line_free(x->out);
}

void echo_filter_dsp(EchoFilter *x, t_signal **sp, short *count, t_perfroutine perform) {
  // At 48000 Hz, 10 ms is 480 samples, so most is 481 and each ring gets 512 floats. A changed
  // sample rate can replace the rings, which empties them.
  const long most = ms_to_samples(x->maxMs, sp[0]->s_sr) + 1;
  // Both rings must fit before the perform routine joins the chain, as it may then use them
  // without a test.
  if (!delay_line_size(x->in, most) || !delay_line_size(x->out, most)) {
    object_error(&x->box.ob.z_ob, "not enough memory for a %g ms delay", x->maxMs);
    return;
  }
  filter_box_dsp(&x->box, sp, count, perform);
}

void echo_filter_clear(EchoFilter *x) {
  if (x->in.samples) delay_line_clear(x->in);
  if (x->out.samples) delay_line_clear(x->out);
}

}  // namespace loom::rt::signal
