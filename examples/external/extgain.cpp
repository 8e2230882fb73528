// extgain~: a signal gain set by a number, the smallest useful object built outside Loom's
// tree against the installed interface. Left inlet: the signal, or a number that sets the gain.
#include <cstdio>

#include <loom/loom.h>

namespace {

struct ExtGain {
  t_pxobject header;
  double gain;
};

t_class *extgainClass = nullptr;

// w[0] holds the routine's own address, so the four arguments given to dsp_add start at w[1], and
// w + 5 is the next routine's entry.
t_int *extgain_perform(t_int *w) {
  auto *x = reinterpret_cast<ExtGain *>(w[1]);
  const t_sample *in = reinterpret_cast<t_sample *>(w[2]);
  t_sample *out = reinterpret_cast<t_sample *>(w[3]);
  const long n = static_cast<long>(w[4]);
  // Read once per vector: a new gain applies from the next vector on, as a step without a ramp.
  const t_sample g = static_cast<t_sample>(x->gain);
  // Each input sample is read before the same index is written, so both pointers may name one
  // vector.
  for (long i = 0; i < n; ++i) out[i] = in[i] * g;
  return w + 5;
}

void extgain_dsp(ExtGain *x, t_signal **sp, short *) {
  // The order and the count of 4 must match what extgain_perform reads from w[1] to w[4] and skips
  // on return.
  dsp_add(extgain_perform, 4, x, sp[0]->s_vec, sp[1]->s_vec, sp[0]->s_n);
}

void extgain_float(ExtGain *x, double g) { x->gain = g; }
void extgain_int(ExtGain *x, t_atom_long g) { x->gain = static_cast<double>(g); }

void extgain_assist(ExtGain *, void *, long which, long, char *text) {
  std::snprintf(text, ASSIST_STRING_MAX, "%s",
           which == ASSIST_INLET ? "(signal) Input, (float) Gain" : "(signal) Input times gain");
}

// With no argument in the box, A_DEFFLOAT passes 0, so the output stays silent until a number
// arrives.
void *extgain_new(double gain) {
  auto *x = static_cast<ExtGain *>(object_alloc(extgainClass));
  if (!x) return nullptr;
  z_dsp_setup(&x->header, 1);
  outlet_new(x, "signal");
  x->gain = gain;
  return x;
}

// Takes the object out of the signal chain before its memory is released.
void extgain_free(ExtGain *x) { z_dsp_free(&x->header); }

}  // namespace

LOOM_MODULE_MAIN {
  extgainClass = class_new("extgain~", LOOM_METHOD(extgain_new),
                           LOOM_METHOD(extgain_free), sizeof(ExtGain), nullptr, A_DEFFLOAT, 0);
  class_addmethod(extgainClass, LOOM_METHOD(extgain_dsp), "dsp", A_CANT, 0);
  class_addmethod(extgainClass, LOOM_METHOD(extgain_float), "float", A_FLOAT, 0);
  class_addmethod(extgainClass, LOOM_METHOD(extgain_int), "int", A_LONG, 0);
  class_addmethod(extgainClass, LOOM_METHOD(extgain_assist), "assist", A_CANT, 0);
  class_dspinit(extgainClass);
  class_register(CLASS_BOX, extgainClass);
  return 0;
}
