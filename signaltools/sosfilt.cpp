// sosfilt~: a second-order section whose five coefficients are signals read on every sample,
// with its state in double precision and cleared on any sample of the reset inlet that is not 0.
#include <cstdio>

#include "chain_entry.h"
#include "denormal_flush.h"

namespace {

// Runs a recursive filter over seven input signals, keeping two past inputs and two past outputs
// in the object between vectors. The dsp method queues the perform routine through
// chain_entry_add, which puts a word of its own ahead of the arguments. Each sample applies the
// reset first, then computes the result, then shifts the history. A chain rebuild leaves that
// history alone.
t_class *sosfilt_class = nullptr;

struct SosFilt {
  t_pxobject ob;
  double x1, x2;  // the last two inputs
  double y1, y2;  // the last two outputs
};

void *sosfilt_new(t_atom_long) {
  auto *x = static_cast<SosFilt *>(object_alloc(sosfilt_class));
  if (!x) return nullptr;
  z_dsp_setup(&x->ob, 7);
  outlet_new(x, "signal");
  x->x1 = x->x2 = x->y1 = x->y2 = 0.0;
  return x;
}

// Words after the kernel's own: input, a0, a1, a2, b1, b2, reset, output, vector size, object.
t_int *sosfilt_perform(t_int *w) {
  const float *in = reinterpret_cast<const float *>(w[2]);
  const float *a0 = reinterpret_cast<const float *>(w[3]);
  const float *a1 = reinterpret_cast<const float *>(w[4]);
  const float *a2 = reinterpret_cast<const float *>(w[5]);
  const float *b1 = reinterpret_cast<const float *>(w[6]);
  const float *b2 = reinterpret_cast<const float *>(w[7]);
  const float *reset = reinterpret_cast<const float *>(w[8]);
  float *out = reinterpret_cast<float *>(w[9]);
  const long n = long(w[10]);
  auto *x = reinterpret_cast<SosFilt *>(w[11]);
  double x1 = x->x1, x2 = x->x2, y1 = x->y1, y2 = x->y2;
  for (long i = 0; i < n; ++i) {
    const double in_i = in[i];
    // Clearing comes before the sum, so the input of the reset sample still counts: it yields a0 *
    // in and becomes the first entry of the new history.
    if (reset[i] != 0.0f) x1 = x2 = y1 = y2 = 0.0;
    // Feedback terms are subtracted and nothing divides by a leading feedback coefficient, so the
    // coefficients must arrive already scaled. With a0 = 1, b1 = -0.5 and the rest 0, the inputs
    // 1, 0, 0 give 1, 0.5, 0.25.
    double y = double(a0[i]) * in_i + double(a1[i]) * x1 + double(a2[i]) * x2 - double(b1[i]) * y1 -
               double(b2[i]) * y2;
    out[i] = flush_output(y);
    y = flush_state(y);
    // The older entries move first; setting x1 before x2 would lose the previous input.
    x2 = x1;
    x1 = in_i;
    y2 = y1;
    y1 = y;
  }
  x->x1 = x1;
  x->x2 = x2;
  x->y1 = y1;
  x->y2 = y2;
  // Twelve words: the routine, the kernel's word and the ten arguments.
  return w + 12;
}

void sosfilt_dsp(SosFilt *x, t_signal **sp, short *) {
  chain_entry_add(sosfilt_perform, 10, sp[0]->s_vec, sp[1]->s_vec, sp[2]->s_vec, sp[3]->s_vec, sp[4]->s_vec,
                  sp[5]->s_vec, sp[6]->s_vec, sp[7]->s_vec, reinterpret_cast<void *>(t_int(sp[0]->s_n)), x);
}

void sosfilt_assist(SosFilt *, void *, long which, long index, char *text) {
  static const char *const inlets[] = {"(signal) Input",
                                       "(signal) FF Coefficient 0",
                                       "(signal) FF Coefficient 1",
                                       "(signal) FF Coefficient 2",
                                       "(signal) FB Coefficient 1",
                                       "(signal) FB Coefficient 2",
                                       "(signal) Reset Trigger"};
  // An inlet index outside 0 to 6 leaves text untouched.
  if (which == ASSIST_OUTLET)
    std::snprintf(text, ASSIST_STRING_MAX, "(signal) Output");
  else if (index >= 0 && index < 7)
    std::snprintf(text, ASSIST_STRING_MAX, "%s", inlets[index]);
}

}  // namespace

LOOM_MODULE_MAIN {
  t_class *c = class_new("sosfilt~", LOOM_METHOD(sosfilt_new), LOOM_METHOD(z_dsp_free), sizeof(SosFilt),
                         nullptr, A_DEFLONG, 0);
  class_addmethod(c, LOOM_METHOD(sosfilt_dsp), "dsp", A_CANT, 0);
  class_addmethod(c, LOOM_METHOD(sosfilt_assist), "assist", A_CANT, 0);
  class_dspinit(c);
  class_register(CLASS_BOX, c);
  sosfilt_class = c;
  return 0;
}
