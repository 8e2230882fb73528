// tapout~ DELAY...: one tap per argument (one tap of 0 ms without arguments), each with its
// inlet for the delay in ms (a signal, or a number) and its outlet. It reads the line of the
// tapin~ connected to its left inlet, interpolating between samples.
//
// Delays are exact when tapin~ runs first in the chain; when tapout~ runs first (a feedback
// loop), a delay shorter than the samples not yet written gives the newest sample written.
// Delays longer than the line give its oldest sample.
#include <algorithm>
#include <cmath>

#include "signal_objects_internal.h"
#include "tap_line.h"

namespace loom::rt::signal {
namespace {

constexpr long kMostTaps = 64;

struct Tapout {
  t_pxobject ob;
  TapLine *line;  // set by tapin~ when the chain is built (main context)
  long taps;
  float delays[kMostTaps];
  long vectors;  // vectors read since the chain was built
};

t_class *tapoutClass = nullptr;

void *tapout_new(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<Tapout *>(object_alloc(tapoutClass));
  if (!x) return nullptr;
  const Args args = plain_args(argc, argv);
  x->taps = std::clamp<long>(args.argc, 1, kMostTaps);
  if (args.argc > kMostTaps)
    object_error(&x->ob.z_ob, "takes at most %ld taps; the rest are ignored", kMostTaps);
  for (long k = 0; k < x->taps; ++k)
    x->delays[k] = float(arg_at_least(&x->ob.z_ob, args, k, 0.0, 0.0, "a delay"));
  z_dsp_setup(&x->ob, x->taps);
  for (long k = 0; k < x->taps; ++k) outlet_new(x, "signal");
  return x;
}

void tapout_connect(Tapout *x, TapLine *line) { x->line = line; }

void tapout_free(Tapout *x) {
  z_dsp_free(&x->ob);
  if (x->line) tap_line_forget_reader(x->line, x);
}

void tapout_float(Tapout *x, double ms) {
  const long inlet = proxy_getinlet(&x->ob.z_ob);
  if (ms < 0) {
    object_error(&x->ob.z_ob, "a delay must be 0 or more, not %g", ms);
    return;
  }
  if (inlet >= 0 && inlet < x->taps) store_shared(x->delays[inlet], float(ms));
}
void tapout_int(Tapout *x, t_atom_long ms) { tapout_float(x, double(ms)); }

// w: object, n, connected bits, then per tap: delay in, out
t_int *tapout_perform(t_int *w) {
  auto *x = word_ptr<Tapout>(w[1]);
  const long n = long(w[2]);
  const t_int connected = w[3];
  TapLine *line = x->line;
  const long taps = x->taps;
  if (!line || !line->line) {
    for (long k = 0; k < taps; ++k)
      std::fill(word_ptr<float>(w[5 + 2 * k]), word_ptr<float>(w[5 + 2 * k]) + n, 0.0f);
    return w + 4 + 2 * taps;
  }
  // Whether tapin~ already wrote this vector tells where the vector starts on the line.
  const long start = line->vectors > x->vectors ? line->written - n : line->written;
  // Before the first sample written the line reads its zeros, as a line that was always silent.
  const long newest = line->written - 1, oldest = line->written - line->size + 1;
  const long mask = line->size - 1;
  const double perMs = line->sr / 1000.0;
  for (long k = 0; k < taps; ++k) {
    const float *in = word_ptr<float>(w[4 + 2 * k]);
    float *out = word_ptr<float>(w[5 + 2 * k]);
    const bool signal = (connected >> k) & 1;
    const float fixed = load_shared(x->delays[k]);
    for (long i = 0; i < n; ++i) {
      const double delay = std::max(0.0, double(signal ? in[i] : fixed)) * perMs;
      const double at = std::clamp(double(start + i) - delay, double(oldest), double(newest));
      const long whole = long(std::floor(at));
      const double frac = at - double(whole);
      const float a = line->line[whole & mask];
      const float b = whole + 1 <= newest ? line->line[(whole + 1) & mask] : a;
      out[i] = float(a + (b - a) * frac);
    }
  }
  ++x->vectors;
  return w + 4 + 2 * taps;
}

void tapout_dsp(Tapout *x, t_signal **sp, short *count) {
  x->vectors = 0;
  void *words[3 + 2 * kMostTaps];
  t_int connected = 0;
  for (long k = 0; k < x->taps; ++k) {
    if (count[k] && k < long(sizeof(t_int) * 8)) connected |= t_int(1) << k;
    words[3 + 2 * k] = sp[k]->s_vec;
    words[4 + 2 * k] = sp[x->taps + k]->s_vec;
  }
  words[0] = x;
  words[1] = vector_ops::chain_word(sp[0]->s_n);
  words[2] = vector_ops::chain_word(long(connected));
  dsp_addv(tapout_perform, int(3 + 2 * x->taps), words);
}

void tapout_assist(Tapout *, void *, long which, long index, char *text) {
  assist_from(which, index, text,
              {"(tapconnect) From tapin~, (signal/float) Delay Time (ms)", "(signal/float) Delay Time (ms)"},
              {"(signal) Delayed Output"});
}

}  // namespace

void register_tapout_class() {
  tapoutClass = make_class("tapout~", LOOM_METHOD(tapout_new), LOOM_METHOD(tapout_free), sizeof(Tapout),
                           LOOM_METHOD(tapout_dsp), LOOM_METHOD(tapout_assist));
  class_addmethod(tapoutClass, LOOM_METHOD(tapout_float), "float", A_FLOAT, 0);
  class_addmethod(tapoutClass, LOOM_METHOD(tapout_int), "int", A_LONG, 0);
  class_addmethod(tapoutClass, LOOM_METHOD(tapout_connect), "tapconnect", A_CANT, 0);
}

}  // namespace loom::rt::signal
