// average~ SAMPLES MODE: the running average of the last SAMPLES samples (100 by default, also
// the most the right inlet can ask for later), in MODE "bipolar" (the plain mean, the default),
// "absolute" (the mean absolute value) or "rms"; the modes are also messages.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "signal_object.h"
#include "signal_objects_internal.h"

namespace loom::rt::signal {
namespace {

enum Mode { Bipolar, Absolute, Rms };

struct Average {
  t_pxobject ob;
  float *window;  // the last `most` terms (values, absolute values or squares)
  long most;
  long length;    // atomic: samples averaged
  int mode;       // atomic
  long used, at;  // audio side: the window's length and position when last changed
  int usedMode;
  double sum;
};

t_class *averageClass = nullptr;

bool mode_from(t_symbol *s, int *mode) {
  if (s == gensym("bipolar"))
    *mode = Bipolar;
  else if (s == gensym("absolute"))
    *mode = Absolute;
  else if (s == gensym("rms"))
    *mode = Rms;
  else
    return false;
  return true;
}

void *average_new(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<Average *>(object_alloc(averageClass));
  if (!x) return nullptr;
  z_dsp_setup(&x->ob, 1);
  intin(x, 1);
  outlet_new(x, "signal");
  const Args args = plain_args(argc, argv);
  x->most = std::min<long>(
      loom_float_to_long(arg_at_least(&x->ob.z_ob, args, 0, 100.0, 1.0, "the number of samples")), 1 << 24);
  x->length = x->most;
  if (t_symbol *m = args.argc > 1 ? atom_getsym(args.argv + 1) : nullptr;
      m && *m->s_name && !mode_from(m, &x->mode))
    object_error(&x->ob.z_ob, "no mode %s (bipolar, absolute or rms); using bipolar", m->s_name);
  x->window = static_cast<float *>(sysmem_newptrclear(long(sizeof(float)) * x->most));
  if (!x->window) object_error(&x->ob.z_ob, "not enough memory for %ld samples", x->most);
  x->usedMode = -1;
  return x;
}

void average_free(Average *x) {
  z_dsp_free(&x->ob);
  sysmem_freeptr(x->window);
}

void average_length(Average *x, t_atom_long n) {
  if (n < 1 || n > x->most) {
    object_error(&x->ob.z_ob, "averages 1 to %ld samples, not %ld", x->most, long(n));
    return;
  }
  __atomic_store_n(&x->length, long(n), __ATOMIC_RELAXED);
}

void average_mode(Average *x, t_symbol *s, long, t_atom *) {
  int mode;
  if (mode_from(s, &mode)) __atomic_store_n(&x->mode, mode, __ATOMIC_RELAXED);
}

double term(int mode, float v) {
  return mode == Bipolar ? v : mode == Absolute ? std::fabs(v) : double(v) * v;
}

// w: object, in, out, n
t_int *average_perform(t_int *w) {
  auto *x = word_ptr<Average>(w[1]);
  const float *in = word_ptr<float>(w[2]);
  float *out = word_ptr<float>(w[3]);
  const long length = __atomic_load_n(&x->length, __ATOMIC_RELAXED);
  const int mode = __atomic_load_n(&x->mode, __ATOMIC_RELAXED);
  if (length != x->used || mode != x->usedMode) {  // a new window starts empty
    std::memset(x->window, 0, sizeof(float) * size_t(length));
    x->used = length, x->usedMode = mode, x->at = 0, x->sum = 0;
  }
  const double scale = 1.0 / double(length);
  for (t_int i = 0; i < w[4]; ++i) {
    // Added as it is kept, so that what leaves the sum later is exactly what came in.
    const double t = float(term(mode, in[i]));
    x->sum += t - x->window[x->at];
    x->window[x->at] = float(t);
    x->at = x->at + 1 == length ? 0 : x->at + 1;
    const double mean = x->sum * scale;
    out[i] = float(mode == Rms ? std::sqrt(std::max(0.0, mean)) : mean);
  }
  return w + 5;
}

void average_dsp(Average *x, t_signal **sp, short *) {
  if (x->window) add_perform(average_perform, x, sp[0]->s_vec, sp[1]->s_vec, sp[0]->s_n);
}

void average_assist(Average *, void *, long which, long index, char *text) {
  assist_from(which, index, text, {"(signal) Input, (bipolar/absolute/rms) Mode", "(int) Samples Averaged"},
              {"(signal) Running Average"});
}

}  // namespace

void register_average_class() {
  averageClass = make_class("average~", LOOM_METHOD(average_new), LOOM_METHOD(average_free), sizeof(Average),
                            LOOM_METHOD(average_dsp), LOOM_METHOD(average_assist));
  class_addmethod(averageClass, LOOM_METHOD(average_length), "in1", A_LONG, 0);
  for (const char *m : {"bipolar", "absolute", "rms"})
    class_addmethod(averageClass, LOOM_METHOD(average_mode), m, A_GIMME, 0);
}

}  // namespace loom::rt::signal
